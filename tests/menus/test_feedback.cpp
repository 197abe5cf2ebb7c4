// The screens answer the player: a locked level's name stays at rest under the pointer, a slot
// that cannot be bought or started says why, a purchase and every press sound (heard on the
// screen they lead to), the options show each volume and the fullscreen state, and a paused
// level offers Resume, Restart and the level choice. Driven through the harness.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../scenes/level_run.h"

namespace ms::test {
namespace {

/// The clips of the one-shot sound players alive at the end of the run.
std::vector<std::string> soundsPlaying(const LevelRun& run) {
  std::vector<std::string> out;
  for (const json& o : run.dump["objects"]) {
    if (o["name"].get<std::string>().rfind("SoundManager", 0) != 0) continue;
    out.push_back(o["components"]["AudioSource"]["clip"].get<std::string>());
  }
  return out;
}

float alphaOf(const LevelRun& run, const std::string& path) {
  const json* o = run.object(path);
  return o ? o->at("components")["TextLabel"]["color"][3].get<float>() : -1;
}

struct NameCase {
  const char* what;
  std::vector<std::string> prefs;
  const char* slot;
  bool lit;
};

TEST(LevelChoiceNames, ANameLightsUnderThePointerOnlyForALevelThatCanBePlayed) {
  const NameCase cases[] = {
      {"level 1", {}, "Level_1", true},
      {"locked, affordable", {"--pref", "Keys=150"}, "Level_2", false},
      {"locked, out of reach", {}, "Level_3", false},
      {"open", {"--pref", "LevelNumber_4=1"}, "Level_4", true},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args{
        "--scene", "Levels",  "--seconds",
        "0.5",     "--input", writeScript(std::string("0.2 hover ") + c.slot + "\n")};
    args.insert(args.end(), c.prefs.begin(), c.prefs.end());
    const LevelRun run = runHeadless(args);
    ASSERT_EQ(run.code, 0) << run.output;
    const std::string name = std::string("SlotCanvas/") + c.slot + "/TextName";
    EXPECT_EQ(alphaOf(run, name) == 1.0f, c.lit) << alphaOf(run, name);
  }
  // Leaving an open level's slot puts its name back as the scene had it.
  const LevelRun away = runHeadless({"--scene", "Levels", "--seconds", "0.6", "--input",
                                     writeScript("0.2 hover Level_1\n0.4 pointer 0 -20\n")});
  EXPECT_LT(alphaOf(away, "SlotCanvas/Level_1/TextName"), 1.0f);
  EXPECT_GT(alphaOf(away, "SlotCanvas/Level_1/TextName"), 0.5f) << "readable at rest";
}

struct RefusalCase {
  const char* slot;
  const char* keys;
  const char* message;
  float restX;
};

TEST(LevelChoiceAnswers, ASlotThatCannotBeBoughtSaysWhyShakesAndSounds) {
  const RefusalCase cases[] = {
      {"Level_3", "Keys=50", "Needs 150 more keys", 220},
      {"Level_6", "Keys=999", "Needs 1 more key", -220},
      {"Slot_7", "Keys=5000", "Sealed: no world behind it yet", 220},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.slot);
    const std::string base = std::string("SlotCanvas/") + c.slot;
    const LevelRun run =
        runHeadless({"--scene", "Levels", "--seconds", "0.4", "--pref", c.keys, "--input",
                     writeScript(std::string("0.2 click ") + c.slot + "\n")});
    ASSERT_EQ(run.code, 0) << run.output;
    EXPECT_EQ(run.dump["scenesLoaded"], json::array({"Levels"})) << "nothing bought";
    const json* message = run.object(base + "/Refusal/Message");
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(message->at("active").get<bool>());
    EXPECT_EQ(run.text(base + "/Refusal/Message"), c.message);
    EXPECT_EQ(soundsPlaying(run), std::vector<std::string>{"refuse"});
    const json* slot = run.object(base);
    ASSERT_TRUE(slot);
    EXPECT_GT(std::abs(xOf(*slot) - c.restX), 1.0f) << "it shakes";
  }
  // The message goes after a moment and the slot is back in its place.
  const LevelRun later = runHeadless({"--scene", "Levels", "--seconds", "2.2", "--pref", "Keys=50",
                                      "--input", writeScript("0.2 click Level_3\n")});
  EXPECT_FALSE(later.object("SlotCanvas/Level_3/Refusal/Message")->at("active").get<bool>());
  EXPECT_FLOAT_EQ(xOf(*later.object("SlotCanvas/Level_3")), 220.0f);
  // An affordable slot buys as before: the refusal stays out of the way.
  const LevelRun bought = runHeadless({"--scene", "Levels", "--seconds", "0.3", "--pref",
                                       "Keys=100", "--input", writeScript("0.1 click Level_2\n")});
  EXPECT_EQ(bought.dump["prefs"]["LevelNumber_2"], 1);
  EXPECT_EQ(soundsPlaying(bought), std::vector<std::string>{"unlock"}) << "heard after the reload";
}

TEST(ButtonSounds, APressSoundsAndIsHeardOnTheScreenItLeadsTo) {
  struct Case {
    const char* scene;
    const char* click;
    const char* next;
  };
  for (const Case c : {Case{"MainMenu", "Play", "Levels"}, Case{"Levels", "MainMenu", "MainMenu"},
                       Case{"Levels", "Level_1", "Level_1"}, Case{"Options", "Back", "MainMenu"}}) {
    SCOPED_TRACE(c.click);
    const LevelRun run = runHeadless({"--scene", c.scene, "--seconds", "0.4", "--input",
                                      writeScript(std::string("0.2 click ") + c.click + "\n")});
    ASSERT_EQ(run.code, 0) << run.output;
    EXPECT_EQ(run.dump["scene"], c.next);
    EXPECT_EQ(soundsPlaying(run), std::vector<std::string>{"click"});
  }
}

TEST(OptionsShow, EachVolumeItsValueAndTheFullscreenSwitchItsState) {
  const LevelRun run =
      runHeadless({"--scene", "Options", "--seconds", "1.0", "--pref", "MusicEd=1", "--pref",
                   "MusicVolume=0.3", "--pref", "SoundVolume=0.7", "--input",
                   writeScript("0.2 click Volume\n0.5 drag MusicSlider 0.8\n")});
  ASSERT_EQ(run.code, 0) << run.output;
  EXPECT_EQ(run.text("OptionsCanvas/UiVolume/MusicSliderRow/Value"), "80 %");
  EXPECT_EQ(run.text("OptionsCanvas/UiVolume/SoundSliderRow/Value"), "70 %");
  EXPECT_EQ(run.text("OptionsCanvas/UiGenerals/Fullscreen/TextName"), "Full screen: off")
      << "headless there is no fullscreen";
}

struct PauseCase {
  const char* button;
  const char* scene;  // where the run is after the click
  bool paused;
};

TEST(PausePanel, ResumeRestartAndLevelChoiceActWhilePaused) {
  for (const PauseCase c :
       {PauseCase{"Resume", "Level_1", false}, PauseCase{"Restart", "Level_1", false},
        PauseCase{"LevelChoice", "Levels", false}}) {
    SCOPED_TRACE(c.button);
    const LevelRun run =
        runHeadless({"--scene", "Level_1", "--seconds", "1.6", "--pref", "Keys=40", "--input",
                     writeScript(std::string("0.5 key escape\n1.0 click ") + c.button + "\n")});
    ASSERT_EQ(run.code, 0) << run.output;
    EXPECT_EQ(run.dump["scene"], c.scene);
    EXPECT_EQ(run.dump["timeScale"], 1) << "the clock runs again";
    if (std::string(c.button) == "Resume") {
      EXPECT_EQ(run.dump["scenesLoaded"], json::array({"Level_1"}));
      EXPECT_FALSE(run.object("PauseCanvas/TextPause")->at("active").get<bool>());
    } else {
      EXPECT_EQ(run.dump["scenesLoaded"].size(), 2u);
      EXPECT_EQ(run.dump["prefs"]["levelname"], 0);
      EXPECT_EQ(run.dump["prefs"]["Keys"], 40) << "the keys owned are kept";
    }
  }
  // The bonus run's panel: Resume, and the level choice with the keys owned kept.
  for (const PauseCase c : {PauseCase{"Resume", "BonusPortalLevel_1", false},
                            PauseCase{"LevelChoice", "Levels", false}}) {
    SCOPED_TRACE(std::string("bonus ") + c.button);
    const LevelRun run = runHeadless(
        {"--scene", "BonusPortalLevel_1", "--seconds", "1.4", "--pref", "Keys=40", "--input",
         writeScript(std::string("0.5 key escape\n1.0 click ") + c.button + "\n")});
    ASSERT_EQ(run.code, 0) << run.output;
    EXPECT_EQ(run.dump["scene"], c.scene);
    EXPECT_EQ(run.dump["timeScale"], 1);
    if (std::string(c.button) == "LevelChoice") {
      EXPECT_EQ(run.dump["prefs"]["Keys"], 40);
    }
  }
  // Running, the panel is hidden and its buttons cannot be reached; R still does nothing while
  // paused.
  const LevelRun paused = runHeadless({"--scene", "Level_1", "--seconds", "1.2", "--input",
                                       writeScript("0.5 key escape\n0.8 key r\n")});
  EXPECT_EQ(paused.dump["scenesLoaded"], json::array({"Level_1"}));
  EXPECT_EQ(paused.dump["timeScale"], 0);
  EXPECT_TRUE(paused.object("PauseCanvas/TextPause/Resume")->at("activeInHierarchy").get<bool>());
  const LevelRun running = runHeadless({"--scene", "Level_1", "--frames", "2"});
  EXPECT_FALSE(running.object("PauseCanvas/TextPause/Resume")->at("activeInHierarchy").get<bool>());
}

}  // namespace
}  // namespace ms::test

namespace ms::test {
namespace {

TEST(DefeatEntrance, ThePanelSlidesInTheScoreCountsUpAndANewBestIsMarked) {
  // The countdown ends at 2 s; the defeat screen follows the short hold after the burst.
  const std::vector<std::string> ending{"--set", "LevelInterface.LevelInterface._timerDeath=2"};
  auto run = [&](const char* seconds, std::vector<std::string> extra) {
    std::vector<std::string> args{"--scene", "Level_1", "--seconds", seconds};
    args.insert(args.end(), ending.begin(), ending.end());
    args.insert(args.end(), extra.begin(), extra.end());
    return runHeadless(args);
  };
  const LevelRun settled = run("3.5", {});
  ASSERT_EQ(settled.code, 0) << settled.output;
  ASSERT_TRUE(settled.object("DefeatCanvas")->at("activeInHierarchy").get<bool>());
  EXPECT_EQ(settled.text("DefeatCanvas/TextScore"), "2") << "the count ends on the score";
  EXPECT_TRUE(settled.object("DefeatCanvas/NewBest")->at("active").get<bool>());
  const json* title = settled.object("DefeatCanvas/Title");
  ASSERT_TRUE(title);
  EXPECT_FLOAT_EQ(yOf(*title), 215.0f) << "the panel has come to rest";
  // Just after it came up the panel is still below its place.
  bool sawSliding = false;
  for (const char* t : {"2.3", "2.4", "2.5"}) {
    const LevelRun early = run(t, {});
    const json* canvas = early.object("DefeatCanvas");
    if (!canvas->at("activeInHierarchy").get<bool>()) continue;
    if (yOf(*early.object("DefeatCanvas/Title")) < 214.0f) sawSliding = true;
  }
  EXPECT_TRUE(sawSliding);
  // Not a new best: no mark.
  const LevelRun beaten = run("3.5", {"--pref", "ScoreBest=50"});
  EXPECT_FALSE(beaten.object("DefeatCanvas/NewBest")->at("active").get<bool>());
  EXPECT_EQ(beaten.text("DefeatCanvas/TextScoreBest"), "50");
}

}  // namespace
}  // namespace ms::test
