/*
 * Checks that a MoveX drives its object sideways at moveSpeed units per second and leaves the
 * body's vertical velocity alone. The tests build a carrier with or without a body, step frames,
 * then read velocity and position. Speed changes and pauses are made between frames and show up
 * from the next frame on.
 */
#include <gtest/gtest.h>

#include "level_fixture.h"

namespace ms::test {
namespace {

class MoveXTest : public LevelFixture {
 protected:
  MoveX& carrier(bool withBody) {
    GameObject* o = game().createObject("SpawnEnemy");
    if (withBody) {
      auto& body = o->add<Rigidbody2D>();
      // No gravity and a vertical speed of 3, so a changed y velocity would have to come from the
      // mover.
      body.setGravityScale(0);
      body.setVelocity({0, 3});
      o->add<BoxCollider2D>();
    }
    MoveX& mover = o->add<MoveX>();
    mover.moveSpeed = 5;
    return mover;
  }
};

TEST_F(MoveXTest, KeepsTheHorizontalSpeedAndTheVerticalVelocity) {
  MoveX& mover = carrier(true);
  frame();
  ASSERT_TRUE(mover._myRigidbody);
  EXPECT_TRUE(mover._myCollider);
  const float x0 = mover.object().position().x;
  frames(6);
  EXPECT_FLOAT_EQ(mover._myRigidbody->velocity().x, 5);
  EXPECT_NEAR(mover._myRigidbody->velocity().y, 3, 1e-4);
  EXPECT_NEAR(mover.object().position().x - x0, 6 * 5 * kDt, 1e-3) << "units per second";
}

TEST_F(MoveXTest, APausedCarrierKeepsItsVelocityWithoutMoving) {
  MoveX& mover = carrier(true);
  frames(2);
  game().setTimeScale(0);
  const Vec3 at = mover.object().position();
  frames(10);
  EXPECT_EQ(mover.object().position(), at);
  EXPECT_FLOAT_EQ(mover._myRigidbody->velocity().x, 5);
}

TEST_F(MoveXTest, AStoppedCarrierStops) {
  MoveX& mover = carrier(true);
  frames(2);
  mover.moveSpeed = 0;
  // This frame passes the new speed to the body; x is read after it, so only later drift counts.
  frame();
  const float x = mover.object().position().x;
  frames(5);
  EXPECT_NEAR(mover.object().position().x, x, 1e-4);
}

TEST_F(MoveXTest, WithoutABodyItDoesNothing) {
  MoveX& mover = carrier(false);
  frames(3);
  EXPECT_FALSE(mover._myRigidbody);
  EXPECT_EQ(mover.object().position(), (Vec3{}));
}

}  // namespace
}  // namespace ms::test
