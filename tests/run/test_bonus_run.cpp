/*
 * Runs the bonus scene's controller through the start from stored score and keys, the score clock,
 * death, pause and the exit back to the level. Preferences carry the state across: Score and Keys
 * go in before the controller starts, and on the return they are read back together with
 * levelname, which is then 1. Tests that set score and keys by hand first run one frame, because
 * Start loads both and would overwrite them. Where the delay before the return matters, time is
 * stepped in eighths of a second.
 */
#include <gtest/gtest.h>

#include <string>

#include "bonus_fixture.h"
#include "run/prefs_keys.h"

namespace ms::test {
namespace {

class BonusRunTest : public BonusFixture {
 protected:
  /// The bonus scene's controller with its labels, dimmer, camera, templates and two runner
  /// objects; nothing has started yet.
  LevelBonusInterface& buildBonus() {
    Game& g = game();
    g.createObject("timen")->setPosition(kRunnerAt);
    // A death has to remove both runner objects, though only "timen" decides whether a death
    // happens.
    g.createObject("timen_2")->setPosition({1, 1, 0});
    GameObject* camera = g.createObject("Main Camera");
    camera->setPosition(kCameraAt);
    GameObject* hud = g.createObject("HUD");
    GameObject* dimmer = g.createObject("BgBlack");
    dimmer->setLocalPosition({0, 2000, 0});
    dimmerImage_ = &objectWith<Image>("Image", dimmer);
    GameObject* pauseLabel = g.createObject("TextPause");
    pauseLabel->setActive(false);

    // `pause` keeps its default, false, which means running here: the reverse of LevelInterface.
    LevelBonusInterface& b = objectWith<LevelBonusInterface>("LevelInterface");
    b.soundManager = TemplateRef(soundTemplate_.get());
    b.audioOver = ClipName{"over"};
    b.deathParticle = TemplateRef(deathTemplate_.get());
    b.hud.textPause = pauseLabel;
    b.hud.bgBlack = dimmer;
    b.hud.camera = camera;
    b.hud.scoreText = &objectWith<TextLabel>("Score", hud);
    b.hud.keysText = &objectWith<TextLabel>("Keys", hud);
    return b;
  }

  // The name tells which scene is current and the count tells that a second load took place; the
  // return needs both.
  bool levelRequested() const { return game_->sceneName() == kReturnScene && loadedTwice(); }
  bool loadedTwice() const { return game_->scenesLoaded().size() >= 2; }

  void coarseFrame(std::optional<Key> press = std::nullopt) {
    game().input().beginFrame();
    if (press) game().input().keyDown(*press);
    // An eighth is exact in binary, so 0.125, 0.25 and 0.375 carry no rounding and the 0.3 s delay
    // runs out on the third frame.
    game().frame(0.125f);
    if (press) game().input().keyUp(*press);
  }
};

// ---- start and score clock ----

struct CarriedCase {
  const char* name;
  int score;
  int keys;
};

class CarriedInTest : public BonusRunTest, public ::testing::WithParamInterface<CarriedCase> {};

// Negative values come through unchanged, unlike the level's keys and totals, where anything below
// 1 reads as 0. A stored score of -5 shows as "-5" and becomes -4 after one second.
TEST_P(CarriedInTest, StartsFromTheStoredScoreAndKeysAsStored) {
  const CarriedCase c = GetParam();
  prefs().setInt(keys::Score, c.score);
  prefs().setInt(keys::Keys, c.keys);
  LevelBonusInterface& b = buildBonus();
  // Runs Start without stepping time, so the labels are checked before the score clock has moved.
  game().runPendingStarts();
  EXPECT_EQ(b.score, c.score);
  EXPECT_EQ(b.keys, c.keys);
  EXPECT_EQ(b.hud.scoreText->text, std::to_string(c.score)) << "shown at once";
  EXPECT_EQ(b.hud.keysText->text, std::to_string(c.keys));
  // Sixty sums of a rounded 1/60 may end just under or just over one second, so the score is
  // checked after 59 and after 61 frames, not at 60.
  frames(59);
  EXPECT_EQ(b.score, c.score);
  frames(2);
  EXPECT_EQ(b.score, c.score + 1);
  EXPECT_EQ(b.hud.scoreText->text, std::to_string(c.score + 1)) << "one second later";
}

// The lambda uses each case's name as the test's name, so names must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Values, CarriedInTest,
                         ::testing::Values(CarriedCase{"Carried", 250, 12},
                                           CarriedCase{"Nothing", 0, 0},
                                           CarriedCase{"NegativeKeptAsIs", -5, -3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BonusRunTest, AStoppedClockLeftByThePortalsFrameRunsAgain) {
  // A pause pressed in the frame that loaded the bonus level carries the time scale 0 here,
  // while the scene starts running (pause false).
  game().setTimeScale(0);
  // If the scale stayed 0, the score clock and the return delay would stand still, as they do
  // during a pause.
  buildBonus();
  frame();
  EXPECT_EQ(game().time().scale(), 1);
}

// ---- death and the way back ----

TEST_F(BonusRunTest, DeathStoresTheRunAndReturnsToTheLevelAfterThreeTenthsOfASecond) {
  LevelBonusInterface& b = buildBonus();
  frame();
  b.score = 300;
  b.keys = 9;
  b.lostWin();
  b.lostWin();  // the runner's second collider in the same step: still one death

  EXPECT_EQ(prefs().getInt(keys::Score), 300);
  EXPECT_EQ(prefs().getInt(keys::Keys), 9);
  EXPECT_EQ(prefs().getInt(keys::levelname), 0) << "only when the return comes";
  EXPECT_EQ(audio_->played, std::vector<std::string>{"over"});
  ASSERT_TRUE(b._deathP);
  EXPECT_EQ(b._deathP->name(), "DeathParticle");
  EXPECT_EQ(b._deathP->position(), (Vec3{kRunnerAt.x, kRunnerAt.y, 0}));
  EXPECT_EQ(countNamed("DeathParticle"), 1);
  EXPECT_TRUE(b._timeLostWinOn);

  // The delay reaches 0.125 s here, 0.25 s on the next frame and 0.375 s on the third, which
  // passes 0.3 s. Less than half a second has run since the start by then, so no point is due and
  // the score stays 300.
  coarseFrame();
  EXPECT_EQ(game().findAny("timen"), nullptr);
  EXPECT_EQ(game().findAny("timen_2"), nullptr);
  EXPECT_EQ(b.score, 300) << "the clock runs on while dying";
  coarseFrame();
  EXPECT_FALSE(loadedTwice());
  EXPECT_EQ(b.score, 300);
  EXPECT_EQ(prefs().getInt(keys::Score), 300) << "stored at the moment of death";
  coarseFrame();
  EXPECT_TRUE(levelRequested());
  EXPECT_EQ(prefs().getInt(keys::levelname), 1);
  // The values are set but not saved on this way back, unlike a death or a restart in the level,
  // where savedOnce becomes true.
  EXPECT_FALSE(prefs().savedOnce());
}

TEST_F(BonusRunTest, WithoutARunnerDeathDoesNothing) {
  LevelBonusInterface& b = buildBonus();
  frame();
  // "timen_2" stays, which shows that a death depends on "timen" alone. The frame that follows
  // completes the removal before lostWin looks for the runner.
  game().destroy(game().find("timen"));
  frame();
  b.lostWin();
  EXPECT_FALSE(b._timeLostWinOn);
  EXPECT_TRUE(audio_->played.empty());
  EXPECT_FALSE(b._deathP);
  EXPECT_EQ(prefs().getInt(keys::Score), 0);
}

// ---- pause ----

TEST_F(BonusRunTest, EscapePausesAndResumes) {
  LevelBonusInterface& b = buildBonus();
  frame();
  frame(Key::Escape);
  EXPECT_EQ(game().time().scale(), 0);
  EXPECT_TRUE(b.pause) << "true while paused";
  EXPECT_TRUE(b.hud.textPause->activeSelf()) << "the pause label shows, as in the levels";
  EXPECT_EQ(b.hud.bgBlack->position(), (Vec3{kCameraAt.x, kCameraAt.y, 0}));
  EXPECT_EQ(dimmerImage_->color, (Color{1, 1, 1, 0.2f}));
  // The log gets the flag as it was before the switch: false on pausing, true on resuming.
  EXPECT_EQ(game().log().lines().back(), "false");

  const int score = b.score;
  // Two seconds of frames, in which a running clock would add points.
  frames(120);
  EXPECT_EQ(b.score, score) << "the clock stands still";

  frame(Key::Escape);
  EXPECT_EQ(game().time().scale(), 1);
  EXPECT_FALSE(b.pause);
  EXPECT_FALSE(b.hud.textPause->activeSelf());
  EXPECT_EQ(b.hud.bgBlack->localPosition(), (Vec3{0, 2000, 0}));
  EXPECT_EQ(game().log().lines().back(), "true");
}

TEST_F(BonusRunTest, ComingBackFromTheBackgroundPausesARunningBonusOnly) {
  LevelBonusInterface& b = buildBonus();
  frame();
  auto resumedFrame = [&] {
    game().input().beginFrame();
    game().input().markResumed();
    game().frame(kDt);
  };
  resumedFrame();
  EXPECT_EQ(game().time().scale(), 0);
  EXPECT_TRUE(b.pause) << "true while paused";
  resumedFrame();  // already paused: it stays paused
  EXPECT_EQ(game().time().scale(), 0);
  EXPECT_TRUE(b.pause);
}

TEST_F(BonusRunTest, APauseWhileDyingHoldsTheReturnBack) {
  LevelBonusInterface& b = buildBonus();
  frame();
  b.lostWin();
  coarseFrame(Key::Escape);  // 1/8 s of the 0.3 s counted, then paused
  ASSERT_TRUE(b.pause);
  // Five seconds of frames, far more than the 0.175 s the delay still needs.
  for (int i = 0; i < 40; ++i) coarseFrame();
  EXPECT_FALSE(loadedTwice());
  coarseFrame(Key::Escape);  // resumes; this frame's time was still paused
  // Brings the counted time to 0.25 s; the next frame makes it 0.375 s and the return comes.
  coarseFrame();
  EXPECT_FALSE(loadedTwice());
  coarseFrame();
  EXPECT_TRUE(levelRequested());
}

TEST_F(BonusRunTest, EscapeInTheFrameOfTheReturnDoesNotStopTheLevelsClock) {
  LevelBonusInterface& b = buildBonus();
  frame();
  b.lostWin();
  coarseFrame();
  coarseFrame();
  coarseFrame(Key::Escape);  // the return is asked for in this frame
  EXPECT_TRUE(levelRequested());
  // If the pause were applied as well, the level would be entered with its time scale at 0.
  EXPECT_EQ(game().time().scale(), 1);
}

// ---- the exit ----

struct ExitCase {
  const char* name;
  const char* tag;
};

class PortalOutTest : public BonusRunTest, public ::testing::WithParamInterface<ExitCase> {};

// The run ends on leaving the trigger, not on entering it, and the collider's tag makes no
// difference.
TEST_P(PortalOutTest, AnyColliderLeavingTheExitEndsTheRun) {
  LevelBonusInterface& b = buildBonus();
  GameObject* exit = game().createObject("PortalOut");
  exit->setPosition({3, 0, 0});
  makeTrigger(*exit, {1, 3});
  exit->add<PortalOut>();
  frame();
  b.score = 410;
  b.keys = 33;
  glider("Mover", GetParam().tag, {1.5f, 0, 0});
  frames(6);  // inside the exit, not yet out
  EXPECT_FALSE(loadedTwice());
  // Waits for the load, giving up after 30 frames. At most 37 frames pass in the whole test, fewer
  // than the 59 that still yield no point, so the score is stored as 410.
  for (int i = 0; i < 30 && !loadedTwice(); ++i) frame();
  EXPECT_TRUE(levelRequested());
  EXPECT_EQ(prefs().getInt(keys::Score), 410);
  EXPECT_EQ(prefs().getInt(keys::Keys), 33);
  EXPECT_EQ(prefs().getInt(keys::levelname), 1);
}

INSTANTIATE_TEST_SUITE_P(Colliders, PortalOutTest,
                         ::testing::Values(ExitCase{"Runner", "Player"},
                                           ExitCase{"Anything", "Untagged"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ms::test
