#include "engine/physics.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

// How engine bodies map onto Box2D bodies.
//
// Box2D makes no contact between a kinematic body and a static or another kinematic body, so
// a kinematic body's triggers would never see the ground, a hazard or another moving line.
// An engine kinematic body is therefore built from up to two Box2D bodies that move together:
// - the main body, a b2_dynamicBody with gravity scale 0, no damping and fixed rotation that
//   carries the engine's position and velocity. It holds only sensors (the trigger shapes,
//   with density 0 so its centre of mass stays at its origin) and so feels no force at all;
//   being dynamic, its sensors meet static, kinematic and dynamic shapes alike.
// - the solid body, a real b2_kinematicBody made with the first solid shape, so dynamic
//   bodies bump into it and never push it. It gets every velocity and transform the main
//   body gets; both integrate with the same arithmetic, and any drift (continuous collision
//   can split a step) is mended after the step.
// Each solid shape of a kinematic body also has a "shadow": a sensor copy on the main body
// that only the contact filter lets meet static triggers, the one pair the solid body itself
// cannot see. Every engine pair is thus seen by exactly one Box2D contact.
//
// Non-static bodies never sleep: a sleeping body reports no contact, and bodies that the
// engine moves by setTransform alone would fall asleep.

namespace ms {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kDegToRad = kPi / 180.0f;
constexpr float kRadToDeg = 180.0f / kPi;
constexpr int32 kVelocityIterations = 8;
constexpr int32 kPositionIterations = 3;
// Smallest half size of a box and radius of a circle: Box2D asserts on shapes of no area.
constexpr float kMinExtent = 0.001f;

bool finite(float v) {
  return std::isfinite(v);
}
bool finite(Vec2 v) {
  return std::isfinite(v.x) && std::isfinite(v.y);
}
float finiteOr(float v, float fallback) {
  return finite(v) ? v : fallback;
}
b2Vec2 toB2(Vec2 v) {
  return {v.x, v.y};
}
Vec2 fromB2(const b2Vec2& v) {
  return {v.x, v.y};
}
// True when the body already stands exactly there: a teleport would change nothing but the
// broad-phase boxes (and would cost a tree update per shape).
bool standsAt(const b2Body& body, const b2Vec2& position, float angle) {
  if (body.GetPosition() != position || body.GetAngle() != angle) return false;
  const b2Vec2 centre = b2Mul(body.GetTransform(), body.GetLocalCenter());
  return centre == body.GetWorldCenter();
}
std::uint32_t layerBit(int layer) {
  return layer >= 0 && layer < 32 ? 1u << static_cast<unsigned>(layer) : 0u;
}

// An id is a slot index in its low bits and the slot's generation above them.
constexpr int kIndexBits = 20;
constexpr std::uint32_t kIndexMask = (1u << kIndexBits) - 1;
constexpr std::uint32_t kGenerationMask = (1u << (31 - kIndexBits)) - 1;
std::uint32_t slotIndex(std::int32_t id) {
  return static_cast<std::uint32_t>(id) & kIndexMask;
}

/// Slots addressed by ids that carry a generation, so the id of a removed entry never names
/// the entry that later reuses its slot.
template <class T>
class SlotTable {
 public:
  /// Stores the value; returns -1 when every slot is taken.
  std::int32_t add(T value) {
    std::uint32_t index = 0;
    if (!free_.empty()) {
      index = free_.back();
      free_.pop_back();
    } else {
      if (slots_.size() > kIndexMask) return -1;
      index = static_cast<std::uint32_t>(slots_.size());
      slots_.emplace_back();
    }
    Slot& slot = slots_[index];
    slot.value = std::move(value);
    slot.live = true;
    ++count_;
    return static_cast<std::int32_t>((slot.generation << kIndexBits) | index);
  }

  T* find(std::int32_t id) {
    if (id < 0) return nullptr;
    const auto raw = static_cast<std::uint32_t>(id);
    const std::uint32_t index = slotIndex(id);
    if (index >= slots_.size()) return nullptr;
    Slot& slot = slots_[index];
    return slot.live && slot.generation == (raw >> kIndexBits) ? &slot.value : nullptr;
  }
  const T* find(std::int32_t id) const { return const_cast<SlotTable*>(this)->find(id); }

  /// Frees the slot of a live id.
  void remove(std::int32_t id) {
    const std::uint32_t index = slotIndex(id);
    Slot& slot = slots_[index];
    slot.value = T{};
    slot.live = false;
    slot.generation = (slot.generation + 1) & kGenerationMask;
    free_.push_back(index);
    --count_;
  }

  /// The entry in a slot, by index (for Box2D user data, which names slots by index).
  const T& atIndex(std::uint32_t index) const { return slots_[index].value; }
  int count() const { return count_; }

 private:
  struct Slot {
    T value{};
    std::uint32_t generation = 0;
    bool live = false;
  };
  std::vector<Slot> slots_;
  std::vector<std::uint32_t> free_;
  int count_ = 0;
};

/// What a fixture's user data holds: the shape's slot index and whether it is a shadow.
std::uintptr_t fixtureTag(std::uint32_t shapeIndex, bool shadow) {
  return (static_cast<std::uintptr_t>(shapeIndex) << 1) | (shadow ? 1u : 0u);
}
// (Box2D 2.4.1 has no const GetUserData.)
std::uint32_t tagIndex(b2Fixture* f) {
  return static_cast<std::uint32_t>(f->GetUserData().pointer >> 1);
}
bool tagShadow(b2Fixture* f) {
  return (f->GetUserData().pointer & 1u) != 0;
}

}  // namespace

struct PhysicsWorld::Impl : b2ContactListener, b2ContactFilter {
  struct Body {
    BodyType type = BodyType::Static;
    b2Body* main = nullptr;   // position, velocity; every shape of static and dynamic bodies
    b2Body* solid = nullptr;  // kinematic bodies: the real kinematic body of the solid shapes
    float gravityScale = 1;   // as the engine set it (kinematic bodies ignore it)
    float massOverride = 0;   // > 0 replaces the mass computed from the shapes
    std::vector<ShapeId> shapes;
  };
  struct Shape {
    BodyId body = kNoBody;
    std::uintptr_t user = 0;
    std::uint32_t layerBit = 0;
    bool trigger = false;
    bool onStatic = false;
    b2Fixture* fixture = nullptr;  // the fixture that collides (never the shadow)
  };
  // The bodies named by an event, kept beside the public list so destroyBody can drop events.
  struct EventBodies {
    BodyId a = kNoBody;
    BodyId b = kNoBody;
    bool dropped = false;
  };

  explicit Impl(Vec2 gravity) : world(toB2(gravity)) {
    world.SetContactListener(this);
    world.SetContactFilter(this);
  }

  const Shape& shapeOf(b2Fixture* f) const { return shapes.atIndex(tagIndex(f)); }

  // A shadow meets only static triggers; parts of one engine body never meet each other.
  bool ShouldCollide(b2Fixture* fa, b2Fixture* fb) override {
    const Shape& a = shapeOf(fa);
    const Shape& b = shapeOf(fb);
    if (a.body == b.body) return false;
    if (tagShadow(fa)) return !tagShadow(fb) && b.onStatic && b.trigger;
    if (tagShadow(fb)) return a.onStatic && a.trigger;
    return true;
  }

  void BeginContact(b2Contact* contact) override { record(contact, true); }
  void EndContact(b2Contact* contact) override { record(contact, false); }

  void record(b2Contact* contact, bool enter) {
    // Outside a step Box2D ends contacts only because a body is being destroyed: no exit.
    if (!stepping) return;
    b2Fixture* fa = contact->GetFixtureA();
    b2Fixture* fb = contact->GetFixtureB();
    if (!fa->IsSensor() && !fb->IsSensor()) return;
    const Shape& a = shapeOf(fa);
    const Shape& b = shapeOf(fb);
    if (!a.trigger && !b.trigger) return;
    events.push_back({a.user, b.user, enter});
    eventBodies.push_back({a.body, b.body, false});
  }

  void dropEventsOf(BodyId body) {
    for (EventBodies& e : eventBodies) {
      if (e.a == body || e.b == body) {
        e.dropped = true;
        eventsDirty = true;
      }
    }
  }

  void compactEvents() {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < events.size(); ++i) {
      if (eventBodies[i].dropped) continue;
      events[kept] = events[i];
      eventBodies[kept] = eventBodies[i];
      ++kept;
    }
    events.resize(kept);
    eventBodies.resize(kept);
    eventsDirty = false;
  }

  // Applies the engine's mass (if any) over the mass Box2D computed from the shapes, keeping
  // the centre of mass and scaling the rotational inertia with the mass.
  static void applyMass(Body& body) {
    if (body.type != BodyType::Dynamic) return;
    body.main->ResetMassData();
    if (body.massOverride <= 0) return;
    b2MassData data;
    body.main->GetMassData(&data);
    const float centreTerm = b2Dot(data.center, data.center);
    const float centralI = std::max(0.0f, data.I - data.mass * centreTerm);
    const float newCentralI = centralI * (body.massOverride / data.mass);
    const float newCentreTerm = body.massOverride * centreTerm;
    data.mass = body.massOverride;
    // Box2D asserts a positive central inertia; leave it out when rounding could eat it.
    data.I = newCentralI > 1e-5f * newCentreTerm ? newCentralI + newCentreTerm : 0.0f;
    body.main->SetMassData(&data);
  }

  b2Body* makeSolidBody(const Body& body) {
    b2BodyDef def;
    def.type = b2_kinematicBody;
    def.position = body.main->GetPosition();
    def.angle = body.main->GetAngle();
    def.linearVelocity = body.main->GetLinearVelocity();
    def.angularVelocity = body.main->GetAngularVelocity();
    def.allowSleep = false;
    return world.CreateBody(&def);
  }

  b2World world;
  SlotTable<Body> bodies;
  SlotTable<Shape> shapes;
  std::vector<BodyId> followers;  // kinematic bodies with a solid body to keep in line
  std::vector<TriggerEvent> events;
  std::vector<EventBodies> eventBodies;
  bool eventsDirty = false;
  bool stepping = false;
};

PhysicsWorld::PhysicsWorld(Vec2 gravity) : impl_(std::make_unique<Impl>(gravity)) {}

PhysicsWorld::~PhysicsWorld() = default;

BodyId PhysicsWorld::createBody(const BodyDef& def) {
  b2BodyDef bd;
  bd.position = finite(def.position) ? toB2(def.position) : b2Vec2_zero;
  bd.angle = finiteOr(def.angleDeg, 0) * kDegToRad;
  switch (def.type) {
    case BodyType::Static:
      bd.type = b2_staticBody;
      break;
    case BodyType::Kinematic:
      bd.type = b2_dynamicBody;
      bd.gravityScale = 0;
      bd.fixedRotation = true;
      bd.allowSleep = false;
      break;
    case BodyType::Dynamic:
      bd.type = b2_dynamicBody;
      bd.gravityScale = finiteOr(def.gravityScale, 1);
      bd.fixedRotation = def.fixedRotation;
      bd.linearDamping = std::max(0.0f, finiteOr(def.linearDamping, 0));
      bd.bullet = def.bullet;
      bd.allowSleep = false;
      break;
  }
  Impl::Body body;
  body.type = def.type;
  body.gravityScale = finiteOr(def.gravityScale, 1);
  body.massOverride = def.type == BodyType::Dynamic && finite(def.mass) ? def.mass : 0;
  body.main = impl_->world.CreateBody(&bd);
  b2Body* made = body.main;
  const BodyId id = impl_->bodies.add(std::move(body));
  if (id == kNoBody) {
    impl_->world.DestroyBody(made);
    return kNoBody;
  }
  Impl::applyMass(*impl_->bodies.find(id));
  return id;
}

void PhysicsWorld::destroyBody(BodyId id) {
  Impl::Body* body = impl_->bodies.find(id);
  if (!body) return;
  impl_->dropEventsOf(id);
  impl_->world.DestroyBody(body->main);
  if (body->solid) {
    impl_->world.DestroyBody(body->solid);
    std::erase(impl_->followers, id);
  }
  for (ShapeId shape : body->shapes) impl_->shapes.remove(shape);
  impl_->bodies.remove(id);
}

ShapeId PhysicsWorld::addShape(BodyId bodyId, const ShapeDef& def) {
  Impl::Body* body = impl_->bodies.find(bodyId);
  if (!body) return kNoShape;

  b2PolygonShape box;
  b2CircleShape circle;
  b2Shape* geometry = nullptr;
  const Vec2 offset = finite(def.offset) ? def.offset : Vec2{};
  if (def.kind == ShapeDef::Kind::Circle) {
    circle.m_p = toB2(offset);
    circle.m_radius = std::max(kMinExtent, finiteOr(def.radius, 0));
    geometry = &circle;
  } else {
    const float hx = std::max(kMinExtent, finiteOr(def.size.x, 0) * 0.5f);
    const float hy = std::max(kMinExtent, finiteOr(def.size.y, 0) * 0.5f);
    box.SetAsBox(hx, hy, toB2(offset), finiteOr(def.angleDeg, 0) * kDegToRad);
    geometry = &box;
  }

  Impl::Shape shape;
  shape.body = bodyId;
  shape.user = def.user;
  shape.layerBit = layerBit(def.layer);
  shape.trigger = def.trigger;
  shape.onStatic = body->type == BodyType::Static;
  const ShapeId id = impl_->shapes.add(shape);
  if (id == kNoShape) return kNoShape;
  const std::uint32_t index = slotIndex(id);

  b2FixtureDef fd;
  fd.shape = geometry;
  fd.isSensor = def.trigger;
  fd.friction = std::max(0.0f, finiteOr(def.friction, 0));
  fd.restitution = std::max(0.0f, finiteOr(def.restitution, 0));
  fd.density = std::max(0.0f, finiteOr(def.density, 0));
  fd.userData.pointer = fixtureTag(index, false);

  b2Fixture* fixture = nullptr;
  if (body->type != BodyType::Kinematic) {
    fixture = body->main->CreateFixture(&fd);
  } else {
    fd.density = 0;  // keeps the main body's centre of mass at its origin
    if (def.trigger) {
      fixture = body->main->CreateFixture(&fd);
    } else {
      if (!body->solid) {
        body->solid = impl_->makeSolidBody(*body);
        impl_->followers.push_back(bodyId);
      }
      fixture = body->solid->CreateFixture(&fd);
      b2FixtureDef sd = fd;
      sd.isSensor = true;
      sd.userData.pointer = fixtureTag(index, true);
      body->main->CreateFixture(&sd);
    }
  }
  impl_->shapes.find(id)->fixture = fixture;
  body->shapes.push_back(id);
  Impl::applyMass(*body);
  return id;
}

Vec2 PhysicsWorld::position(BodyId id) const {
  const Impl::Body* body = impl_->bodies.find(id);
  return body ? fromB2(body->main->GetPosition()) : Vec2{};
}

BodyState PhysicsWorld::state(BodyId id) const {
  const Impl::Body* body = impl_->bodies.find(id);
  if (!body) return {};
  return {fromB2(body->main->GetPosition()), body->main->GetAngle() * kRadToDeg,
          fromB2(body->main->GetLinearVelocity())};
}

float PhysicsWorld::angleDeg(BodyId id) const {
  const Impl::Body* body = impl_->bodies.find(id);
  return body ? body->main->GetAngle() * kRadToDeg : 0.0f;
}

void PhysicsWorld::setTransform(BodyId id, Vec2 position, float angleDeg) {
  Impl::Body* body = impl_->bodies.find(id);
  if (!body || !finite(position) || !finite(angleDeg)) return;
  const float angle = angleDeg * kDegToRad;
  if (standsAt(*body->main, toB2(position), angle) &&
      (!body->solid || standsAt(*body->solid, toB2(position), angle))) {
    return;
  }
  for (b2Body* b : {body->main, body->solid}) {
    if (!b) continue;
    b->SetTransform(toB2(position), angle);
    b->SetAwake(true);
  }
}

Vec2 PhysicsWorld::velocity(BodyId id) const {
  const Impl::Body* body = impl_->bodies.find(id);
  return body ? fromB2(body->main->GetLinearVelocity()) : Vec2{};
}

void PhysicsWorld::setVelocity(BodyId id, Vec2 velocity) {
  Impl::Body* body = impl_->bodies.find(id);
  if (!body || !finite(velocity)) return;
  body->main->SetLinearVelocity(toB2(velocity));
  if (body->solid) body->solid->SetLinearVelocity(toB2(velocity));
}

float PhysicsWorld::angularVelocityDeg(BodyId id) const {
  const Impl::Body* body = impl_->bodies.find(id);
  return body ? body->main->GetAngularVelocity() * kRadToDeg : 0.0f;
}

void PhysicsWorld::setAngularVelocityDeg(BodyId id, float degPerSecond) {
  Impl::Body* body = impl_->bodies.find(id);
  if (!body || !finite(degPerSecond)) return;
  body->main->SetAngularVelocity(degPerSecond * kDegToRad);
  if (body->solid) body->solid->SetAngularVelocity(degPerSecond * kDegToRad);
}

float PhysicsWorld::gravityScale(BodyId id) const {
  const Impl::Body* body = impl_->bodies.find(id);
  return body ? body->gravityScale : 0.0f;
}

void PhysicsWorld::setGravityScale(BodyId id, float scale) {
  Impl::Body* body = impl_->bodies.find(id);
  if (!body || !finite(scale)) return;
  body->gravityScale = scale;
  if (body->type == BodyType::Dynamic) body->main->SetGravityScale(scale);
}

float PhysicsWorld::mass(BodyId id) const {
  const Impl::Body* body = impl_->bodies.find(id);
  return body && body->type == BodyType::Dynamic ? body->main->GetMass() : 0.0f;
}

void PhysicsWorld::setMass(BodyId id, float mass) {
  Impl::Body* body = impl_->bodies.find(id);
  if (!body || body->type != BodyType::Dynamic) return;
  body->massOverride = finite(mass) && mass > 0 ? mass : 0;
  Impl::applyMass(*body);
}

BodyType PhysicsWorld::type(BodyId id) const {
  const Impl::Body* body = impl_->bodies.find(id);
  return body ? body->type : BodyType::Static;
}

void PhysicsWorld::step(float dt) {
  impl_->events.clear();
  impl_->eventBodies.clear();
  impl_->eventsDirty = false;
  impl_->stepping = true;
  impl_->world.Step(finite(dt) && dt > 0 ? dt : 0.0f, kVelocityIterations, kPositionIterations);
  impl_->stepping = false;
  // Solid bodies of kinematic bodies follow their main body exactly.
  for (BodyId id : impl_->followers) {
    const Impl::Body* body = impl_->bodies.find(id);
    const b2Transform& want = body->main->GetTransform();
    const b2Transform& have = body->solid->GetTransform();
    if (want.p != have.p || want.q.s != have.q.s || want.q.c != have.q.c) {
      body->solid->SetTransform(want.p, body->main->GetAngle());
    }
  }
}

const std::vector<TriggerEvent>& PhysicsWorld::triggerEvents() const {
  // Events of destroyed bodies leave the list here, not in destroyBody, so a loop over the
  // list that destroys bodies never sees it change under it.
  if (impl_->eventsDirty) impl_->compactEvents();
  return impl_->events;
}

bool PhysicsWorld::touchesLayers(ShapeId id, std::uint32_t mask) const {
  const Impl::Shape* shape = impl_->shapes.find(id);
  if (!shape) return false;
  b2Fixture* fixture = shape->fixture;
  for (b2ContactEdge* edge = fixture->GetBody()->GetContactList(); edge; edge = edge->next) {
    b2Contact* contact = edge->contact;
    if (!contact->IsTouching()) continue;
    b2Fixture* other = contact->GetFixtureA() == fixture   ? contact->GetFixtureB()
                       : contact->GetFixtureB() == fixture ? contact->GetFixtureA()
                                                           : nullptr;
    if (!other || other->IsSensor()) continue;
    if (impl_->shapeOf(other).layerBit & mask) return true;
  }
  return false;
}

namespace {

/// Hands every fixture (shadows left out) whose tree box meets an AABB to fn.
template <class Fn>
class QueryVisitor : public b2QueryCallback {
 public:
  explicit QueryVisitor(Fn& fn) : fn_(fn) {}
  bool ReportFixture(b2Fixture* f) override {
    if (!tagShadow(f)) fn_(f);
    return true;
  }

 private:
  Fn& fn_;
};

/// Hands every fixture (shadows left out) on a ray to fn, which returns Box2D's clip value.
template <class Fn>
class RayVisitor : public b2RayCastCallback {
 public:
  explicit RayVisitor(Fn& fn) : fn_(fn) {}
  float ReportFixture(b2Fixture* f, const b2Vec2& point, const b2Vec2&, float fraction) override {
    if (tagShadow(f)) return -1;
    return fn_(f, point, fraction);
  }

 private:
  Fn& fn_;
};

bool validRay(Vec2 from, Vec2 to) {
  const Vec2 d = to - from;
  return finite(from) && finite(to) && d.x * d.x + d.y * d.y > 0;
}

}  // namespace

void PhysicsWorld::queryPoint(Vec2 point, std::vector<std::uintptr_t>& out) const {
  out.clear();
  if (!finite(point)) return;
  const b2Vec2 p = toB2(point);
  b2AABB box;
  box.lowerBound = p;
  box.upperBound = p;
  auto inside = [&](b2Fixture* f) {
    if (f->TestPoint(p)) out.push_back(impl_->shapeOf(f).user);
  };
  QueryVisitor visitor(inside);
  impl_->world.QueryAABB(&visitor, box);
}

void PhysicsWorld::queryBox(Vec2 lo, Vec2 hi, std::vector<std::uintptr_t>& out) const {
  out.clear();
  if (!finite(lo) || !finite(hi)) return;
  b2AABB box;
  box.lowerBound = {std::min(lo.x, hi.x), std::min(lo.y, hi.y)};
  box.upperBound = {std::max(lo.x, hi.x), std::max(lo.y, hi.y)};
  auto meets = [&](b2Fixture* f) {
    // The tree holds enlarged boxes; test the shape's own bounding box.
    b2AABB own;
    f->GetShape()->ComputeAABB(&own, f->GetBody()->GetTransform(), 0);
    if (b2TestOverlap(own, box)) out.push_back(impl_->shapeOf(f).user);
  };
  QueryVisitor visitor(meets);
  impl_->world.QueryAABB(&visitor, box);
}

bool PhysicsWorld::rayCast(Vec2 from, Vec2 to, std::uint32_t mask, RayHit& hit) const {
  if (!validRay(from, to)) return false;
  bool found = false;
  auto closest = [&](b2Fixture* f, const b2Vec2& point, float fraction) -> float {
    if (f->IsSensor() || !(impl_->shapeOf(f).layerBit & mask)) return -1;
    hit = {impl_->shapeOf(f).user, fromB2(point), fraction};
    found = true;
    return fraction;  // look only for nearer hits from now on
  };
  RayVisitor visitor(closest);
  impl_->world.RayCast(&visitor, toB2(from), toB2(to));
  return found;
}

bool PhysicsWorld::rayCastAll(Vec2 from, Vec2 to, std::vector<RayHit>& hits) const {
  hits.clear();
  if (!validRay(from, to)) return false;
  auto every = [&](b2Fixture* f, const b2Vec2& point, float fraction) -> float {
    hits.push_back({impl_->shapeOf(f).user, fromB2(point), fraction});
    return 1;  // keep the whole segment
  };
  RayVisitor visitor(every);
  impl_->world.RayCast(&visitor, toB2(from), toB2(to));
  std::sort(hits.begin(), hits.end(),
            [](const RayHit& a, const RayHit& b) { return a.fraction < b.fraction; });
  return !hits.empty();
}

Vec2 PhysicsWorld::gravity() const {
  return fromB2(impl_->world.GetGravity());
}

int PhysicsWorld::bodyCount() const {
  return impl_->bodies.count();
}

}  // namespace ms
