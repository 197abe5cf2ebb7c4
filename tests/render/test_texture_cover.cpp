// Which parts of a texture show: cells classified clear, solid or mixed and merged into runs,
// and a large layer drawn by its runs giving the same picture as drawn whole.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "render/scene_renderer.h"
#include "render/software_frame.h"
#include "render/texture_cover.h"

namespace ms {
namespace {

struct CoverCase {
  const char* name;
  int width, height, cell;
  std::function<std::uint32_t(int x, int y)> pixel;
  // Runs as "x,y,w,h,s|m" in order.
  std::vector<std::string> runs;
};

std::string describe(const CoverRun& r) {
  return std::to_string(r.rect.x) + "," + std::to_string(r.rect.y) + "," +
         std::to_string(r.rect.w) + "," + std::to_string(r.rect.h) + (r.solid ? ",s" : ",m");
}

class Cover : public ::testing::TestWithParam<CoverCase> {};

TEST_P(Cover, RunsHoldEveryPixelThatShows) {
  const CoverCase& c = GetParam();
  std::vector<std::uint32_t> argb(static_cast<std::size_t>(c.width) * c.height);
  for (int y = 0; y < c.height; ++y) {
    for (int x = 0; x < c.width; ++x)
      argb[static_cast<std::size_t>(y) * c.width + x] = c.pixel(x, y);
  }
  std::vector<std::string> got;
  for (const CoverRun& r : coverRuns(argb, c.width, c.height, c.cell)) got.push_back(describe(r));
  EXPECT_EQ(got, c.runs);
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, Cover,
    ::testing::Values(
        CoverCase{"allClear", 8, 8, 4, [](int, int) { return 0x00FFFFFFu; }, {}},
        CoverCase{"allSolid", 8, 4, 4, [](int, int) { return 0xFF102030u; }, {"0,0,8,4,s"}},
        // A frame of faint ink round a clear middle: the middle cell of each row is left out.
        CoverCase{
            "frame",
            12,
            12,
            4,
            [](int x, int y) { return (x >= 4 && x < 8 && y >= 4 && y < 8) ? 0u : 0x40000000u; },
            {"0,0,12,4,m", "0,4,4,4,m", "8,4,4,4,m", "0,8,12,4,m"}},
        // One faint pixel makes its cell mixed; ragged edges make short last cells.
        CoverCase{"raggedEdges",
                  10,
                  6,
                  4,
                  [](int x, int y) {
                    if (x == 9 && y == 5) return 0x01000000u;
                    return x < 4 ? 0xFF000000u : 0u;
                  },
                  {"0,0,4,4,s", "0,4,4,2,s", "8,4,2,2,m"}},
        CoverCase{"badSize", 0, 4, 4, [](int, int) { return 0xFF000000u; }, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CoverDrawing, ALayerDrawnByItsRunsLooksTheSameAsDrawnWhole) {
  // A vignette-like layer over the whole view (clear middle, darker edges) on a striped world.
  // Drawn at 1:1 it goes by its runs; mirrored (the layer is symmetric) it is copied whole.
  // Both pictures must agree, and the clear middle must leave the world untouched.
  constexpr const char* kSprites = R"({"sprites": {
    "stripes": {"size": [1, 1], "shapes": [{"rect": [0, 0, 1, 1], "color": "#3060C0"},
                                           {"rect": [0, 0, 0.02, 1], "color": "#E0A030"}]},
    "edge": {"size": [1, 1], "shapes": [{"rect": [0, 0, 1, 1],
             "radial": [[0, "#10002000"], [0.6, "#10002000"], [1, "#100020C0"]],
             "radialRadius": 0.7}]}}})";
  SpriteLibrary lib;
  ASSERT_EQ(lib.loadText(kSprites, "test"), "");
  ASSERT_EQ(lib.finish(), "");
  Game game{GameConfig{}};
  GameObject* cam = game.createObject("Main Camera");
  cam->add<Camera>().height = 10;
  GameObject* world = game.createObject("world");
  SpriteRenderer& w = world->add<SpriteRenderer>();
  w.sprite.name = "stripes";
  w.size = {30, 10};
  GameObject* edge = game.createObject("edge", cam);
  SpriteRenderer& e = edge->add<SpriteRenderer>();
  e.sprite.name = "edge";
  e.fitView = true;
  e.sortingOrder = 10;
  auto draw = [&](bool mirrored, bool withEdge) {
    auto frame = std::make_unique<SoftwareFrame>(400, 240);
    SceneRenderer renderer(frame->renderer(), lib);
    e.flipX = mirrored;
    edge->setActive(withEdge);
    renderer.render(game);
    return frame;
  };
  const auto covered = draw(false, true);
  const auto whole = draw(true, true);
  const auto bare = draw(false, false);
  int worst = 0;
  for (int y = 0; y < 240; ++y) {
    for (int x = 0; x < 400; ++x) {
      const std::uint32_t a = covered->pixel(x, y);
      const std::uint32_t b = whole->pixel(x, y);
      for (int shift : {8, 16, 24}) {
        worst = std::max(worst, std::abs(static_cast<int>((a >> shift) & 255) -
                                         static_cast<int>((b >> shift) & 255)));
      }
    }
  }
  EXPECT_LE(worst, 2);
  for (int x : {120, 200, 280}) EXPECT_EQ(covered->pixel(x, 120), bare->pixel(x, 120)) << x;
  EXPECT_NE(covered->pixel(1, 1), bare->pixel(1, 1));
}

}  // namespace
}  // namespace ms
