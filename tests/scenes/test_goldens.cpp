// The picture as a player sees it: headless screenshots of every screen (fixed seed, autopilot
// in the levels) at 1280x720 and 1920x1080 compared with the golden images in
// tests/scenes/goldens, within a small tolerance; the two sizes showing the same picture; and
// the edges of the view covered by the sky.
//
// After a deliberate change of the picture (a level's blocks, sprites or look), write new
// goldens with
//   MS_UPDATE_GOLDENS=1 build-test/test_scenes --gtest_filter='*Goldens*'
// and look at every image before committing it.

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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

/// A screen at a moment: the scene, how long it runs, and what the player did.
struct Screen {
  const char* name;  // the golden is NAME_720p.png or NAME_1080p.png
  const char* scene;
  double seconds;
  bool autoplay = false;
  const char* input = "";               // input script lines
  std::vector<std::string> extra = {};  // more command-line arguments
};

const std::vector<Screen>& everyScreen() {
  static const std::vector<Screen> all = {
      {"logo", "Logo", 1.5},
      {"mainmenu", "MainMenu", 2},
      {"leaderboard", "MainMenu", 2.5, false, "1.5 click Leaderboard\n"},
      {"levels", "Levels", 1.5, false, "", {"--pref", "Keys=350", "--pref", "LevelNumber_2=1"}},
      {"options", "Options", 1.5},
      {"level1", "Level_1", 3, true},
      {"level2", "Level_2", 3, true},
      {"level3", "Level_3", 3, true},
      {"level4", "Level_4", 3, true},
      {"level5", "Level_5", 3, true},
      {"level6", "Level_6", 3, true},
      {"bonus", "BonusPortalLevel_1", 3, true},
      {"pause", "Level_1", 3, true, "2.5 key escape\n"},
      {"defeat",
       "Level_1",
       4,
       false,
       "",
       {"--pref", "Score=1234567", "--set", "LevelInterface.LevelInterface._timerDeath=1"}},
  };
  return all;
}

struct Moment {
  std::string golden;  // file name in tests/scenes/goldens
  Screen screen;
  const char* window;
  int seed = 3;
};

void PrintTo(const Moment& m, std::ostream* os) {
  *os << m.screen.scene << " " << m.window << " at " << m.screen.seconds << " s, seed " << m.seed;
}

std::vector<Moment> moments() {
  std::vector<Moment> out;
  for (const Screen& s : everyScreen()) {
    out.push_back({std::string(s.name) + "_720p.png", s, "1280x720"});
    out.push_back({std::string(s.name) + "_1080p.png", s, "1920x1080"});
  }
  // Later moments of level 1's run, where the track has been chained a while.
  const Screen later{"level1_30s", "Level_1", 30, true};
  out.push_back({"level1_30s_720p.png", later, "1280x720"});
  return out;
}

// How far a screenshot may stray from its golden: a few pixels of a changed edge pass, a
// moved or recoloured layer does not.
constexpr int kChannelSlack = 16;        // per channel, 0..255
constexpr double kStrayShare = 0.002;    // share of pixels beyond the slack
constexpr double kMeanDifference = 0.5;  // mean absolute channel difference
// Between the two sizes of one screen: a moved, resized or cut element shows, a softer edge
// does not.
constexpr double kSizesMeanDifference = 3.0;
constexpr double kSizesStrayShare = 0.03;  // pixels more than 48 apart in a channel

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
  const std::string stem = "ms-golden-" + std::to_string(::getpid()) + "-" + m.golden;
  const fs::path out = fs::temp_directory_path() / stem;
  std::vector<std::string> args{"--scene",      m.screen.scene,
                                "--seed",       std::to_string(m.seed),
                                "--seconds",    std::to_string(m.screen.seconds),
                                "--window",     m.window,
                                "--screenshot", out.string()};
  if (m.screen.autoplay) args.push_back("--autoplay");
  if (*m.screen.input) {
    const fs::path script = fs::temp_directory_path() / (stem + ".txt");
    std::ofstream(script) << m.screen.input;
    args.push_back("--input");
    args.push_back(script.string());
  }
  args.insert(args.end(), m.screen.extra.begin(), m.screen.extra.end());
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

INSTANTIATE_TEST_SUITE_P(Moments, Goldens, ::testing::ValuesIn(moments()), [](const auto& info) {
  std::string name = info.param.golden;
  name = name.substr(0, name.find('.'));
  for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
});

/// The picture scaled down to w x h by area averaging (each output pixel the mean of the
/// source pixels it covers).
std::vector<float> scaledDown(const SDL_Surface& s, int w, int h) {
  std::vector<float> out(static_cast<std::size_t>(w) * h * 3, 0.0f);
  const double fx = static_cast<double>(s.w) / w;
  const double fy = static_cast<double>(s.h) / h;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      double sum[3] = {0, 0, 0};
      double weight = 0;
      for (int sy = static_cast<int>(y * fy); sy < s.h && sy < (y + 1) * fy; ++sy) {
        const double wy = std::min<double>(sy + 1, (y + 1) * fy) - std::max<double>(sy, y * fy);
        for (int sx = static_cast<int>(x * fx); sx < s.w && sx < (x + 1) * fx; ++sx) {
          const double wx = std::min<double>(sx + 1, (x + 1) * fx) - std::max<double>(sx, x * fx);
          const std::uint32_t p = pixelAt(s, sx, sy);
          for (int c = 0; c < 3; ++c) sum[c] += wx * wy * ((p >> (16 - 8 * c)) & 255);
          weight += wx * wy;
        }
      }
      for (int c = 0; c < 3; ++c) {
        out[(static_cast<std::size_t>(y) * w + x) * 3 + c] = static_cast<float>(sum[c] / weight);
      }
    }
  }
  return out;
}

TEST(Goldens, EveryScreenShowsTheSamePictureAtBothSizes) {
  // The full-HD golden scaled down to 720p against the 720p golden: the same layout, the same
  // framing, the same colours. (The goldens test above ties each golden to what the game draws,
  // so this holds for the game too.) Text and edges are set at each size's own pixels, which
  // leaves a little difference along every edge.
  for (const Screen& s : everyScreen()) {
    Surface small = loadArgb(goldenDir() / (std::string(s.name) + "_720p.png"));
    Surface large = loadArgb(goldenDir() / (std::string(s.name) + "_1080p.png"));
    ASSERT_TRUE(small && large) << s.name;
    const std::vector<float> down = scaledDown(*large, small->w, small->h);
    long stray = 0;
    double total = 0;
    for (int y = 0; y < small->h; ++y) {
      for (int x = 0; x < small->w; ++x) {
        const std::uint32_t p = pixelAt(*small, x, y);
        float worst = 0;
        for (int c = 0; c < 3; ++c) {
          const float d = std::abs(down[(static_cast<std::size_t>(y) * small->w + x) * 3 + c] -
                                   static_cast<float>((p >> (16 - 8 * c)) & 255));
          worst = std::max(worst, d);
          total += d;
        }
        stray += worst > 48 ? 1 : 0;
      }
    }
    const double pixels = static_cast<double>(small->w) * small->h;
    EXPECT_LE(total / (pixels * 3), kSizesMeanDifference) << s.name;
    EXPECT_LE(stray / pixels, kSizesStrayShare) << s.name;
  }
}

TEST(Screenshots, ARunEndingOnAFrameThatLoadsASceneShowsThatFrame) {
  // R on the defeat screen reloads the level at the end of the frame: the screenshot shows
  // the frame drawn before the load (the defeat screen, as a window shows it), never the
  // reloaded level before its start step.
  const std::vector<std::string> death{"--set", "LevelInterface.LevelInterface._timerDeath=1"};
  const Moment pressed{
      "load_r.png", {"load", "Level_1", 3, false, "2.983 key r\n", death}, "1280x720"};
  const Moment before{
      "load_before.png", {"load", "Level_1", 179.0 / 60, false, "", death}, "1280x720"};
  const fs::path a = shoot(pressed);
  const fs::path b = shoot(before);
  Surface got = loadArgb(a);
  Surface want = loadArgb(b);
  ASSERT_TRUE(got && want);
  const Difference d = compare(*got, *want);
  EXPECT_LE(d.strayShare, kStrayShare);
  EXPECT_LE(d.mean, kMeanDifference);
  fs::remove(a);
  fs::remove(b);
}

TEST(Screenshots, NothingOfTheWorldShowsOnThePausePanel) {
  // Two pauses at different places of different runs: the world around differs, the panel's
  // face (opaque, drawn above every world layer, pickups included) does not.
  const Moment early{
      "pause_a.png", {"pause", "Level_1", 2.5, true, "2.2 key escape\n"}, "1280x720", 3};
  const Moment late{
      "pause_b.png", {"pause", "Level_1", 6, true, "5.7 key escape\n"}, "1280x720", 5};
  const fs::path a = shoot(early);
  const fs::path b = shoot(late);
  Surface one = loadArgb(a);
  Surface two = loadArgb(b);
  ASSERT_TRUE(one && two);
  // The face of the 560 x 400 reference panel at the centre, inside its brass band.
  const int x0 = 640 - 150;
  const int x1 = 640 + 150;
  const int y0 = 360 - 100;
  const int y1 = 360 + 100;
  int differing = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      differing += (pixelAt(*one, x, y) & 0xFFFFFF) != (pixelAt(*two, x, y) & 0xFFFFFF);
    }
  }
  EXPECT_EQ(differing, 0) << "the screenshots are kept at " << a << " and " << b;
  if (differing == 0) {
    fs::remove(a);
    fs::remove(b);
  }
  // Around the panel the two worlds differ: the test looks at two different pictures.
  const Difference whole = compare(*one, *two);
  EXPECT_GT(whole.mean, 5.0);
}

TEST(ViewEdges, TheSkyReachesBothSidesOfTheView) {
  // Level 1's camera eases after the runner and is drawn between its physics steps; the sky
  // it carries must cover the view's edge columns in every frame, never the clear colour.
  constexpr std::uint32_t kClear = 0x0D0B26;  // the camera's background
  const Screen later{"level1_30s", "Level_1", 30, true};
  for (const Moment& m : {Moment{"edges_5s.png", {"edges", "Level_1", 5, true}, "1280x720"},
                          Moment{"edges_30s.png", later, "1280x720"}}) {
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
