// RunSounds: a sound for each jump, key, element and completed set of a run, read from what the
// rules change, through the level's one-shot template.

#include "audio_fixture.h"
#include "run/bonus_run.h"
#include "run/level_interface.h"
#include "sound_players/run_sounds.h"

namespace ms::test {
namespace {

class RunSoundsTest : public AudioFixture {
 protected:
  void SetUp() override {
    open(R"({"objects": [
      {"name": "LevelInterface", "components": [{"type": "LevelInterface", "pause": true,
        "_timerDeath": 59}]},
      {"name": "timen", "components": [{"type": "Rigidbody2D", "gravityScale": 0}]},
      {"name": "Sounds", "components": [{"type": "RunSounds",
        "soundManager": {"template": "SoundPlayer"}, "jumpClip": "blip", "keyClip": "long",
        "elementClip": "song_a", "setClip": "song_b", "jumpSpeed": 5}]}]})");
    game().prefs().setInt("KeysMoment", 57);  // the controller loads it: no sound for that
    game().prefs().setInt("CountElements", 9);
  }
  LevelInterface& level() { return *game().find("LevelInterface")->get<LevelInterface>(); }
  Rigidbody2D& runner() { return *game().find("timen")->get<Rigidbody2D>(); }
  /// The clips started since the last call.
  std::vector<std::string> played() {
    std::vector<std::string> out;
    for (; !audio_->clip(seen_).empty(); ++seen_) out.push_back(audio_->clip(seen_));
    return out;
  }
  int seen_ = 0;
};

TEST_F(RunSoundsTest, EachEventOfTheRunPlaysItsSoundOnce) {
  using Clips = std::vector<std::string>;
  struct Step {
    const char* what;
    int keys, elements, sets;  // added to the controller's counters before the frame
    float riseSpeed;           // the runner's vertical speed for the frame
    Clips expected;
  };
  const Step steps[] = {
      {"counters loaded from the store", 0, 0, 0, 0, {}},
      {"a key", 1, 0, 0, 0, {"long"}},
      {"an element", 0, 1, 0, 0, {"song_a"}},
      {"the fifth element completes a set: one fanfare", 0, 1, 1, 0, {"song_b"}},
      {"a jump", 0, 0, 0, 12, {"blip"}},
      {"still rising", 0, 0, 0, 11, {}},
      {"falling", 0, 0, 0, -15, {}},
      {"landing is no jump", 0, 0, 0, 0, {}},
      {"a jump pad in the air", 0, 0, 0, 27, {"blip"}},
      {"a key while still rising", 1, 0, 0, 27, {"long"}},
      {"nothing", 0, 0, 0, 0, {}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    if (std::string(s.what) != "counters loaded from the store") {
      level().keysMoment += s.keys;
      level().countElements += s.elements;
      level()._countComplekts += s.sets;
    }
    runner().setVelocity({0, s.riseSpeed});
    run(1);
    Clips clips = played();
    EXPECT_EQ(clips, s.expected);
  }
  // A key and a jump in one frame play both sounds, and never twice.
  level().keysMoment += 1;
  runner().setVelocity({0, 0});
  run(1);
  played();
  level().keysMoment += 1;
  runner().setVelocity({0, 12});
  run(2);
  Clips both = played();
  std::sort(both.begin(), both.end());
  EXPECT_EQ(both, (Clips{"blip", "long"}));
}

TEST_F(RunSoundsTest, AfterTheRunnersDeathNoJumpIsHeard) {
  run(1);
  game().destroy(game().find("timen"));
  run(3);
  EXPECT_TRUE(played().empty());
}

TEST_F(AudioFixture, TheBonusRunsKeysPlayTheKeySound) {
  open(R"({"objects": [
    {"name": "LevelInterface", "components": [{"type": "LevelBonusInterface"}]},
    {"name": "Sounds", "components": [{"type": "RunSounds",
      "soundManager": {"template": "SoundPlayer"}, "keyClip": "long"}]}]})");
  game().prefs().setInt("Keys", 40);  // carried in from the level: no sound for those
  run(1);
  EXPECT_TRUE(audio_->clip(0).empty());
  game().find("LevelInterface")->get<LevelBonusInterface>()->keys += 1;
  run(1);
  EXPECT_EQ(audio_->clip(0), "long");
  EXPECT_TRUE(audio_->clip(1).empty());
}

}  // namespace
}  // namespace ms::test
