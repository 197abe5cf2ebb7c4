/*
 * Checks the level controller's rules from the start to the defeat screen: which stored values it
 * takes over, how the countdown, score clock and portal delay run, what pausing and restarting do,
 * and what a death records and reports. A test typically fills the preferences, builds the level,
 * lets Start run through runPendingStarts or a first frame, then sets fields and steps on. That
 * order matters, since Start replaces several fields with stored values. Tests that call a method
 * without a start work on the fields as set. Results are read from fields, labels, preferences,
 * the log and the local services' lists.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "level_fixture.h"
#include "run/prefs_keys.h"
#include "services/gpgs_ids.h"

namespace ms::test {
namespace {

using Ids = std::vector<std::string>;

class LevelInterfaceTest : public LevelFixture {};

// ---- start ----

TEST_F(LevelInterfaceTest, StartLoadsTheCountersAndPreparesTheRun) {
  prefs().setInt(keys::CountDeath, 7);
  prefs().setInt(keys::CountElements, 3);
  prefs().setInt(keys::KeysMoment, 4);
  prefs().setInt(keys::CountComplekts, 2);
  prefs().setInt(keys::ScoreAll, 900);
  prefs().setInt(keys::ScoreBest, 120);
  prefs().setInt(keys::Keys, 45);
  LevelInterface& li = buildLevel();
  li.score = 35;
  game().runPendingStarts();

  EXPECT_EQ(li._countDeath, 7);
  EXPECT_EQ(li.countElements, 3);
  EXPECT_EQ(li.keysMoment, 4);
  EXPECT_EQ(li._countComplekts, 2);
  EXPECT_EQ(li.scoreAll, 900);
  EXPECT_EQ(li.scoreBest, 120);
  EXPECT_EQ(li.keys, 45);
  EXPECT_EQ(li.score, 0) << "a fresh run starts from 0";
  // The delay is drawn at random between the controller's own limits, so just its range can be
  // checked.
  EXPECT_GE(li.randomTimeOpenPortalNewTime, 10);
  EXPECT_LE(li.randomTimeOpenPortalNewTime, 25);
  EXPECT_FALSE(li.defeatCanvas->activeSelf());
  EXPECT_EQ(li.hud.keysText->text, "45");
  EXPECT_EQ(li.hud.scoreText->text, "0");
  ASSERT_NE(game().find("musicMenu"), nullptr) << "removed at the end of the frame";
  frame();
  EXPECT_EQ(game().findAny("musicMenu"), nullptr);
}

struct StoredProgressCase {
  int stored;
  int expected;
};

class StoredProgressTest : public LevelFixture,
                           public ::testing::WithParamInterface<StoredProgressCase> {};

// A stored -5 becomes 0, while 1 is already kept as it is; the same rule holds for the three
// values.
TEST_P(StoredProgressTest, KeysBestAndTotalBelowOneReadAsZero) {
  const StoredProgressCase c = GetParam();
  prefs().setInt(keys::Keys, c.stored);
  prefs().setInt(keys::ScoreBest, c.stored);
  prefs().setInt(keys::ScoreAll, c.stored);
  LevelInterface& li = buildLevel();
  game().runPendingStarts();
  EXPECT_EQ(li.keys, c.expected);
  EXPECT_EQ(li.scoreBest, c.expected);
  EXPECT_EQ(li.scoreAll, c.expected);
  EXPECT_EQ(li.hud.keysText->text, std::to_string(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Values, StoredProgressTest,
                         ::testing::Values(StoredProgressCase{-5, 0}, StoredProgressCase{0, 0},
                                           StoredProgressCase{1, 1}, StoredProgressCase{450, 450}));

struct ResumeCase {
  int levelname;
  int storedScore;
  int expectedScore;
};

class ResumeTest : public LevelFixture, public ::testing::WithParamInterface<ResumeCase> {};

// There are three outcomes. With levelname 1, a stored score above 0 is taken over; with levelname
// 1 and a stored score of 0 or less, the field keeps the scene's 35; with levelname 0 or 2 the
// score becomes 0. A stored 250 therefore gives 250 for levelname 1 but 0 for levelname 2.
TEST_P(ResumeTest, TheScoreCarriesOverOnlyAfterTheBonusRun) {
  const ResumeCase c = GetParam();
  prefs().setInt(keys::levelname, c.levelname);
  prefs().setInt(keys::Score, c.storedScore);
  LevelInterface& li = buildLevel();
  li.score = 35;  // the scene's value
  game().runPendingStarts();
  EXPECT_EQ(li.score, c.expectedScore);
  EXPECT_EQ(li.hud.scoreText->text, std::to_string(c.expectedScore));
}

INSTANTIATE_TEST_SUITE_P(Values, ResumeTest,
                         ::testing::Values(ResumeCase{1, 0, 35}, ResumeCase{1, -4, 35},
                                           ResumeCase{1, 1, 1}, ResumeCase{1, 250, 250},
                                           ResumeCase{0, 250, 0}, ResumeCase{2, 250, 0}));

// ---- countdown ----

struct LabelCase {
  float left;
  const char* label;
};

class CountdownLabelTest : public LevelFixture, public ::testing::WithParamInterface<LabelCase> {};

TEST_P(CountdownLabelTest, RoundsHalvesToEven) {
  const LabelCase c = GetParam();
  LevelInterface& li = buildLevel();
  game().runPendingStarts();
  li._timerDeath = c.left;
  li.timerTime();  // no frame has run: the frame time is 0
  EXPECT_EQ(li.timerText->text, c.label);
}

INSTANTIATE_TEST_SUITE_P(Values, CountdownLabelTest,
                         ::testing::Values(LabelCase{9.6f, "0:10"}, LabelCase{9.4f, "0:09"},
                                           LabelCase{9.5f, "0:10"}, LabelCase{8.5f, "0:08"},
                                           LabelCase{10.5f, "0:10"}, LabelCase{7, "0:07"},
                                           LabelCase{42, "0:42"}, LabelCase{0.4f, "0:00"}));

TEST_F(LevelInterfaceTest, AValueAboveTheMaximumShowsOnceThenCountsFrom59) {
  LevelInterface& li = buildLevel();
  // The label is written before the value is cut, so 0:75 appears for one frame although the field
  // already holds 59 when that frame ends. Cutting first would show 0:59 at once.
  li._timerDeath = 75;
  frame();
  EXPECT_EQ(li.timerText->text, "0:75");
  EXPECT_EQ(li._timerDeath, 59);
  frame();
  EXPECT_EQ(li.timerText->text, "0:59");
  EXPECT_LT(li._timerDeath, 59);
}

TEST_F(LevelInterfaceTest, CompletingASetWith40SecondsLeftShows70ThenCountsFrom59) {
  LevelInterface& li = buildLevel();
  // The extra frame's worth is taken off first, so the label reads 0:40; then the completed set
  // adds 30 and the field holds 70. If the set were handled before the countdown, the label would
  // read 0:70 in this frame already.
  li._timerDeath = 40 + kDt;
  li.elem.fill(true);
  frame();
  EXPECT_EQ(li.timerText->text, "0:40");
  EXPECT_NEAR(li._timerDeath, 70, 1e-3);
  EXPECT_EQ(li.score, 100);
  EXPECT_EQ(li.hud.scoreText->text, "0") << "the set does not refresh the labels";
  EXPECT_EQ(li.elem, (std::array<bool, kElementCount>{}));
  EXPECT_EQ(li._countComplekts, 1);
  // The cleared flag has reached the icon too, so completing a set refreshes the icons though not
  // the score label.
  EXPECT_EQ(li.elementUI[2]->color, (Color{0.22f, 0.22f, 0.22f, 1}));
  EXPECT_TRUE(li.splashTimeUp->activeSelf());
  frame();
  // The 70 is shown and then cut to 59. The frame after that counts down to about 58.98, which
  // rounds to 0:59.
  EXPECT_EQ(li.timerText->text, "0:70");
  EXPECT_EQ(li._timerDeath, 59);
  frame();
  EXPECT_EQ(li.timerText->text, "0:59");
}

TEST_F(LevelInterfaceTest, TheSplashFadesOutAndStaysActive) {
  LevelInterface& li = buildLevel();
  li.elem.fill(true);
  frame();
  // The splash appears and loses its first step of alpha in the same frame. It fades by 1 per
  // second, so 31 frames leave 1 - 31/60, about 0.48.
  EXPECT_NEAR(splashLabel_->color.a, 1 - kDt, 1e-4);
  frames(30);
  EXPECT_NEAR(splashLabel_->color.a, 1 - 31 * kDt, 1e-4);
  // Seventy-one frames in all would take alpha to about -0.18; instead it is held at exactly 0 and
  // the fade flag drops.
  frames(40);
  EXPECT_FALSE(li._alphaSplashTime);
  EXPECT_EQ(splashLabel_->color, (Color{1, 1, 1, 0}));
  EXPECT_TRUE(li.splashTimeUp->activeSelf());
}

TEST_F(LevelInterfaceTest, ElementIconsFollowTheFlags) {
  LevelInterface& li = buildLevel();
  // Two lit icons with dim ones between and around them would expose an index that is off by one.
  li.elem[1] = li.elem[3] = true;
  li.elementsUI();
  const Color lit{1, 1, 1, 1};
  const Color dim{0.22f, 0.22f, 0.22f, 1};
  EXPECT_EQ(li.elementUI[0]->color, dim);
  EXPECT_EQ(li.elementUI[1]->color, lit);
  EXPECT_EQ(li.elementUI[2]->color, dim);
  EXPECT_EQ(li.elementUI[3]->color, lit);
  EXPECT_EQ(li.elementUI[4]->color, dim);
}

TEST_F(LevelInterfaceTest, TheScoreClockAddsAPointEverySecond) {
  LevelInterface& li = buildLevel();
  frames(59);
  EXPECT_EQ(li.score, 0);
  // Stops on the frame that adds the point, before the timer counts down again, so that it can be
  // compared with exactly 1 below. Up to two frames are allowed because the sum of sixtieths is
  // not exact.
  for (int i = 0; i < 2 && li.score == 0; ++i) frame();
  EXPECT_EQ(li.score, 1);
  EXPECT_EQ(li.hud.scoreText->text, "1");
  EXPECT_EQ(li.hud._timer, 1) << "set back to exactly 1, not increased by it";
}

// ---- portal delay ----

struct PortalCase {
  int levelname;
  bool timenToScene;
  bool opens;
};

class PortalDelayTest : public LevelFixture, public ::testing::WithParamInterface<PortalCase> {};

TEST_P(PortalDelayTest, OpensAfterTheDelayUnlessResumedOrAlreadyPlaced) {
  const PortalCase c = GetParam();
  prefs().setInt(keys::levelname, c.levelname);
  LevelInterface& li = buildLevel();
  // Equal limits make the random delay certain, and they must be set before the first frame
  // because Start draws it. About 0.033 s is left after one frame, and about -0.017 s after four.
  li.randomTimeOpenPortalMin = li.randomTimeOpenPortalMax = 0.05f;
  li.timenToScene = c.timenToScene;
  frame();
  EXPECT_FALSE(li.portalOpenTime);
  frames(3);
  EXPECT_EQ(li.portalOpenTime, c.opens);
  const float stopped = li.randomTimeOpenPortalNewTime;
  // The delay runs below 0 in each case, so levelname 1 or a false timenToScene holds back the
  // opening and not the count.
  EXPECT_LT(stopped, 0);
  frames(3);
  EXPECT_EQ(li.randomTimeOpenPortalNewTime, stopped) << "stops counting below 0";
}

INSTANTIATE_TEST_SUITE_P(Values, PortalDelayTest,
                         ::testing::Values(PortalCase{0, true, true}, PortalCase{1, true, false},
                                           PortalCase{0, false, false}));

// ---- pause and restart ----

TEST_F(LevelInterfaceTest, RWhilePausedDoesNothingEscapeThenRResumesThenRestarts) {
  // Starts at 1 so that the restart's reset to 0 can be seen, and so that an ignored R shows by
  // its staying 1.
  prefs().setInt(keys::levelname, 1);
  LevelInterface& li = buildLevel();
  frame();
  // Set after Start, so this is the run's own number of keys, which the restart has to store.
  li.keys = 7;

  frame(Key::Escape);
  EXPECT_EQ(game().time().scale(), 0);
  EXPECT_FALSE(li.pause);
  EXPECT_TRUE(li.hud.textPause->activeSelf());
  EXPECT_EQ(li.hud.bgBlack->position(), (Vec3{kCameraAt.x, kCameraAt.y, 0}));
  EXPECT_EQ(dimmerImage_->color, (Color{1, 1, 1, 0.2f}));
  // The flag is logged as it was before the switch: true on pausing, since true means running
  // here, and false on resuming.
  EXPECT_EQ(game().log().lines().back(), "true");

  // Paused: nothing counts, and R is ignored.
  const float left = li._timerDeath;
  const int score = li.score;
  // Two seconds, in which a running countdown would fall by 2 and the score would rise.
  frames(120);
  frame(Key::R);
  EXPECT_EQ(li._timerDeath, left);
  EXPECT_EQ(li.score, score);
  EXPECT_EQ(game().scenesLoaded().size(), 1u);
  EXPECT_EQ(prefs().getInt(keys::levelname), 1);
  EXPECT_FALSE(prefs().savedOnce());

  frame(Key::Escape);
  EXPECT_EQ(game().time().scale(), 1);
  EXPECT_TRUE(li.pause);
  EXPECT_FALSE(li.hud.textPause->activeSelf());
  EXPECT_EQ(li.hud.bgBlack->localPosition(), (Vec3{0, 2000, 0}));
  EXPECT_EQ(game().log().lines().back(), "false");

  // `li` must not be used after this frame: its object goes with the reload, so the last check
  // looks the controller up by name.
  frame(Key::R);
  // With levelname 0 the next start begins from score 0 instead of taking over the stored score.
  EXPECT_EQ(prefs().getInt(keys::levelname), 0);
  EXPECT_EQ(prefs().getInt(keys::Keys), 7);
  EXPECT_TRUE(prefs().savedOnce());
  EXPECT_EQ(game().scenesLoaded(), (std::vector<std::string>{"Level_1", "Level_1"}));
  EXPECT_EQ(game().findAny("LevelInterface"), nullptr) << "the scene was reloaded";
}

// The restart wins over the pause. If both were applied, the reloaded level would be entered with
// its time scale at 0.
TEST_F(LevelInterfaceTest, RAndEscapeInOneFrameRestartWithoutStoppingTheClock) {
  buildLevel();
  frame();
  game().input().beginFrame();
  game().input().keyDown(Key::R);
  game().input().keyDown(Key::Escape);
  game().frame(kDt);
  EXPECT_EQ(game().scenesLoaded().size(), 2u);
  EXPECT_EQ(game().time().scale(), 1);
}

TEST_F(LevelInterfaceTest, ComingBackFromTheBackgroundPausesARunningLevelOnly) {
  LevelInterface& li = buildLevel();
  frame();
  auto resumedFrame = [&] {
    game().input().beginFrame();
    game().input().markResumed();
    game().frame(kDt);
  };
  resumedFrame();
  EXPECT_EQ(game().time().scale(), 0);
  EXPECT_FALSE(li.pause);
  EXPECT_TRUE(li.hud.textPause->activeSelf());
  // Already paused: it stays paused (coming back is no toggle).
  resumedFrame();
  frame();
  EXPECT_EQ(game().time().scale(), 0);
  EXPECT_FALSE(li.pause);
  // One Escape is enough to resume, which shows that the second return from the background left no
  // further pause behind.
  frame(Key::Escape);
  EXPECT_EQ(game().time().scale(), 1);
  EXPECT_TRUE(li.pause);
}

// ---- death ----

TEST_F(LevelInterfaceTest, TheCountdownRunningOutKillsTheRunnerOnce) {
  LevelInterface& li = buildLevel();
  // Half a frame is left, so the first frame takes the countdown to -kDt/2, and Start and the
  // death fall in the same frame.
  li._timerDeath = kDt / 2;
  frame();

  EXPECT_TRUE(li._timeLostWinOn);
  EXPECT_EQ(li._timenX, kRunnerAt.x);
  EXPECT_EQ(li._timenY, kRunnerAt.y);
  EXPECT_EQ(prefs().getInt(keys::CountDeath), 1);
  EXPECT_TRUE(prefs().savedOnce());
  EXPECT_EQ(reported(), Ids{GPGSIds::achievement_the_first_death});
  EXPECT_EQ(audio_->played, std::vector<std::string>{"over"});
  ASSERT_TRUE(li._deathP);
  EXPECT_EQ(li._deathP->name(), "DeathParticle");
  EXPECT_EQ(li._deathP->position(), kRunnerAt);
  // The carriers stay in the scene; what changes is their speed, from the fixture's 5 to 0.
  for (const char* carrier : {"SpawnEnemy", "SpawnEnemy_2", "SpawnEnemyBig"}) {
    EXPECT_EQ(game().find(carrier)->get<MoveX>()->moveSpeed, 0) << carrier;
  }
  // Removal takes effect at the end of the frame in which the runner dies, so these are gone once
  // frame() has returned.
  for (const char* gone :
       {"timen", "NewLineAll", "NewLineBackground", "EndLineTiles", "EndLineBackground"}) {
    EXPECT_EQ(game().findAny(gone), nullptr) << gone;
  }

  // The countdown stays below 0 and calls lostWin every frame; nothing happens again.
  frames(60);
  EXPECT_EQ(audio_->played.size(), 1u);
  EXPECT_EQ(prefs().getInt(keys::CountDeath), 1);
  EXPECT_EQ(reported(), Ids{GPGSIds::achievement_the_first_death});
  EXPECT_EQ(game().findAny("SoundOver(Clone)"), nullptr) << "the sound clone goes after 0.5 s";
  // The death effect goes by the template's plain name and outlasts the sound. No second copy with
  // the "(Clone)" suffix is left in the scene.
  EXPECT_NE(game().findAny("DeathParticle"), nullptr);
  EXPECT_EQ(game().findAny("DeathParticle(Clone)"), nullptr);
}

TEST_F(LevelInterfaceTest, ASecondDeathInTheSameFrameIsIgnored) {
  LevelInterface& li = buildLevel();
  game().runPendingStarts();
  // No frame passes between the two calls, so a missing runner cannot be what stops the second
  // one; the controller's own state has to.
  li.lostWin();
  li.lostWin();  // the runner is still found by name until the end of the frame
  EXPECT_EQ(li._countDeath, 1);
  EXPECT_EQ(audio_->played.size(), 1u);
}

TEST_F(LevelInterfaceTest, NoRunnerNoDeath) {
  // The second argument leaves out "timen". lostWin then stops before it counts, plays a sound or
  // saves.
  LevelInterface& li = buildLevel(true, false);
  game().runPendingStarts();
  li.lostWin();
  EXPECT_FALSE(li._timeLostWinOn);
  EXPECT_EQ(li._countDeath, 0);
  EXPECT_TRUE(audio_->played.empty());
  EXPECT_FALSE(prefs().savedOnce());
}

// storedBefore is what Start loads, storedAfter is the value after one death, and reports is the
// exact list that death sends.
struct DeathCountCase {
  int storedBefore;
  int storedAfter;
  Ids reports;
};

class DeathCountTest : public LevelFixture, public ::testing::WithParamInterface<DeathCountCase> {};

// The report depends on the count before it is raised: 0 becomes 1 and reports the first death, 99
// becomes 100 and reports nothing, and 100 stays 100 and reports the master.
TEST_P(DeathCountTest, CountsUpTo100ThenReportsTheMaster) {
  const DeathCountCase& c = GetParam();
  prefs().setInt(keys::CountDeath, c.storedBefore);
  prefs().setInt(keys::CountElements, 0);
  LevelInterface& li = buildLevel();
  game().runPendingStarts();
  // Set after Start, which loads these counters from the preferences. Twelve elements would be
  // enough for the watchmaker achievement, yet it is not in the expected lists: a death stores the
  // counters without running achievements().
  li.countElements = 12;
  li.keysMoment = 30;
  li._countComplekts = 2;
  li.lostWin();
  EXPECT_EQ(prefs().getInt(keys::CountDeath), c.storedAfter);
  EXPECT_EQ(reported(), c.reports);
  EXPECT_EQ(prefs().getInt(keys::CountElements), 12);
  EXPECT_EQ(prefs().getInt(keys::KeysMoment), 30);
  EXPECT_EQ(prefs().getInt(keys::CountComplekts), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Values, DeathCountTest,
    ::testing::Values(DeathCountCase{0, 1, {GPGSIds::achievement_the_first_death}},
                      DeathCountCase{1, 2, {}}, DeathCountCase{99, 100, {}},  // the 100th death
                      DeathCountCase{100, 100, {GPGSIds::achievement_master_of_death}}));

TEST_F(LevelInterfaceTest, TheCountStopsAt100AndOnlyLaterDeathsReportTheMaster) {
  prefs().setInt(keys::CountDeath, 99);
  // The first round raises 99 to 100 and reports nothing; the next two find 100 and report the
  // master each time. The services' list survives the reloads, so `masters` is a running total: 0,
  // 1, 2.
  for (int death = 100; death <= 102; ++death) {
    LevelInterface& li = buildLevel();
    game().runPendingStarts();
    li.lostWin();
    frame();
    const std::vector<std::string> ids = reported();
    const long masters =
        std::count(ids.begin(), ids.end(), std::string(GPGSIds::achievement_master_of_death));
    EXPECT_EQ(masters, death - 100) << "death " << death;
    EXPECT_EQ(prefs().getInt(keys::CountDeath), 100);
    // buildLevel adds to whatever scene is loaded, so the next round needs an empty one. `li` is
    // bound anew in each round because the old controller goes with the reload.
    ASSERT_EQ(game().loadSceneNow("Level_1"), "");
  }
}

// Differs from the bonus run, where Escape during the dying delay does pause. Here time keeps
// running towards the defeat screen.
TEST_F(LevelInterfaceTest, EscapeWhileDyingDoesNothing) {
  LevelInterface& li = buildLevel();
  frame();
  li.lostWin();
  // Taken after lostWin, so a line logged by the death itself would not be counted against the
  // Escape.
  const std::size_t logged = game().log().lines().size();
  frame(Key::Escape);
  EXPECT_EQ(game().time().scale(), 1);
  EXPECT_TRUE(li.pause);
  EXPECT_FALSE(li.hud.textPause->activeSelf());
  EXPECT_EQ(game().log().lines().size(), logged);
}

struct DefeatCase {
  int score;
  int storedBest;
  int expectedBest;
};

class DefeatScreenTest : public LevelFixture, public ::testing::WithParamInterface<DefeatCase> {};

TEST_P(DefeatScreenTest, ShowsTheScores03SecondsAfterDeath) {
  const DefeatCase c = GetParam();
  prefs().setInt(keys::ScoreBest, c.storedBest);
  prefs().setInt(keys::ScoreAll, 100);
  LevelInterface& li = buildLevel();
  game().runPendingStarts();
  li.score = c.score;
  li.keys = 9;
  li.lostWin();
  // Seventeen frames make 0.283 s and nineteen make 0.317 s, on either side of the 0.3 s delay.
  // Eighteen would lie right on it, where rounding decides.
  frames(17);
  EXPECT_FALSE(li._death);
  EXPECT_FALSE(li.defeatCanvas->activeSelf());
  EXPECT_TRUE(game().localServices()->reportedScores().empty());
  frames(2);

  EXPECT_TRUE(li._death);
  EXPECT_FALSE(li.uICanvas->activeSelf());
  EXPECT_TRUE(li.defeatCanvas->activeSelf());
  EXPECT_EQ(li.hud.bgBlack->position(), (Vec3{kCameraAt.x, kCameraAt.y, 0}));
  // The same dimmer as for a pause, but with alpha 0.86 instead of 0.2.
  EXPECT_EQ(dimmerImage_->color, (Color{1, 1, 1, 0.86f}));
  // The run's score goes on top of the stored total of 100, so a run of 42 gives 142.
  EXPECT_EQ(li.scoreAll, 100 + c.score);
  EXPECT_EQ(li.textScoreAll->text, std::to_string(100 + c.score));
  // A higher score replaces the best and an equal or lower one leaves it: with 30 stored, 42 gives
  // 42, while 20 and 30 give 30.
  EXPECT_EQ(li.scoreBest, c.expectedBest);
  EXPECT_EQ(li.textScoreBest->text, std::to_string(c.expectedBest));
  EXPECT_EQ(li.textScore->text, std::to_string(c.score));
  EXPECT_EQ(prefs().getInt(keys::Score), c.score);
  EXPECT_EQ(prefs().getInt(keys::ScoreBest), c.expectedBest);
  EXPECT_EQ(prefs().getInt(keys::ScoreAll), 100 + c.score);
  EXPECT_EQ(prefs().getInt(keys::Keys), 9);

  // Two more seconds with the screen up. A step repeated on each frame would send the score again
  // and keep adding it to the total.
  frames(120);
  EXPECT_EQ(game().localServices()->reportedScores(), std::vector<std::int64_t>{c.score})
      << "the run's score, once";
  EXPECT_EQ(li.scoreAll, 100 + c.score);
}

INSTANTIATE_TEST_SUITE_P(Values, DefeatScreenTest,
                         ::testing::Values(DefeatCase{42, 30, 42}, DefeatCase{20, 30, 30},
                                           DefeatCase{30, 30, 30}));

// ---- achievements ----

struct AchievementCase {
  int countElements;
  int keysMoment;
  int complekts;
  Ids expected;
};

class AchievementTest : public LevelFixture,
                        public ::testing::WithParamInterface<AchievementCase> {};

// achievements() runs without a start, so the counters are the case's own and are not replaced by
// stored ones. The order of the reports counts too: watchmaker, collector, key moment, keeper.
TEST_P(AchievementTest, ReportsEveryThresholdReachedInOrder) {
  const AchievementCase& c = GetParam();
  LevelInterface& li = buildLevel();
  li.countElements = c.countElements;
  li.keysMoment = c.keysMoment;
  li._countComplekts = c.complekts;
  li.achievements();
  EXPECT_EQ(reported(), c.expected);
}

const char* const kWatchmaker = GPGSIds::achievement_watchmaker;
const char* const kCollector = GPGSIds::achievement_collector;
const char* const kKeyMoment = GPGSIds::achievement_key_moment;
const char* const kKeeper = GPGSIds::achievement_the_keeper_of_time;

// Cases sit on both sides of each limit: the watchmaker comes from 10 elements, the key moment
// from 1000 and the keeper from 100 sets. The collector is expected at 100, 101 and 102 elements
// but not at 103, where the watchmaker is still reported. The last case reaches the four together
// and so fixes their order.
INSTANTIATE_TEST_SUITE_P(
    Values, AchievementTest,
    ::testing::Values(AchievementCase{9, 0, 0, {}}, AchievementCase{10, 0, 0, {kWatchmaker}},
                      AchievementCase{99, 0, 0, {kWatchmaker}},
                      AchievementCase{100, 0, 0, {kWatchmaker, kCollector}},
                      AchievementCase{101, 0, 0, {kWatchmaker, kCollector}},
                      AchievementCase{102, 0, 0, {kWatchmaker, kCollector}},
                      AchievementCase{103, 0, 0, {kWatchmaker}}, AchievementCase{0, 999, 0, {}},
                      AchievementCase{0, 1000, 0, {kKeyMoment}}, AchievementCase{0, 0, 99, {}},
                      AchievementCase{0, 0, 100, {kKeeper}},
                      AchievementCase{
                          100, 1000, 100, {kWatchmaker, kCollector, kKeyMoment, kKeeper}}));

TEST_F(LevelInterfaceTest, ACompletedSetChecksTheAchievements) {
  LevelInterface& li = buildLevel();
  game().runPendingStarts();
  // Set after Start, which loads it. The completed set raises it to 100 before the achievements
  // are checked; checked first, 99 would report nothing.
  li._countComplekts = 99;
  li.elem.fill(true);
  frame();
  EXPECT_EQ(reported(), Ids{kKeeper});
}

TEST_F(LevelInterfaceTest, WithoutABridgeReportsAreLoggedAndDropped) {
  // Leaves out the PlayServicesManager object, so the report reaches no list and leaves a log line
  // that names the dropped id.
  LevelInterface& li = buildLevel(false);
  game().runPendingStarts();
  li.countElements = 10;
  li.achievements();
  EXPECT_TRUE(reported().empty());
  EXPECT_EQ(game().log().lines().back(),
            std::string("services: no bridge; dropped ") + GPGSIds::achievement_watchmaker);
}

// ---- missing objects ----

TEST_F(LevelInterfaceTest, ABareControllerRunsEveryStepWithoutItsObjects) {
  // The runner is needed even here: without it lostWin would stop early, and neither the death
  // sequence nor the defeat screen would be reached. Labels, canvases, camera and templates stay
  // unset.
  game().createObject("timen");
  LevelInterface& li = objectWith<LevelInterface>("LevelInterface");
  li.pause = true;
  li._timerDeath = 1;
  frame();
  li.elem.fill(true);
  frame(Key::Escape);
  frame(Key::Escape);
  li.uiUpdate();
  li.elementsUI();
  li.saveDatas();
  // The completed set added time to the countdown, so it is set again. Half a second takes about
  // 30 frames and the defeat delay about 18 more, so 60 frames cover both.
  li._timerDeath = 0.5f;
  frames(60);  // the countdown runs out, the death sequence and the defeat screen follow
  EXPECT_TRUE(li._timeLostWinOn);
  EXPECT_TRUE(li._death);
  // With no template assigned there is no effect to create, and the death still runs to its end.
  EXPECT_FALSE(li._deathP);
}

}  // namespace
}  // namespace ms::test
