// The picture as a player sees it: headless screenshots of a few moments of play (fixed seed,
// autopilot) and of the main menu compared with the golden images in tests/scenes/goldens, within a
// small tolerance, and the edges of the view covered by the sky.
//
// After a deliberate change of the picture (a level's blocks, sprites or look), write new
// goldens with
//   MS_UPDATE_GOLDENS=1 build-test/test_scenes --gtest_filter='*Goldens*'
// and look at every image before committing it.

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/autopilot.h"
#include "app/registry.h"
#include "engine/game_host.h"
#include "level_run.h"
#include "render/scene_renderer.h"
#include "render/software_frame.h"

namespace ms::test {
namespace {

namespace fs = std::filesystem;

// What a failure says to do after a deliberate change (the same line as the top of this file).
constexpr const char* kRenew =
    "; after a deliberate change of the picture renew the goldens with "
    "MS_UPDATE_GOLDENS=1 build-test/test_scenes --gtest_filter='*Goldens*' and look at each image";

struct Moment {
  const char* golden;  // file name in tests/scenes/goldens
  const char* scene;
  const char* window;
  double seconds;
  int seed;
  bool autoplay = true;
};

void PrintTo(const Moment& m, std::ostream* os) {
  *os << m.scene << " " << m.window << " at " << m.seconds << " s, seed " << m.seed;
}

constexpr Moment kMoments[] = {
    {"level1_720p_5s.png", "Level_1", "1280x720", 5, 3},
    {"level1_720p_30s.png", "Level_1", "1280x720", 30, 3},
    {"level1_1080p_12s.png", "Level_1", "1920x1080", 12, 7},
    {"mainmenu_720p_2s.png", "MainMenu", "1280x720", 2, 3, false},
};

// How far a screenshot may stray from its golden: a few pixels of a changed edge pass, a
// moved or recoloured layer does not.
constexpr int kChannelSlack = 16;        // per channel, 0..255
constexpr double kStrayShare = 0.002;    // share of pixels beyond the slack
constexpr double kMeanDifference = 0.5;  // mean absolute channel difference

using Surface = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

Surface loadArgb(const fs::path& png) {
  Surface raw(IMG_Load(png.string().c_str()), SDL_FreeSurface);
  if (!raw) return {nullptr, SDL_FreeSurface};
  return {SDL_ConvertSurfaceFormat(raw.get(), SDL_PIXELFORMAT_ARGB8888, 0), SDL_FreeSurface};
}

std::uint32_t pixelAt(const SDL_Surface& s, int x, int y) {
  const auto* row =
      static_cast<const std::uint8_t*>(s.pixels) + static_cast<std::ptrdiff_t>(y) * s.pitch;
  return reinterpret_cast<const std::uint32_t*>(row)[x];
}

struct Difference {
  double strayShare = 0;
  double mean = 0;
};

Difference compare(const SDL_Surface& a, const SDL_Surface& b) {
  long stray = 0;
  double total = 0;
  for (int y = 0; y < a.h; ++y) {
    for (int x = 0; x < a.w; ++x) {
      const std::uint32_t p = pixelAt(a, x, y);
      const std::uint32_t q = pixelAt(b, x, y);
      int worst = 0;
      for (int shift : {0, 8, 16}) {
        const int d =
            std::abs(static_cast<int>((p >> shift) & 255) - static_cast<int>((q >> shift) & 255));
        worst = std::max(worst, d);
        total += d;
      }
      stray += worst > kChannelSlack ? 1 : 0;
    }
  }
  const double pixels = static_cast<double>(a.w) * a.h;
  return {static_cast<double>(stray) / pixels, total / (pixels * 3)};
}

fs::path goldenDir() {
  return fs::path(MS_SOURCE_DIR) / "tests" / "scenes" / "goldens";
}

/// A headless screenshot of the moment, in a temporary file.
fs::path shoot(const Moment& m) {
  const fs::path out =
      fs::temp_directory_path() / ("ms-golden-" + std::to_string(::getpid()) + "-" + m.golden);
  std::vector<std::string> args{"--scene",      m.scene,
                                "--seed",       std::to_string(m.seed),
                                "--seconds",    std::to_string(m.seconds),
                                "--window",     m.window,
                                "--screenshot", out.string()};
  if (m.autoplay) args.push_back("--autoplay");
  const LevelRun run = runHeadless(args);
  EXPECT_EQ(run.code, 0) << run.output;
  return out;
}

class Goldens : public ::testing::TestWithParam<Moment> {};

TEST_P(Goldens, ScreenshotMatchesItsGolden) {
  const Moment& m = GetParam();
  const fs::path shot = shoot(m);
  const fs::path golden = goldenDir() / m.golden;
  if (std::getenv("MS_UPDATE_GOLDENS")) {
    fs::create_directories(goldenDir());
    fs::copy_file(shot, golden, fs::copy_options::overwrite_existing);
    fs::remove(shot);
    GTEST_SKIP() << "wrote " << golden;
  }
  Surface want = loadArgb(golden);
  Surface got = loadArgb(shot);
  ASSERT_TRUE(want) << "no golden " << golden << " (see the top of this file)";
  ASSERT_TRUE(got) << "no screenshot " << shot;
  ASSERT_EQ(got->w, want->w);
  ASSERT_EQ(got->h, want->h);
  const Difference d = compare(*got, *want);
  EXPECT_LE(d.strayShare, kStrayShare)
      << m.golden << ": the screenshot is kept at " << shot << kRenew;
  EXPECT_LE(d.mean, kMeanDifference)
      << m.golden << ": the screenshot is kept at " << shot << kRenew;
  if (d.strayShare <= kStrayShare && d.mean <= kMeanDifference) fs::remove(shot);
}

INSTANTIATE_TEST_SUITE_P(Moments, Goldens, ::testing::ValuesIn(kMoments), [](const auto& info) {
  std::string name = info.param.golden;
  name = name.substr(0, name.find('.'));
  for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
});

TEST(ViewEdges, TheSkyReachesBothSidesOfTheView) {
  // Level 1's camera eases after the runner and is drawn between its physics steps; the sky
  // it carries must cover the view's edge columns in every frame, never the clear colour.
  constexpr std::uint32_t kClear = 0x0D0B26;  // the camera's background
  for (const Moment& m : {kMoments[0], kMoments[1]}) {
    const fs::path shot = shoot(m);
    Surface got = loadArgb(shot);
    ASSERT_TRUE(got) << shot;
    fs::remove(shot);
    // Rows of open sky between the ceiling and the track.
    const int top = got->h * 25 / 100;
    const int bottom = got->h * 75 / 100;
    for (int x : {0, 1, 2, 4, 7, got->w - 8, got->w - 1}) {
      int clear = 0;
      for (int y = top; y < bottom; ++y) clear += (pixelAt(*got, x, y) & 0xFFFFFF) == kClear;
      EXPECT_EQ(clear, 0) << m.golden << ": column " << x << " shows the clear colour";
    }
  }
}

TEST(Backdrop, DrawsTheSamePictureAsDrawingEveryLayer) {
  // Level 1 played by the autopilot, drawn every frame twice in software: once with the settled
  // back layers taken from the backdrop, once drawing every layer. The pictures must agree (the
  // backdrop stretches its smooth layers once as it draws them, which may round a channel
  // differently here and there).
  GameConfig config;
  config.scenesDir = std::string(MS_SOURCE_DIR) + "/scenes";
  config.seed = 3;
  Game game(config);
  registerGameBehaviours(game.registry());
  ASSERT_EQ(game.host().loadProject(), "");
  SpriteLibrary sprites;
  ASSERT_EQ(sprites.loadDirectory(config.scenesDir + "/sprites"), "");
  SoftwareFrame withFrame(640, 360);
  SoftwareFrame withoutFrame(640, 360);
  SceneRenderer with(withFrame.renderer(), sprites);
  SceneRenderer without(withoutFrame.renderer(), sprites);
  ASSERT_EQ(with.openFonts(), "");
  ASSERT_EQ(without.openFonts(), "");
  without.backdrop = false;
  game.host().setRenderer(&with);
  ASSERT_EQ(game.loadSceneNow("Level_1"), "");
  Autopilot pilot;
  std::size_t most = 0;
  for (int frame = 1; frame <= 900; ++frame) {
    game.input().beginFrame();
    pilot.apply(game);
    game.frame(1.0f / 60);
    without.render(game);
    most = std::max(most, with.lastBackdropItems());
    if (frame % 150 != 0) continue;
    const Difference d = compare(*withFrame.surface(), *withoutFrame.surface());
    EXPECT_LE(d.strayShare, 0.0001) << "frame " << frame;
    EXPECT_LE(d.mean, kMeanDifference) << "frame " << frame;
  }
  EXPECT_GE(most, 3u) << "the sky, the glow and the stars settle into the backdrop";
  EXPECT_EQ(without.lastBackdropItems(), 0u);
}

}  // namespace
}  // namespace ms::test
