#pragma once
// A runner on flat ground built in code with the real engine: one ground box on the ground
// layer, the runner "timen" (rigid body with gravity, box collider, animator, PlayerController)
// and the run controller it reports to. A probe created after the runner records, on every
// physics step, what the controller has just set.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "../engine/set_field.h"
#include "engine/game.h"
#include "engine/value_parse.h"
#include "run/level_interface.h"
#include "run/register.h"
#include "runner/register.h"
#include "runner/runner_controllers.h"

namespace ms::test {

/// Records the runner's velocity and ground flag after the controller's physics step.
class StepProbe : public Behaviour {
 public:
  void describe(Fields&) override {}
  void onPhysicsStep() override {
    if (!runner) return;
    if (Rigidbody2D* body = runner->_myRigidbody.get()) velocities.push_back(body->velocity());
    groundedAt.push_back(runner->grounded);
  }
  Ref<PlayerController> runner;
  std::vector<Vec2> velocities;
  std::vector<bool> groundedAt;
};

/// Standing on the ground: the runner's box is 1 high and the ground's top is at y = 0.
inline constexpr Vec3 kStanding{0, 0.5f, 0};

class RunnerFixture : public ::testing::Test {
 protected:
  static constexpr float kDt = 1.0f / 60.0f;
  static constexpr int kGroundLayer = 1;
  static constexpr int kRunnerLayer = 2;
  static constexpr float kJumpForce = 14;
  static constexpr float kMoveSpeed = 10;

  RunnerFixture() {
    registerRunBehaviours(game.registry());
    registerRunnerBehaviours(game.registry());
    game.registry().add<StepProbe>("StepProbe");
  }

  /// A static box on a physics layer; a trigger when asked.
  GameObject& box(const std::string& name, Vec3 at, Vec2 size, int layer = 0,
                  bool trigger = false) {
    GameObject* o = game.createObject(name);
    o->setLayer(layer);
    o->setPosition(at);
    auto& collider = o->add<BoxCollider2D>();
    setField(collider, "size", {size.x, size.y});
    setField(collider, "isTrigger", trigger);
    return *o;
  }

  /// A trigger box the runner can run into (a pickup, pad or hazard).
  GameObject& trigger(const std::string& name, const std::string& tag, Vec3 at) {
    GameObject& o = box(name, at, {0.5f, 0.5f}, 0, true);
    o.setTag(tag);
    return o;
  }

  /// The run controller (running, with its labels) and the runner's object "timen" at `at`
  /// with a rigid body under gravity; the caller adds its collider and controller.
  void buildLevelAndBody(Vec3 at) {
    level = &game.createObject("LevelInterface")->add<LevelInterface>();
    level->pause = true;
    level->_timerDeath = 59;  // no death by countdown during the tests
    GameObject* hud = game.createObject("HUD");
    level->hud.scoreText = &game.createObject("Score", hud)->add<TextLabel>();
    level->hud.keysText = &game.createObject("Keys", hud)->add<TextLabel>();

    runnerObject = game.createObject("timen");
    runnerObject->setTag("Player");
    runnerObject->setLayer(kRunnerLayer);
    runnerObject->setPosition(at);
    body = &runnerObject->add<Rigidbody2D>();
    body->setGravityScale(3);
    setField(*body, "freezeRotation", true);
  }

  /// Ground, run controller, runner at `at` with the given controller, probe; nothing has
  /// started yet.
  template <class Controller = PlayerController>
  Controller& buildRunner(Vec3 at = kStanding) {
    box("Ground", {0, -0.5f, 0}, {400, 1}, kGroundLayer);
    buildLevelAndBody(at);
    setField(runnerObject->add<BoxCollider2D>(), "size", {0.8, 1.0});
    animator = &runnerObject->add<Animator>();
    auto& runner = runnerObject->add<Controller>();
    runner.levelInterface = level;
    runner.jumpForce = kJumpForce;
    runner.moveSpeed = kMoveSpeed;
    runner.whatIsGround.bits = 1u << kGroundLayer;

    probe = &game.createObject("Probe")->add<StepProbe>();
    probe->runner = &runner;
    return runner;
  }

  /// One frame of dt; `press` goes down at its start and up after it.
  void frame(std::optional<Key> press = std::nullopt, float dt = kDt) {
    game.input().beginFrame();
    if (press) game.input().keyDown(*press);
    game.frame(dt);
    if (press) game.input().keyUp(*press);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }

  Game game{GameConfig{}};
  LevelInterface* level = nullptr;
  GameObject* runnerObject = nullptr;
  Rigidbody2D* body = nullptr;
  Animator* animator = nullptr;
  StepProbe* probe = nullptr;
};

}  // namespace ms::test
