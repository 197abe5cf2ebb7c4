#pragma once
// The bodies and shapes of a running game, copied out so that the same world can be rebuilt in
// a plain Box2D world (the cost of Box2D itself) or in the engine's PhysicsWorld alone (Box2D
// plus the engine's physics layer) and stepped without the game around it.
//
// The copy follows the engine's mapping: a collider belongs to the nearest rigid body up its
// parent chain or else to a static body of its own object; a kinematic body is a dynamic body
// without gravity holding its sensors plus a kinematic body holding its solid shapes (plain
// Box2D makes no contact between a kinematic and a static body, so a world that needs those
// trigger events needs these bodies too). Bodies that move never sleep. While stepping, the
// runner keeps its run speed (its controller sets it every step) and the marker lines keep
// pace with it (their followers move them every frame).

#include <box2d/box2d.h>

#include <cmath>
#include <map>
#include <string_view>
#include <vector>

#include "bench_common.h"
#include "engine/physics.h"
#include "track/marker_lines.h"

namespace ms::bench {

struct SnapshotShape {
  bool circle = false;
  Vec2 size{1, 1};
  float radius = 0.5f;
  Vec2 offset;
  float angleDeg = 0;
  bool trigger = false;
  int layer = 0;
  float friction = 0;
  float restitution = 0;
  float density = 1;
};

struct SnapshotBody {
  BodyType type = BodyType::Static;
  Vec2 position;
  float angleDeg = 0;
  Vec2 velocity;
  float gravityScale = 1;
  bool fixedRotation = false;
  float mass = 0;
  bool keepsVelocity = false;  ///< the runner and the lines: velocity set again every step
  std::vector<SnapshotShape> shapes;
};

struct Snapshot {
  Vec2 gravity;
  std::vector<SnapshotBody> bodies;
  int shapeCount() const {
    int n = 0;
    for (const SnapshotBody& b : bodies) n += static_cast<int>(b.shapes.size());
    return n;
  }
};

namespace detail {

// Reads the collider material through the field list (the engine keeps it private).
class Material : public Fields {
 public:
  void visit(const char* name, FieldRef field, bool) override {
    auto* f = std::get_if<float*>(&field);
    if (!f) return;
    const std::string_view n = name;
    if (n == "friction") friction = **f;
    if (n == "restitution") restitution = **f;
    if (n == "density") density = **f;
  }
  float friction = 0;
  float restitution = 0;
  float density = 1;
};

inline Vec2 rotate(Vec2 v, float degrees) {
  const float r = degrees * 3.14159265f / 180.0f;
  return {v.x * std::cos(r) - v.y * std::sin(r), v.x * std::sin(r) + v.y * std::cos(r)};
}

inline void collect(GameObject& o, std::vector<GameObject*>& out) {
  out.push_back(&o);
  for (const auto& c : o.children()) collect(*c, out);
}

}  // namespace detail

/// Copies every body and shape the engine has made for the game's objects.
inline Snapshot takeSnapshot(Game& game) {
  Snapshot snap;
  snap.gravity = game.physics().gravity();
  std::vector<GameObject*> objects;
  for (const auto& root : game.roots()) detail::collect(*root, objects);
  const GameObject* runner = game.find("timen");
  Vec2 runnerVelocity;
  if (runner) {
    if (const Rigidbody2D* rb = runner->get<Rigidbody2D>()) runnerVelocity = rb->velocity();
  }
  std::map<const GameObject*, std::size_t> bodyOf;
  for (GameObject* o : objects) {
    for (const auto& c : o->components()) {
      auto* col = dynamic_cast<Collider2D*>(c.get());
      if (!col || col->removed() || col->shape() == kNoShape) continue;
      const GameObject* owner = nullptr;
      const Rigidbody2D* rb = nullptr;
      for (const GameObject* p = o; p && !owner; p = p->parent()) {
        if (const auto* r = p->get<Rigidbody2D>(); r && r->body() != kNoBody) {
          owner = p;
          rb = r;
        }
      }
      const GameObject* key = owner ? owner : o;
      auto found = bodyOf.find(key);
      if (found == bodyOf.end()) {
        SnapshotBody body;
        const Vec3 at = key->position();
        body.position = {at.x, at.y};
        body.angleDeg = key->rotation();
        if (rb) {
          body.type = game.physics().type(rb->body());
          body.velocity = rb->velocity();
          body.gravityScale = rb->gravityScale();
          body.fixedRotation = rb->freezeRotation();
          body.mass = rb->mass();
          const bool line = key->get<LineFollower>() != nullptr;
          body.keepsVelocity = key == runner || line;
          if (line) body.velocity = runnerVelocity;
        }
        found = bodyOf.emplace(key, snap.bodies.size()).first;
        snap.bodies.push_back(body);
      }
      SnapshotShape shape;
      detail::Material material;
      col->describe(material);
      shape.friction = material.friction;
      shape.restitution = material.restitution;
      shape.density = material.density;
      shape.trigger = col->isTrigger();
      shape.layer = o->layer();
      const Vec2 scale = o->lossyScale();
      if (auto* box = dynamic_cast<BoxCollider2D*>(col)) {
        shape.size = {std::abs(box->size().x * scale.x), std::abs(box->size().y * scale.y)};
      } else if (auto* circle = dynamic_cast<CircleCollider2D*>(col)) {
        shape.circle = true;
        shape.radius = circle->radius() * std::max(std::abs(scale.x), std::abs(scale.y));
      }
      if (owner) {
        const Vec2 centre = col->worldCenter();
        const Vec3 origin = owner->position();
        shape.offset =
            detail::rotate({centre.x - origin.x, centre.y - origin.y}, -owner->rotation());
        shape.angleDeg = o->rotation() - owner->rotation();
      } else {
        shape.offset = {col->offset().x * scale.x, col->offset().y * scale.y};
      }
      snap.bodies[found->second].shapes.push_back(shape);
    }
  }
  return snap;
}

/// The snapshot in a plain Box2D world.
class BareWorld {
 public:
  explicit BareWorld(const Snapshot& snap) : world_({snap.gravity.x, snap.gravity.y}) {
    for (const SnapshotBody& body : snap.bodies) add(body);
  }
  /// One step of 1/60 s with the iterations the engine uses.
  void step() {
    for (const Driven& d : driven_) {
      for (b2Body* b : {d.main, d.solid}) {
        if (b) b->SetLinearVelocity({d.velocity.x, b->GetLinearVelocity().y});
      }
    }
    world_.Step(1.0f / 60.0f, 8, 3);
  }
  int bodyCount() const { return world_.GetBodyCount(); }

 private:
  struct Driven {
    b2Body* main = nullptr;
    b2Body* solid = nullptr;
    Vec2 velocity;
  };

  b2Body* makeBody(const SnapshotBody& body, b2BodyType type) {
    b2BodyDef def;
    def.type = type;
    def.position = {body.position.x, body.position.y};
    def.angle = body.angleDeg * 3.14159265f / 180.0f;
    def.linearVelocity = {body.velocity.x, body.velocity.y};
    def.allowSleep = body.type == BodyType::Static;
    def.fixedRotation = body.type == BodyType::Kinematic || body.fixedRotation;
    def.gravityScale = body.type == BodyType::Dynamic ? body.gravityScale : 0;
    return world_.CreateBody(&def);
  }

  static void addShape(b2Body* body, const SnapshotShape& s, float density) {
    b2PolygonShape box;
    b2CircleShape circle;
    b2FixtureDef fd;
    if (s.circle) {
      circle.m_p = {s.offset.x, s.offset.y};
      circle.m_radius = std::max(0.001f, s.radius);
      fd.shape = &circle;
    } else {
      box.SetAsBox(std::max(0.001f, s.size.x / 2), std::max(0.001f, s.size.y / 2),
                   {s.offset.x, s.offset.y}, s.angleDeg * 3.14159265f / 180.0f);
      fd.shape = &box;
    }
    fd.isSensor = s.trigger;
    fd.friction = s.friction;
    fd.restitution = s.restitution;
    fd.density = density;
    body->CreateFixture(&fd);
  }

  void add(const SnapshotBody& body) {
    const b2BodyType mainType = body.type == BodyType::Static ? b2_staticBody : b2_dynamicBody;
    b2Body* main = makeBody(body, mainType);
    b2Body* solid = nullptr;
    for (const SnapshotShape& s : body.shapes) {
      if (body.type == BodyType::Kinematic && !s.trigger) {
        if (!solid) solid = makeBody(body, b2_kinematicBody);
        addShape(solid, s, 0);
      } else {
        addShape(main, s, body.type == BodyType::Kinematic ? 0 : s.density);
      }
    }
    if (body.type == BodyType::Dynamic && body.mass > 0 && main->GetMass() > 0) {
      b2MassData data;
      main->GetMassData(&data);
      data.I *= body.mass / data.mass;
      data.mass = body.mass;
      main->SetMassData(&data);
    }
    if (body.keepsVelocity) driven_.push_back({main, solid, body.velocity});
  }

  b2World world_;
  std::vector<Driven> driven_;
};

/// The snapshot in the engine's PhysicsWorld (its contact filter, events and kinematic bodies
/// included).
class EngineWorld {
 public:
  explicit EngineWorld(const Snapshot& snap) : world_(snap.gravity) {
    for (const SnapshotBody& body : snap.bodies) add(body);
  }
  void step() {
    for (const auto& [id, velocity] : driven_) {
      world_.setVelocity(id, {velocity.x, world_.velocity(id).y});
    }
    world_.step(1.0f / 60.0f);
  }
  int bodyCount() const { return world_.bodyCount(); }

 private:
  void add(const SnapshotBody& body) {
    BodyDef def;
    def.type = body.type;
    def.position = body.position;
    def.angleDeg = body.angleDeg;
    def.gravityScale = body.gravityScale;
    def.fixedRotation = body.fixedRotation;
    def.mass = body.mass;
    const BodyId id = world_.createBody(def);
    world_.setVelocity(id, body.velocity);
    for (const SnapshotShape& s : body.shapes) {
      ShapeDef sd;
      sd.kind = s.circle ? ShapeDef::Kind::Circle : ShapeDef::Kind::Box;
      sd.size = s.size;
      sd.radius = s.radius;
      sd.offset = s.offset;
      sd.angleDeg = s.angleDeg;
      sd.trigger = s.trigger;
      sd.layer = s.layer;
      sd.friction = s.friction;
      sd.restitution = s.restitution;
      sd.density = s.density;
      world_.addShape(id, sd);
    }
    if (body.keepsVelocity) driven_.emplace_back(id, body.velocity);
  }

  PhysicsWorld world_;
  std::vector<std::pair<BodyId, Vec2>> driven_;
};

/// Rebuilds each snapshot `rounds` times and times `steps` steps of each build, one by one.
/// The first steps of a build are left out: they find every contact of the new world at once,
/// which a running world never does.
template <class World>
Samples timeSteps(const std::vector<Snapshot>& snapshots, int rounds, int steps) {
  constexpr int kSettle = 2;
  Samples samples;
  for (int r = 0; r < rounds; ++r) {
    for (const Snapshot& snap : snapshots) {
      World world(snap);
      for (int i = 0; i < kSettle + steps; ++i) {
        const auto start = Clock::now();
        world.step();
        if (i >= kSettle) samples.add(microsSince(start));
      }
    }
  }
  return samples;
}

}  // namespace ms::bench
