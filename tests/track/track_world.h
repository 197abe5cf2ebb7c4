#pragma once
// A tiny scene built in code with the real engine: the track behaviours registered, a run
// controller whose own steps stay still, and helpers for objects, colliders, bodies and
// templates.

#include <gtest/gtest.h>
#include <algorithm>
#include <initializer_list>

#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "engine/game.h"
#include "run/level_interface.h"
#include "track/register.h"

namespace ms {

/// Readable positions in failure messages.
inline void PrintTo(const Vec3& v, std::ostream* os) {
  *os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}

}  // namespace ms

namespace ms::test {

/// The run controller with its countdown and scoring switched off: the track reads only its
/// fields (templates and score), and these tests set them by hand.
class StillLevelInterface final : public LevelInterface {
 public:
  void onStart() override {}
  void onFrame() override {}
};

/// Writes one field of a component by its describe() name, as a scene file would.
template <class T>
class FieldWriter : public Fields {
 public:
  FieldWriter(std::string_view name, T value) : name_(name), value_(std::move(value)) {}
  void visit(const char* name, FieldRef field, bool) override {
    if (name_ != name) return;
    if (auto** p = std::get_if<T*>(&field)) {
      **p = value_;
      written = true;
    } else if constexpr (std::is_same_v<T, int>) {
      if (auto* e = std::get_if<EnumField>(&field)) {
        *e->value = value_;
        written = true;
      }
    }
  }
  bool written = false;

 private:
  std::string_view name_;
  T value_;
};

template <class T>
void setField(Component& c, std::string_view name, T value) {
  FieldWriter<T> w(name, std::move(value));
  c.describe(w);
  ASSERT_TRUE(w.written) << "no field " << name << " of this type";
}

/// The run controller's slots of these families, from its one slot table.
inline std::vector<NamedSlot> slotsOf(std::initializer_list<SlotFamily> families) {
  std::vector<NamedSlot> out;
  for (const NamedSlot& s : templateSlots()) {
    if (std::find(families.begin(), families.end(), s.slot.family) != families.end()) {
      out.push_back(s);
    }
  }
  return out;
}

class TrackWorld {
 public:
  TrackWorld() {
    registerTrackBehaviours(game.registry());
    game.registry().add<StillLevelInterface>("LevelInterface");
  }

  /// A scene object at a world position.
  GameObject* object(std::string name, Vec3 at = {}, std::string tag = "Untagged",
                     GameObject* parent = nullptr) {
    GameObject* o = game.createObject(std::move(name), parent);
    o->setTag(std::move(tag));
    o->setPosition(at);
    return o;
  }

  /// A stored template (not in the scene), kept alive by this world.
  GameObject* makeTemplate(std::string name, Vec3 at = {}) {
    auto t = std::make_shared<GameObject>(game, std::move(name));
    t->setLocalPosition(at);
    templates_.push_back(t);
    return t.get();
  }

  /// The run controller on "LevelInterface".
  LevelInterface& levelInterface() {
    if (!hub_) hub_ = &object("LevelInterface")->add<StillLevelInterface>();
    return *hub_;
  }

  /// A box collider on o, a trigger unless solid is asked for.
  static BoxCollider2D& box(GameObject* o, Vec2 size, Vec2 offset = {}, bool trigger = true) {
    auto& b = o->add<BoxCollider2D>();
    setField(b, "size", size);
    setField(b, "offset", offset);
    setField(b, "isTrigger", trigger);
    return b;
  }

  /// A kinematic body without gravity (the marker lines).
  static Rigidbody2D& kinematic(GameObject* o) {
    auto& rb = o->add<Rigidbody2D>();
    setField(rb, "bodyType", static_cast<int>(Rigidbody2D::Kinematic));
    setField(rb, "gravityScale", 0.0f);
    return rb;
  }

  /// The first collider of o (for calling trigger events by hand).
  static Collider2D& collider(GameObject* o) {
    if (Collider2D* c = o->get<Collider2D>()) return *c;
    return box(o, {1, 1});
  }

  /// The behaviour registered under this name, added to o.
  static Behaviour& behaviour(GameObject* o, std::string_view typeName) {
    Component* c = o->addComponent(typeName);
    EXPECT_NE(c, nullptr) << typeName << " is not registered";
    return *static_cast<Behaviour*>(c);
  }

  static void step(Game& g, int frames = 1) {
    for (int i = 0; i < frames; ++i) g.frame(1 / 60.f);
  }

  Game game{GameConfig{}};

 private:
  std::vector<std::shared_ptr<GameObject>> templates_;
  LevelInterface* hub_ = nullptr;
};

}  // namespace ms::test
