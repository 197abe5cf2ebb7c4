// Start-up: the logo leads to the main menu, the first launch writes the audio defaults once,
// and the menu music object stays single across the menu screens.

#include <gtest/gtest.h>

#include "../scenes/level_run.h"

namespace ms::test {
namespace {

// Plays the start-up scenes in headless runs and checks what each run dumps: the scene, stored
// prefs, log and objects. Each test asserts the exit code first, so a failed run reports its
// output and its dump is not read. The helper counts the matches for a name, which shows a
// duplicate that a lookup of one object would hide.
std::size_t count(const LevelRun& run, const std::string& name) {
  return run.roots(name).size();
}

TEST(StartUp, TheLogoLeadsToTheMainMenuAfterItsDelay) {
  // The delayed call comes 3 s of game time after the first frame (180 frames at 1/60).
  const LevelRun early = runHeadless({"--frames", "170"});
  ASSERT_EQ(early.code, 0) << early.output;
  EXPECT_EQ(early.dump["scene"], "Logo");
  const LevelRun late = runHeadless({"--frames", "190"});
  ASSERT_EQ(late.code, 0) << late.output;
  EXPECT_EQ(late.dump["scene"], "MainMenu");
  EXPECT_EQ(late.dump["scenesLoaded"], json::array({"Logo", "MainMenu"}));
}

TEST(StartUp, FirstLaunchWritesTheAudioDefaultsOnceAndSaves) {
  const LevelRun run = runHeadless({"--scene", "MainMenu", "--frames", "2"});
  ASSERT_EQ(run.code, 0) << run.output;
  const json& prefs = run.dump["prefs"];
  EXPECT_EQ(prefs["MusicEd"], 1);
  for (const char* key : {"MusicVolume", "MusicVolumeDefault", "SoundVolume", "SoundVolumeDefault"})
    EXPECT_FLOAT_EQ(prefs[key].get<float>(), 0.5f) << key;
  EXPECT_TRUE(run.dump["prefsSaved"].get<bool>());
  // The single "0" is logged on a first launch; the later launch below expects an empty log.
  EXPECT_EQ(run.dump["log"], json::array({"0"}));
}

TEST(StartUp, LaterLaunchesKeepTheChosenVolumes) {
  // MusicEd=1 marks the defaults as written. The stored 0.0 must survive too, so zero is not taken
  // for a missing value.
  const LevelRun run = runHeadless({"--scene", "MainMenu", "--frames", "2", "--pref", "MusicEd=1",
                                    "--pref", "MusicVolume=0.2", "--pref", "SoundVolume=0.0"});
  ASSERT_EQ(run.code, 0) << run.output;
  EXPECT_FLOAT_EQ(run.dump["prefs"]["MusicVolume"].get<float>(), 0.2f);
  EXPECT_FLOAT_EQ(run.dump["prefs"]["SoundVolume"].get<float>(), 0.0f);
  // This key was not passed in, so its absence shows that no default was written.
  EXPECT_FALSE(run.dump["prefs"].contains("MusicVolumeDefault"));
  EXPECT_EQ(run.dump["log"], json::array());
}

TEST(StartUp, TheMenuFadesInAndSlidesItsPanelToRest) {
  const LevelRun run = runHeadless({"--scene", "MainMenu", "--seconds", "1.5"});
  ASSERT_EQ(run.code, 0) << run.output;
  const json* black = run.object("FadeCanvas/ImageBlack");
  ASSERT_NE(black, nullptr);
  EXPECT_FALSE(black->at("components")["Image"]["enabled"].get<bool>());
  const json* panel = run.object("MenuCanvas/MenuPanel");
  ASSERT_NE(panel, nullptr);
  const float y = yOf(*panel);
  EXPECT_LE(y, 40.0f);
  // The panel may pass its rest at 40 by at most one frame's travel: 500 / 60 = 8.33, so y stays
  // above about 31.67.
  EXPECT_GT(y, 40.0f - 500.0f / 60.0f - 1e-3f);
  EXPECT_EQ(count(run, "musicMenu"), 1u);
}

}  // namespace
}  // namespace ms::test
