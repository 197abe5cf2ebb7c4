// The menu screens driven through the harness as a player would: purchases at the price
// edges, starting levels, the progress reset keeping the volumes, the music slider moving the
// menu music, the defeat screen's buttons and the hover sound played once per entry (with the
// hovered button's gears).

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "../scenes/level_run.h"

namespace ms::test {
namespace {

// Copies the ids in the order the dump lists them. The order matters to PlayerPath, which takes
// the last entry as the latest unlock; the other tests compare the whole list or check that it is
// empty.
std::vector<std::string> achievements(const LevelRun& run) {
  std::vector<std::string> out;
  for (const json& id : run.dump["services"]["achievements"]) out.push_back(id);
  return out;
}

// Looks up the id the run uses for a named achievement, so that the tests can name the constant
// and need not repeat the id itself.
std::string idOf(const LevelRun& run, const std::string& constant) {
  return run.dump["services"]["ids"][constant].get<std::string>();
}

// A key that is absent reads as 0, the same as a stored 0. Tests that must tell an erased key from
// a zero one call contains() on the prefs instead, and the volumes are read with get<float>, since
// the int here would cut 0.3 down to 0.
int pref(const LevelRun& run, const std::string& key) {
  const json& p = run.dump["prefs"];
  return p.contains(key) ? p[key].get<int>() : 0;
}

// One click on a level's slot: the keys held before it, the level clicked and whether the purchase
// should go through. The achievement is null for a refused purchase and is read just in the bought
// branch.
struct Purchase {
  int keys;
  int level;
  bool bought;
  const char* achievement;
};

class Purchases : public ::testing::TestWithParam<Purchase> {};

// Runs one case on the level choice screen. The click comes at 0.1 s of a 0.5 s run, which leaves
// time for the screen to reload before the state is dumped.
TEST_P(Purchases, ALevelIsBoughtOnlyWithEnoughKeys) {
  const Purchase& c = GetParam();
  const std::string level = "Level_" + std::to_string(c.level);
  const LevelRun run =
      runHeadless({"--scene", "Levels", "--seconds", "0.5", "--pref",
                   "Keys=" + std::to_string(c.keys), "--input", writeScript("0.1 click " + level)});
  ASSERT_EQ(run.code, 0) << run.output;
  const std::string key = "LevelNumber_" + std::to_string(c.level);
  // Indexed by level number, so the first two entries are fillers and a case must use level 2 to
  // 6. With 450 keys and level 4 the price is 400, and 50 keys must be left.
  const int prices[] = {0, 0, 100, 200, 400, 700, 1000};
  if (c.bought) {
    EXPECT_EQ(pref(run, key), 1);
    EXPECT_EQ(pref(run, "Keys"), c.keys - prices[c.level]);
    EXPECT_TRUE(run.dump["prefsSaved"].get<bool>());
    // Comparing the whole list, not searching it, also shows that the purchase unlocks nothing
    // besides its own achievement.
    EXPECT_EQ(achievements(run), std::vector<std::string>{idOf(run, c.achievement)});
    // The screen reloaded and shows the slot open: its price hidden.
    EXPECT_EQ(run.dump["scenesLoaded"], json::array({"Levels", "Levels"}));
    const json* price = run.object("SlotCanvas/" + level + "/Price/TextPlata");
    ASSERT_NE(price, nullptr);
    EXPECT_FALSE(price->at("components")["TextLabel"]["enabled"].get<bool>());
  } else {
    // The key may be missing here, and pref() turns that into 0. The single scene load checked
    // below tells that a refusal does not reload the screen.
    EXPECT_EQ(pref(run, key), 0);
    EXPECT_EQ(pref(run, "Keys"), c.keys);
    EXPECT_TRUE(achievements(run).empty());
    EXPECT_EQ(run.dump["scenesLoaded"], json::array({"Levels"}));
  }
  // The price pill shows while the level is for sale, and "PLAY" in its place once open.
  const json* pill = run.object("SlotCanvas/" + level + "/Price");
  const json* play = run.object("SlotCanvas/" + level + "/Price/Play");
  // Both pointers are dereferenced next, so a missing object has to end the test here. Pill and
  // label are then checked as opposites: one enabled exactly when the other is not.
  ASSERT_TRUE(pill && play);
  EXPECT_EQ(pill->at("components")["Image"]["enabled"].get<bool>(), !c.bought);
  EXPECT_EQ(play->at("components")["TextLabel"]["enabled"].get<bool>(), c.bought);
}

// Levels 2, 4 and 6 are tried on both sides of the price: 100 keys buy level 2 and 99 do not. The
// 450 keys for level 4 add a purchase with change left over, and level 5 is bought at its exact
// price.
INSTANTIATE_TEST_SUITE_P(
    PriceEdges, Purchases,
    ::testing::Values(
        Purchase{100, 2, true, "achievement_the_world_of_watches"}, Purchase{99, 2, false, nullptr},
        Purchase{450, 4, true, "achievement_to_factory"}, Purchase{399, 4, false, nullptr},
        Purchase{700, 5, true, "achievement_the_bottomless_ocean"},
        Purchase{1000, 6, true, "achievement_dump_mechanisms"}, Purchase{999, 6, false, nullptr}));

// The resume flag is seeded with 1 in both runs, because a reset to 0 could not be told from a
// flag that was absent from the start. Level 3 must leave it at 1 and level 1 must clear it.
TEST(LevelChoice, AnOpenLevelStartsWithoutCostAndLevelOneStartsFresh) {
  const LevelRun open = runHeadless({"--scene", "Levels", "--seconds", "0.3", "--pref", "Keys=500",
                                     "--pref", "LevelNumber_3=1", "--pref", "levelname=1",
                                     "--input", writeScript("0.1 click Level_3")});
  ASSERT_EQ(open.code, 0) << open.output;
  EXPECT_EQ(pref(open, "Keys"), 500);
  EXPECT_EQ(pref(open, "levelname"), 1) << "only level 1 resets the resume flag";
  EXPECT_TRUE(achievements(open).empty());
  // Level 3 was asked for (its scene may not be written yet: then its load is logged).
  const std::string asked = open.dump["scenesLoaded"].size() > 1
                                ? open.dump["scenesLoaded"][1].get<std::string>()
                                : open.dump["log"].dump();
  // The text searched is either the second scene name or the whole log as one string, so a
  // substring search serves both.
  EXPECT_NE(asked.find("Level_3"), std::string::npos) << asked;

  const LevelRun first = runHeadless({"--scene", "Levels", "--seconds", "0.3", "--pref",
                                      "levelname=1", "--input", writeScript("0.1 click Level_1")});
  ASSERT_EQ(first.code, 0) << first.output;
  EXPECT_EQ(pref(first, "levelname"), 0);
  EXPECT_EQ(first.dump["scenesLoaded"], json::array({"Levels", "Level_1"}));
}

// With 1200 keys even the dearest level, at 1000, is within reach, so slots 2 to 6 must all look
// affordable while slots 7 and 8 must not, whatever the player owns.
TEST(LevelChoice, SlotsShowWhatTheKeysReach) {
  const LevelRun run = runHeadless({"--scene", "Levels", "--frames", "2", "--pref", "Keys=1200"});
  ASSERT_EQ(run.code, 0) << run.output;
  for (int slot = 2; slot <= 8; ++slot) {
    // The object's name changes with the slot number: slot 6 gives "SlotCanvas/Level_6" and slot 7
    // gives "SlotCanvas/Slot_7".
    const std::string base =
        "SlotCanvas/" + std::string(slot <= 6 ? "Level_" : "Slot_") + std::to_string(slot);
    const json* price = run.object(base + "/Price/TextPlata");
    ASSERT_NE(price, nullptr) << base;
    const float r = price->at("components")["TextLabel"]["color"][0].get<float>();
    // The red channel of the price text tells the affordable colour from the other. The comparison
    // is exact, so a change of that colour in the scenes or the code must be made here too.
    EXPECT_EQ(r == 0.87f, slot <= 6) << base;
    if (slot <= 6) {
      const json* button = run.object(base);
      EXPECT_TRUE(button->at("components")["Button"]["enabled"].get<bool>()) << base;
    }
  }
}

// Seeds both kinds of data, progress and settings, then erases. PlayerPath shows that one click on
// DeleteAll is enough, so the second click here also checks that a repeat leaves the volumes
// alone.
TEST(Options, TheResetErasesProgressAndKeepsTheVolumes) {
  const LevelRun run =
      runHeadless({"--scene",
                   "Options",
                   "--seconds",
                   "0.6",
                   "--pref",
                   "Keys=300",
                   "--pref",
                   "LevelNumber_2=1",
                   "--pref",
                   "ScoreBest=77",
                   "--pref",
                   "CountDeath=4",
                   "--pref",
                   "MusicEd=1",
                   "--pref",
                   "MusicVolume=0.3",
                   "--pref",
                   "SoundVolume=0.7",
                   "--input",
                   writeScript("0.1 click ResetData\n0.3 click DeleteAll\n0.4 click DeleteAll\n")});
  ASSERT_EQ(run.code, 0) << run.output;
  const json& prefs = run.dump["prefs"];
  // Checks that the keys are gone, not merely zero; pref() would return 0 in both cases.
  for (const char* key : {"Keys", "LevelNumber_2", "ScoreBest", "CountDeath"})
    EXPECT_FALSE(prefs.contains(key)) << key;
  EXPECT_EQ(prefs["MusicEd"], 1);
  EXPECT_FLOAT_EQ(prefs["MusicVolume"].get<float>(), 0.3f);
  EXPECT_FLOAT_EQ(prefs["SoundVolume"].get<float>(), 0.7f);
  // The reset panel stays on screen: it is the confirmation step.
  const json* panel = run.object("OptionsCanvas/UiResetData");
  ASSERT_NE(panel, nullptr);
  // The panels change places by their x position: 0 is on screen, and 5000 is where the options
  // panel is parked meanwhile.
  EXPECT_FLOAT_EQ(xOf(*panel), 0.0f);
  EXPECT_FLOAT_EQ(xOf(*run.object("OptionsCanvas/UiOptions")), 5000.0f);
}

// Starts on the main menu and walks to the options, so the music is checked after a change of
// scene. The stored preference and the volume of the playing source must both follow the slider,
// without leaving the screen.
TEST(Options, TheMusicSliderTurnsTheMenuMusicAtOnce) {
  const LevelRun run =
      runHeadless({"--seconds", "2.4", "--scene", "MainMenu", "--input",
                   writeScript("1.2 click Options\n1.5 click Volume\n1.8 drag MusicSlider 0.2\n")});
  ASSERT_EQ(run.code, 0) << run.output;
  EXPECT_EQ(run.dump["scene"], "Options");
  EXPECT_NEAR(run.dump["prefs"]["MusicVolume"].get<float>(), 0.2f, 1e-3f);
  const auto music = run.roots("musicMenu");
  // Exactly one root: the scene change must neither lose the music object nor leave a second one
  // playing. It also guards the index below.
  ASSERT_EQ(music.size(), 1u);
  EXPECT_NEAR(music[0]->at("components")["AudioSource"]["volume"].get<float>(), 0.2f, 1e-3f);
}

struct DefeatCase {
  const char* button;
  const char* nextScene;  // null: the application quits
};

class DefeatButtons : public ::testing::TestWithParam<DefeatCase> {};

// The countdown is cut to 1 s, and the click waits until 2.5 s so that the defeat screen is up and
// its buttons can be reached. The resume flag starts at 1 to make the reset by Restart visible.
TEST_P(DefeatButtons, EachButtonOfTheDefeatScreenActs) {
  const DefeatCase& c = GetParam();
  const LevelRun run = runHeadless({"--scene", "Level_1", "--seconds", "4", "--pref", "levelname=1",
                                    "--set", "LevelInterface.LevelInterface._timerDeath=1",
                                    "--input", writeScript(std::string("2.5 click ") + c.button)});
  ASSERT_EQ(run.code, 0) << run.output;
  // The null check also keeps a null pointer from being turned into a JSON string in the expected
  // list.
  if (c.nextScene) {
    EXPECT_EQ(run.dump["scenesLoaded"], json::array({"Level_1", c.nextScene}));
  } else {
    // A full run of 4 s at 60 frames per second would reach frame 240; the click comes at about
    // frame 150, so a quit ends well short of that.
    EXPECT_LT(run.dump["frame"].get<int>(), 4 * 60) << "quit before the end";
  }
  if (std::string(c.button) == "Restart") {
    EXPECT_EQ(pref(run, "levelname"), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Screen, DefeatButtons,
                         ::testing::Values(DefeatCase{"Restart", "Level_1"},
                                           DefeatCase{"BackWin", "Levels"},
                                           DefeatCase{"ExitWin", nullptr}));

TEST(MenuButtons, TheHoverSoundPlaysOnceWhenThePointerEnters) {
  // The panel has come to rest after one second; the pointer then rests on "Play".
  auto clones = [](const LevelRun& run) {
    std::size_t n = 0;
    // A match at position 0 is a prefix test, so copies whose name carries a suffix are counted
    // too.
    for (const json& o : run.dump["objects"])
      if (o["name"].get<std::string>().rfind("SoundManager", 0) == 0) ++n;
    return n;
  };
  const std::string rest = writeScript("1.2 hover Play\n");
  // The dump comes 0.3 s after the pointer enters, while the half-second sound is still alive. The
  // later run dumps 1.3 s after it, when a count of 0 means that nothing has started a new one.
  const LevelRun shortly =
      runHeadless({"--scene", "MainMenu", "--seconds", "1.5", "--input", rest});
  ASSERT_EQ(shortly.code, 0) << shortly.output;
  EXPECT_EQ(clones(shortly), 1u);
  const json* text = shortly.object("MenuCanvas/MenuPanel/Play/Text");
  ASSERT_NE(text, nullptr);
  EXPECT_NEAR(text->at("scale")[0].get<float>(), 1.02f, 1e-5f);
  auto gearsShown = [](const LevelRun& run, const std::string& button) {
    // A missing object counts as hidden, so the check that Play shows its gears is also what
    // proves the path right for the checks that expect none.
    const json* gears = run.object("MenuCanvas/MenuPanel/" + button + "/Gears");
    return gears && gears->at("active").get<bool>();
  };
  EXPECT_TRUE(gearsShown(shortly, "Play")) << "the hovered button shows its gears";
  EXPECT_FALSE(gearsShown(shortly, "Options"));
  const LevelRun later = runHeadless({"--scene", "MainMenu", "--seconds", "2.5", "--input", rest});
  EXPECT_EQ(clones(later), 0u) << "no new sound while the pointer rests";
  // Leaving and coming back plays it again.
  const LevelRun again =
      runHeadless({"--scene", "MainMenu", "--seconds", "2.6", "--input",
                   writeScript("1.2 hover Play\n2.0 pointer 500 500\n2.4 hover Play\n")});
  // The sound of the first entry at 1.2 s has long ended by 2.6 s, so the one counted belongs to
  // the entry at 2.4 s.
  EXPECT_EQ(clones(again), 1u);
  const LevelRun away = runHeadless({"--scene", "MainMenu", "--seconds", "2.2", "--input",
                                     writeScript("1.2 hover Play\n2.0 pointer 500 500\n")});
  EXPECT_FALSE(gearsShown(away, "Play")) << "the gears go when the pointer leaves";
}

TEST(MenuButtons, APanelSlidingInUnderAPointerAtRestPlaysNoHoverSound) {
  // Back on the main menu with the hand still where Play comes to rest: Exit, Options and Play
  // slide in under it; no hover sound until the pointer moves, then one.
  auto clones = [](const LevelRun& run) {
    std::size_t n = 0;
    for (const json& o : run.dump["objects"])
      if (o["name"].get<std::string>().rfind("SoundManager", 0) == 0) ++n;
    return n;
  };
  // The pointer is placed at time 0, before the panel arrives, and first moves at 1.6 s. The last
  // silent dump, at 1.55 s, falls just before that move, and the run of 1.8 s catches the sound it
  // starts.
  const std::string still = writeScript("0 pointer 0 0.28\n1.6 pointer 0.1 0.3\n");
  // Each hover sound lives half a second: dumps every 0.4 s see every one made.
  for (const char* seconds : {"0.4", "0.8", "1.2", "1.55"}) {
    SCOPED_TRACE(seconds);
    const LevelRun run =
        runHeadless({"--scene", "MainMenu", "--seconds", seconds, "--input", still});
    ASSERT_EQ(run.code, 0) << run.output;
    EXPECT_EQ(clones(run), 0u);
  }
  const LevelRun moved = runHeadless({"--scene", "MainMenu", "--seconds", "1.8", "--input", still});
  EXPECT_EQ(clones(moved), 1u) << "the hand moved on the button";
  const json* text = moved.object("MenuCanvas/MenuPanel/Play/Text");
  ASSERT_NE(text, nullptr);
  EXPECT_NEAR(text->at("scale")[0].get<float>(), 1.02f, 1e-5f) << "Play is the one under it";
}

}  // namespace
}  // namespace ms::test

namespace ms::test {
namespace {

TEST(Leaderboard, TheControlOpensTheScreenAndEscapeOrAClickClosesIt) {
  // The process id in the name keeps test processes that run at the same time from sharing the
  // file.
  const std::string services = (std::filesystem::temp_directory_path() /
                                ("ms-services-" + std::to_string(::getpid()) + ".json"))
                                   .string();
  // The stream is a temporary, closed at the end of this statement, so the file is complete before
  // the first run reads it. The scores are out of order on purpose of the check below: 40, 910,
  // 120 must show as 910, 120, 40, with the fourth place empty.
  std::ofstream(services)
      << R"({"achievements": ["CgkIbXNwcmluZ2EQDA"], "scores": [40, 910, 120]})";
  // The screen opens at 1.2 s and the closing line, if there is one, acts at 1.6 s, before the
  // dump at 1.8 s. The empty line leaves it open, and that case alone goes on to check the
  // contents.
  const struct {
    const char* closer;  // the script line that closes it, or none
    bool open;
  } cases[] = {{"", true}, {"1.6 key escape\n", false}, {"1.6 click Play\n", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.closer);
    const LevelRun run =
        runHeadless({"--scene", "MainMenu", "--seconds", "1.8", "--services", services, "--input",
                     writeScript(std::string("1.2 click Leaderboard\n") + c.closer)});
    ASSERT_EQ(run.code, 0) << run.output;
    const json* panel = run.object("LeaderboardCanvas");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->at("active").get<bool>(), c.open);
    EXPECT_EQ(run.dump["scene"], "MainMenu") << "the click that closes reaches no button below";
    if (!c.open) continue;
    EXPECT_EQ(run.text("LeaderboardCanvas/Scores/Score_1"), "1.   910");
    EXPECT_EQ(run.text("LeaderboardCanvas/Scores/Score_3"), "3.   40");
    EXPECT_EQ(run.text("LeaderboardCanvas/Scores/Score_4"), "4.   -");
    // The first death is unlocked; the others are locked.
    EXPECT_EQ(run.text("LeaderboardCanvas/Achievements/Achievement_1/State"), "unlocked");
    // Compares the start of the text, so more may follow the word. "unlocked" does not begin with
    // "locked" and would fail here.
    EXPECT_EQ(run.text("LeaderboardCanvas/Achievements/Achievement_2/State").rfind("locked", 0),
              0u);
  }
  std::filesystem::remove(services);
}

}  // namespace
}  // namespace ms::test

namespace ms::test {
namespace {

// The player's road (the logo and the menu are the start-up tests), in two launches that share
// one store file: level 1 until the clock stops and run again; then level 1 until the clock
// stops, back to the worlds, buy level 2, the leaderboard, the main menu, both volumes and the
// reset. The volumes stay.
TEST(PlayerPath, FromALevelThroughEveryScreen) {
  const std::string store =
      (std::filesystem::temp_directory_path() / ("ms-path-" + std::to_string(::getpid()) + ".json"))
          .string();
  // A process id can come round again, so a store left by an earlier run is removed first;
  // otherwise its values would leak into the first launch.
  std::filesystem::remove(store);
  const std::vector<std::string> level{"--scene", "Level_1",
                                       "--prefs", store,
                                       "--set",   "LevelInterface.LevelInterface._timerDeath=1"};
  // Puts the run time, the script and any further arguments after the shared ones, so both
  // launches start level 1 with the same store and the same short countdown.
  auto launch = [&](const char* seconds, const std::string& text, std::vector<std::string> more) {
    std::vector<std::string> args = level;
    args.insert(args.end(), {"--seconds", seconds, "--input", writeScript(text)});
    args.insert(args.end(), more.begin(), more.end());
    return runHeadless(args);
  };
  // The preferences are seeded in this launch alone. The second passes none, so the keys and the
  // music setting it relies on must come from the store file.
  const LevelRun first =
      launch("3", "2.5 click Restart\n",
             {"--pref", "Keys=100", "--pref", "MusicEd=1", "--pref", "levelname=1"});
  ASSERT_EQ(first.code, 0) << first.output;
  EXPECT_EQ(first.dump["scenesLoaded"], json::array({"Level_1", "Level_1"}));
  EXPECT_EQ(pref(first, "levelname"), 0);

  // The steps are spaced to let each screen settle. The longest wait, from 4.5 s to 6.0 s, covers
  // the main menu's panel, which needs about a second to slide to rest before Options can be
  // clicked.
  const LevelRun run = launch("9",
                              "2.5 click BackWin\n"
                              "3.0 click Level_2\n"  // the 100 keys buy it
                              "3.5 click Leaderboard\n"
                              "4.0 key escape\n"
                              "4.5 click MainMenu\n"
                              "6.0 click Options\n"
                              "6.5 click Volume\n"
                              "6.7 drag MusicSlider 0.25\n"
                              "6.9 drag SoundSlider 0.75\n"
                              "7.1 click BackVolume\n"
                              "7.3 click ResetData\n"
                              "7.5 click DeleteAll\n"
                              "7.7 click BackReset\n",
                              {});
  ASSERT_EQ(run.code, 0) << run.output;
  // The second "Levels" is the reload after the purchase. The leaderboard adds no entry, since it
  // opens over the current screen.
  EXPECT_EQ(run.dump["scenesLoaded"],
            json::array({"Level_1", "Levels", "Levels", "MainMenu", "Options"}));
  const json& prefs = run.dump["prefs"];
  EXPECT_FALSE(prefs.contains("Keys"));
  EXPECT_FALSE(prefs.contains("LevelNumber_2"));
  EXPECT_EQ(prefs["MusicEd"], 1);
  EXPECT_NEAR(prefs["MusicVolume"].get<float>(), 0.25f, 1e-3f);
  EXPECT_NEAR(prefs["SoundVolume"].get<float>(), 0.75f, 1e-3f);
  ASSERT_FALSE(achievements(run).empty());
  // Playing level 1 may unlock others first, so just the last one is compared. It is still listed
  // after the reset, which erases the bought level but not its achievement.
  EXPECT_EQ(achievements(run).back(), idOf(run, "achievement_the_world_of_watches"));
  std::filesystem::remove(store);
}

}  // namespace
}  // namespace ms::test
