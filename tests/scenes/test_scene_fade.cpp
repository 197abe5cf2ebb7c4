// Scene changes fade: the logo's last picture is drawn over the main menu's first frames, its
// alpha falling to 0 within a quarter second of real time, and then the menu shows alone. The
// faded renderer follows every frame without drawing and draws only for a picture, as the
// headless screenshots do; a second renderer that cuts draws the new scene alone each frame.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/registry.h"
#include "engine/game_host.h"
#include "render/scene_renderer.h"
#include "render/software_frame.h"

namespace ms::test {
namespace {

using Picture = std::vector<std::uint32_t>;  // ARGB, row by row

Picture copy(const SoftwareFrame& frame) {
  const SDL_Surface& s = *frame.surface();
  Picture p;
  p.reserve(static_cast<std::size_t>(s.w) * s.h);
  for (int y = 0; y < s.h; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(
        static_cast<const std::uint8_t*>(s.pixels) + static_cast<std::ptrdiff_t>(y) * s.pitch);
    p.insert(p.end(), row, row + s.w);
  }
  return p;
}

int channel(std::uint32_t pixel, int shift) {
  return static_cast<int>((pixel >> shift) & 255);
}

/// The largest channel difference between got and old * alpha + fresh * (1 - alpha).
int worstFromBlend(const Picture& got, const Picture& old, const Picture& fresh, double alpha) {
  int worst = 0;
  for (std::size_t i = 0; i < got.size(); ++i) {
    for (int shift : {0, 8, 16}) {
      const double want = channel(old[i], shift) * alpha + channel(fresh[i], shift) * (1 - alpha);
      worst = std::max(worst, static_cast<int>(std::abs(channel(got[i], shift) - want) + 0.5));
    }
  }
  return worst;
}

/// Mean channel difference of two pictures.
double meanDifference(const Picture& a, const Picture& b) {
  double total = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    for (int shift : {0, 8, 16}) total += std::abs(channel(a[i], shift) - channel(b[i], shift));
  }
  return total / (static_cast<double>(a.size()) * 3);
}

TEST(SceneFade, TheMenuAppearsOutOfTheLogosLastPicture) {
  constexpr float kDt = 1.0f / 60;
  GameConfig config;
  config.scenesDir = std::string(MS_SOURCE_DIR) + "/scenes";
  Game game(config);
  registerGameBehaviours(game.registry());
  ASSERT_EQ(game.host().loadProject(), "");
  SpriteLibrary sprites;
  ASSERT_EQ(sprites.loadDirectory(config.scenesDir + "/sprites"), "");
  SoftwareFrame fadedFrame(320, 180);
  SoftwareFrame cutFrame(320, 180);
  SceneRenderer faded(fadedFrame.renderer(), sprites);
  SceneRenderer cut(cutFrame.renderer(), sprites);
  ASSERT_EQ(faded.openFonts(), "");
  ASSERT_EQ(cut.openFonts(), "");
  cut.fades = false;
  // Both draw every layer: the backdrop may round a channel differently from drawing a layer.
  cut.backdrop = false;
  faded.backdrop = false;
  faded.drawing = false;
  // Both draw inside the frame, before a requested scene is loaded at its end.
  struct Both : FrameRenderer {
    SceneRenderer* first;
    SceneRenderer* second;
    void render(Game& g) override {
      first->render(g);
      second->render(g);
    }
  } both;
  both.first = &faded;
  both.second = &cut;
  game.host().setRenderer(&both);
  ASSERT_EQ(game.loadSceneNow("Logo"), "");

  const auto frame = [&] {
    game.input().beginFrame();
    game.frame(kDt);
  };
  const auto shoot = [&] {
    faded.drawing = true;
    faded.render(game);
    faded.drawing = false;
    return copy(fadedFrame);
  };

  // The logo's frames until the main menu is loaded at the end of one; its picture is the
  // logo's last.
  for (int i = 0; i < 600 && game.scenesLoaded().size() == 1; ++i) frame();
  ASSERT_EQ(game.scenesLoaded().size(), 2u);
  ASSERT_EQ(game.sceneName(), "MainMenu");
  const Picture logo = copy(cutFrame);
  EXPECT_EQ(faded.fadeBytes(), 320u * 180u * 4u) << "one picture of the view kept";

  // The menu's first frame is still the logo's picture.
  frame();
  EXPECT_LE(worstFromBlend(shoot(), logo, logo, 1.0), 0);

  // Its second frame: a blend of the logo and the menu alone, not either of them.
  frame();
  const Picture menu = copy(cutFrame);
  ASSERT_GT(meanDifference(logo, menu), 5.0) << "the two scenes look alike";
  const Picture second = shoot();
  const double alpha = 1.0 - kDt / 0.25;
  EXPECT_LE(worstFromBlend(second, logo, menu, alpha), 1);
  EXPECT_GT(meanDifference(second, menu), 2.0) << "the menu cut in";
  EXPECT_GT(meanDifference(second, logo), 0.2) << "the logo still shows alone";

  // After 0.3 s the menu shows alone, and the kept picture is released.
  for (int i = 0; i < 18; ++i) frame();
  EXPECT_EQ(shoot(), copy(cutFrame));
  EXPECT_EQ(faded.fadeBytes(), 0u);
}

}  // namespace
}  // namespace ms::test
