/*
 * Follows a portal from its placing in the level to the load of the bonus scene. A spawn point
 * that starts after the level's delay places the portal; the runner's contact with it shows a
 * window, stores score and keys, and begins a 0.4 s wait that ends in the scene load. The tests
 * run ordinary frames up to the entry and mostly 1/8 s frames after it, where only the wait
 * matters. The wait counts scaled time, so a pause holds it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "bonus_fixture.h"
#include "run/prefs_keys.h"
#include "services/gpgs_ids.h"

namespace ms::test {
namespace {

class PortalTest : public BonusFixture {
 protected:
  /// The level with the portal and window templates and a delay of 0.05 s; started.
  LevelInterface& startLevel() {
    LevelInterface& li = buildLevel(true, false);
    li.openPortal = TemplateRef(portalTemplate_.get());
    li.portalWindow = TemplateRef(windowTemplate_.get());
    // Equal bounds take the chance out of the delay; 0.05 s is three frames of 1/60 s.
    li.randomTimeOpenPortalMin = li.randomTimeOpenPortalMax = 0.05f;
    frame();
    return li;
  }

  PortalThis& spawnPoint(const std::string& name, Vec3 at) {
    GameObject* o = game().createObject(name);
    o->setPosition(at);
    return o->add<PortalThis>();
  }

  /// A portal placed at x = 3 and the runner 3 u before it, running into it.
  GameObject& portalAndRunner() {
    GameObject* portal = game().instantiate(portalTemplate_.get());
    portal->setPosition({3, 0, 0});
    return glider("timen", "Player", {0, 0, 0});
  }

  /// Frames until the first window shows (at most a second); false when none did.
  bool runUntilWindow() {
    for (int i = 0; i < 60; ++i) {
      frame();
      if (countNamed("PortalWindow(Clone)") > 0) return true;
    }
    return false;
  }

  bool bonusRequested() {
    const auto& loaded = game().scenesLoaded();
    return std::find(loaded.begin(), loaded.end(), kBonusScene) != loaded.end();
  }

  // 1/8 s is an exact binary fraction, so adding up such frames brings in no rounding of its own.
  void coarseFrame() {
    game().input().beginFrame();
    game().frame(0.125f);
  }
};

TEST_F(PortalTest, TheFirstSpawnPointCreatedAfterTheDelayPlacesThePortalOnce) {
  LevelInterface& li = startLevel();
  PortalThis& early = spawnPoint("Early", {5, 1, 0});
  frame();
  ASSERT_FALSE(li.portalOpenTime) << "the premise: created before the delay ran out";
  frames(4);
  ASSERT_TRUE(li.portalOpenTime);
  EXPECT_FALSE(early._portalOpen) << "a spawn point decides once, when it starts";

  // Both start in the next frame and the first takes the portal. The later one still finds the
  // delay over, but timenToScene is false by then, and it places nothing.
  PortalThis& first = spawnPoint("First", {20, -1, 2});
  PortalThis& later = spawnPoint("Later", {40, -1, 0});
  frame();
  ASSERT_TRUE(first._portalOpen);
  EXPECT_EQ(first._portalOpen->position(), (Vec3{20, -1, 2}));
  EXPECT_NE(first._portalOpen->get<PortalIn>(), nullptr);
  EXPECT_EQ(first._portalThis.get(), portalTemplate_.get());
  EXPECT_FALSE(li.timenToScene);
  EXPECT_TRUE(later._portOpenTime);
  EXPECT_FALSE(later._timeToScene);
  EXPECT_FALSE(later._portalOpen);
  EXPECT_EQ(countNamed("Portal(Clone)"), 1);
}

TEST_F(PortalTest, EnteringCarriesTheRunAndLoadsTheBonusLevelFourTenthsOfASecondLater) {
  LevelInterface& li = startLevel();
  li.score = 120;
  li.keys = 7;
  portalAndRunner();
  ASSERT_TRUE(runUntilWindow());

  EXPECT_EQ(prefs().getInt(keys::Score), 120);
  EXPECT_EQ(prefs().getInt(keys::Keys), 7);
  EXPECT_FALSE(prefs().savedOnce()) << "no save";
  const auto& unlocked = reported();
  EXPECT_NE(std::find(unlocked.begin(), unlocked.end(), GPGSIds::achievement_portal),
            unlocked.end());
  EXPECT_EQ(countNamed("PortalWindow(Clone)"), 1)
      << "one window per entry, though the runner brings two colliders";
  GameObject* window = game().find("PortalWindow(Clone)");
  ASSERT_TRUE(window);
  EXPECT_EQ(window->position(), kWindowAt) << "at the template's own placement";

  // 1/60 s has counted in the frame of the entry; three frames of 1/8 s make 0.39 s.
  for (int i = 0; i < 3; ++i) coarseFrame();
  EXPECT_FALSE(bonusRequested());
  coarseFrame();
  EXPECT_TRUE(bonusRequested());
  EXPECT_EQ(game().sceneName(), kBonusScene);
}

TEST_F(PortalTest, ASecondEntryShowsASecondWindowAndStoresAgainWithoutDelayingTheLoad) {
  LevelInterface& li = startLevel();
  li.score = 120;
  GameObject& runner = portalAndRunner();
  ASSERT_TRUE(runUntilWindow());
  frames(6);  // through and out of the portal's far side
  ASSERT_EQ(countNamed("PortalWindow(Clone)"), 1);

  // A changed score tells the second store from the first.
  li.score = 150;
  runner.setPosition({2, 0, 0});  // back in front of it: out, then in again
  frames(4);
  EXPECT_EQ(countNamed("PortalWindow(Clone)"), 2);
  EXPECT_EQ(prefs().getInt(keys::Score), 150);

  // 11 frames of 1/60 s have passed since the first entry; 0.4 s is 24 of them.
  frames(11);
  // This is frame 22 of 24. The second entry came in one of frames 8 to 11, so a wait restarted by
  // it would have counted at most 18 frames at frame 25 and the load below would not have come.
  EXPECT_FALSE(bonusRequested());
  frames(3);
  EXPECT_TRUE(bonusRequested());
}

TEST_F(PortalTest, WhatTheRunGainsBeforeTheLoadGoesAlong) {
  LevelInterface& li = startLevel();
  li.score = 120;
  li.keys = 7;
  portalAndRunner();
  ASSERT_TRUE(runUntilWindow());
  ASSERT_EQ(prefs().getInt(keys::Score), 120);
  li.score = 131;  // a key and a second of the clock after the entry
  li.keys = 8;
  for (int i = 0; i < 4; ++i) coarseFrame();
  ASSERT_TRUE(bonusRequested());
  // The entry stored 120, so 131 here means that the values are stored once more when the load
  // comes.
  EXPECT_EQ(prefs().getInt(keys::Score), 131);
  EXPECT_EQ(prefs().getInt(keys::Keys), 8);
}

TEST_F(PortalTest, ADeathAfterTheEntryDoesNotStopTheLoad) {
  LevelInterface& li = startLevel();
  portalAndRunner();
  ASSERT_TRUE(runUntilWindow());
  li.lostWin();
  ASSERT_TRUE(li._timeLostWinOn);
  // 1/60 s from the entry and four times 1/8 s make about 0.52 s, past the 0.4 s wait.
  for (int i = 0; i < 4; ++i) coarseFrame();
  EXPECT_TRUE(bonusRequested());
}

TEST_F(PortalTest, OnlyTheRunnerOpensIt) {
  startLevel();
  GameObject* portal = game().instantiate(portalTemplate_.get());
  portal->setPosition({3, 0, 0});
  // Starts at the same place and distance as the runner in portalAndRunner, so name and tag are
  // what differ. The 60 frames equal the limit runUntilWindow allows a real entry.
  glider("Crate", "Untagged", {0, 0, 0});
  frames(60);
  EXPECT_EQ(countNamed("PortalWindow(Clone)"), 0);
  EXPECT_FALSE(portal->get<PortalIn>()->_portalOpen);
  EXPECT_FALSE(bonusRequested());
}

TEST_F(PortalTest, WhilePausedTheLoadWaits) {
  startLevel();
  portalAndRunner();
  ASSERT_TRUE(runUntilWindow());
  game().setTimeScale(0);
  // 2.5 s of frame time, over six times the wait, count for nothing at time scale 0.
  for (int i = 0; i < 20; ++i) coarseFrame();
  EXPECT_FALSE(bonusRequested());
  game().setTimeScale(1);
  for (int i = 0; i < 4; ++i) coarseFrame();
  EXPECT_TRUE(bonusRequested());
}

}  // namespace
}  // namespace ms::test
