// Level 1's sound as the real game plays it headless: the music drawn among its three tracks at
// the stored volume, and each one-shot (a jump, the defeat) a sound player that lives half a
// second.

#include <fstream>
#include <set>

#include "level_run.h"

namespace ms::test {
namespace {

const std::set<std::string> kLevel1Tracks{"music_level_1", "music_level_1b", "music_level_1c"};

/// The root sound players whose clip is `clip`.
std::vector<const json*> playersOf(const LevelRun& run, const std::string& name,
                                   const std::string& clip) {
  std::vector<const json*> out;
  for (const json* o : run.roots(name)) {
    if ((*o)["components"]["AudioSource"]["clip"] == clip) out.push_back(o);
  }
  return out;
}

TEST(Level1Sound, TheMusicIsOneOfTheLevelsTracksAtTheStoredVolume) {
  std::set<std::string> heard;
  for (int seed : {1, 2, 3, 4, 5, 6}) {
    SCOPED_TRACE(seed);
    const LevelRun run = runLevel1(
        0.5, {"--seed", std::to_string(seed), "--pref", "MusicEd=1", "--pref", "MusicVolume=0.3"});
    ASSERT_EQ(run.code, 0) << run.output;
    const auto players = run.roots("MusicPlayer(Clone)");
    ASSERT_EQ(players.size(), 1u);
    const json& source = (*players[0])["components"]["AudioSource"];
    EXPECT_TRUE(kLevel1Tracks.count(source["clip"].get<std::string>())) << source["clip"];
    EXPECT_TRUE(source["playing"].get<bool>());
    EXPECT_TRUE(source["loop"].get<bool>());
    EXPECT_FLOAT_EQ(source["volume"].get<float>(), 0.3f);
    heard.insert(source["clip"].get<std::string>());
  }
  EXPECT_GE(heard.size(), 2u);  // the draw does choose
}

TEST(Level1Sound, OneShotsPlayThroughTheSoundTemplateAndEndAfterHalfASecond) {
  namespace fs = std::filesystem;
  const fs::path script = fs::temp_directory_path() / ("ms-jump-" + std::to_string(::getpid()));
  std::ofstream(script) << "0.5 press space\n";
  struct Case {
    const char* what;
    std::vector<std::string> args;
    const char* clip;
    double heardAt, goneAt;
  };
  const Case cases[] = {
      {"a jump", {"--input", script.string()}, "jump", 0.7, 1.2},
      // The countdown runs out at once: the death sequence plays the defeat sound.
      {"the defeat",
       {"--set", "LevelInterface.LevelInterface._timerDeath=0.1"},
       "defeat",
       0.4,
       1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (double at : {c.heardAt, c.goneAt}) {
      std::vector<std::string> args = c.args;
      args.insert(args.end(), {"--pref", "MusicEd=1", "--pref", "SoundVolume=0.7"});
      const LevelRun run = runLevel1(at, args);
      ASSERT_EQ(run.code, 0) << run.output;
      const auto players = playersOf(run, "SoundManager(Clone)", c.clip);
      if (at == c.heardAt) {
        ASSERT_EQ(players.size(), 1u);
        const json& source = (*players[0])["components"]["AudioSource"];
        EXPECT_TRUE(source["playing"].get<bool>());
        EXPECT_FLOAT_EQ(source["volume"].get<float>(), 0.7f);  // SoundManager's volume
      } else {
        EXPECT_TRUE(players.empty());
      }
    }
  }
  fs::remove(script);
}

}  // namespace
}  // namespace ms::test
