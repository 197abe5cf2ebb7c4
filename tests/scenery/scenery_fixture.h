#pragma once
// Pickups and hazards built in code with the real engine. Templates live on a shelf: an
// inactive root whose children are stored object trees; a clone of one of them is an active
// copy at the root of the scene, as a clone of a stored template is.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "../engine/set_field.h"
#include "engine/game.h"
#include "engine/value_parse.h"
#include "scenery/collectibles.h"
#include "scenery/hazards.h"
#include "scenery/register.h"

namespace ms::test {

class SceneryFixture : public ::testing::Test {
 protected:
  static constexpr float kDt = 1.0f / 60.0f;

  SceneryFixture() {
    registerSceneryBehaviours(game.registry());
    shelf = game.createObject("Templates");
    shelf->setActive(false);
  }

  /// A stored template (optionally under another template object).
  GameObject& prototype(const std::string& name, GameObject* parent = nullptr) {
    return *game.createObject(name, parent ? parent : shelf);
  }
  static TemplateRef ref(const GameObject& prototype) { return TemplateRef(&prototype); }

  GameObject& objectAt(const std::string& name, Vec3 at, const std::string& tag = "Untagged") {
    GameObject* o = game.createObject(name);
    o->setPosition(at);
    o->setTag(tag);
    return *o;
  }
  /// Adds a box collider of the size; a trigger when asked.
  static BoxCollider2D& collider(GameObject& o, Vec2 size, bool trigger) {
    auto& c = o.add<BoxCollider2D>();
    setField(c, "size", {size.x, size.y});
    setField(c, "isTrigger", trigger);
    return c;
  }
  /// Adds a dynamic rigid body without gravity.
  static Rigidbody2D& floatingBody(GameObject& o) {
    auto& body = o.add<Rigidbody2D>();
    body.setGravityScale(0);
    return body;
  }

  void frame(float dt = kDt) {
    game.input().beginFrame();
    game.frame(dt);
  }
  void frames(int n, float dt = kDt) {
    for (int i = 0; i < n; ++i) frame(dt);
  }
  /// Root objects with this name.
  int countRoots(const std::string& name) const {
    int n = 0;
    for (const auto& r : game.roots()) n += r->name() == name && !r->removalPending() ? 1 : 0;
    return n;
  }

  Game game{GameConfig{}};
  GameObject* shelf = nullptr;
};

}  // namespace ms::test
