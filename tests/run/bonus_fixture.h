#pragma once
// The level fixture with the bonus level in the project, so that the portal and the way back
// can load scenes, plus what the portal and bonus tests share: a body that moves by itself
// (the runner or any other object crossing a trigger) and templates of the portal and window.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "../runner/runner_fixture.h"
#include "engine/game_host.h"
#include "level_fixture.h"
#include "run/bonus_run.h"
#include "run/portals.h"

namespace ms::test {

class BonusFixture : public LevelFixture {
 protected:
  static constexpr Vec3 kWindowAt{7, 8, 0};

  void SetUp() override {
    LevelFixture::SetUp();
    std::ofstream(dir_ / "list.json") << R"({"scenes": ["Level_1", "BonusPortalLevel_1"]})";
    std::ofstream(dir_ / "BonusPortalLevel_1.json") << R"({"objects": []})";
    ASSERT_EQ(game().host().loadProject(), "");

    portalTemplate_ = std::make_shared<GameObject>(game(), "Portal");
    makeTrigger(*portalTemplate_, {1, 3});
    portalTemplate_->add<PortalIn>();
    windowTemplate_ = std::make_shared<GameObject>(game(), "PortalWindow");
    windowTemplate_->setPosition(kWindowAt);
  }

  static void makeTrigger(GameObject& o, Vec2 size) {
    auto& box = o.add<BoxCollider2D>();
    setField(box, "size", {size.x, size.y});
    setField(box, "isTrigger", true);
  }

  /// An object that glides right at `speed` with no gravity: the runner when tagged "Player"
  /// (with a foot circle and a body box, as the real one), anything else otherwise.
  GameObject& glider(const std::string& name, const std::string& tag, Vec3 at, float speed = 10) {
    GameObject* o = game().createObject(name);
    o->setTag(tag);
    o->setPosition(at);
    auto& body = o->add<Rigidbody2D>();
    body.setGravityScale(0);
    body.setVelocity({speed, 0});
    setField(o->add<CircleCollider2D>(), "radius", 0.4);
    setField(o->add<BoxCollider2D>(), "size", {0.8, 1.2});
    return *o;
  }

  /// Root objects with this name.
  int countNamed(const std::string& name) {
    int n = 0;
    for (const auto& root : game().roots()) n += root->name() == name && !root->removalPending();
    return n;
  }

  std::shared_ptr<GameObject> portalTemplate_;
  std::shared_ptr<GameObject> windowTemplate_;
};

}  // namespace ms::test
