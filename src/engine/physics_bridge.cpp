/*
 * Keeps scene objects and the bodies of one PhysicsWorld in agreement, in both directions. Changes
 * to objects wait in two queues until sync() works through them, moves before new bodies. step()
 * does not call sync(), so queued changes count in a step only if sync() ran before it. After the
 * world has advanced, step() writes places and velocities back to the objects. Both directions
 * rely on the ids stored in the components and on a list of raw rigid body pointers, which has to
 * lose an entry when its body goes.
 */
#include "engine/physics_bridge.h"

#include <algorithm>
#include <cmath>

#include "engine/components.h"
#include "engine/object.h"

namespace ms {

namespace {
// The most a body turns by its angular velocity in one step of the world (degrees).
constexpr float kMaxTurnPerStep = 90;
}  // namespace

PhysicsBridge::PhysicsBridge(Vec2 gravity) : world_(std::make_unique<PhysicsWorld>(gravity)) {}

PhysicsBridge::~PhysicsBridge() = default;

// Adds delta to the object and to each of its ancestors, so bodiesBelow_ is the number of bodies
// in a node's subtree, the node included. sync() skips subtrees where it is 0, so each body made
// or destroyed must be counted exactly once.
void PhysicsBridge::countBody(GameObject& o, int delta, BodyId body) {
  o.body_ = delta > 0 ? body : kNoBody;
  for (GameObject* p = &o; p; p = p->parent_) p->bodiesBelow_ += delta;
}

void PhysicsBridge::reset(Vec2 gravity, const std::vector<std::shared_ptr<GameObject>>& roots) {
  // Ids belong to one world; an old one kept here could name some other body in the new world.
  for (Rigidbody2D* rb : bodies_) rb->body_ = kNoBody;
  bodies_.clear();
  world_ = std::make_unique<PhysicsWorld>(gravity);
  for (const auto& root : roots) {
    std::vector<GameObject*> tree;
    collectSubtree(*root, tree);
    for (GameObject* o : tree) {
      o->body_ = kNoBody;
      // Counting starts from zero because makeBodies() adds each body again at the next sync().
      o->bodiesBelow_ = 0;
      for (const auto& c : o->components_) {
        if (auto* rb = GameObject::as<Rigidbody2D>(*c)) rb->body_ = kNoBody;
        if (auto* col = GameObject::as<Collider2D>(*c)) col->resetRuntime();
      }
      needBodies_.emplace_back(o);
    }
  }
}

// Makes only what is still absent: an existing body or shape is left alone, so an object queued
// twice comes to no harm. The rigid body comes first, so that the object's own colliders find it
// in the search below.
void PhysicsBridge::makeBodies(GameObject& o) {
  if (!o.inScene_ || o.removalPending_ || !o.activeInHierarchy()) return;
  const Vec3 pos = o.position();
  const float rot = o.rotation();
  if (auto* rb = o.get<Rigidbody2D>(); rb && !rb->removed_ && rb->body_ == kNoBody) {
    BodyDef def;
    def.type = rb->bodyType() == Rigidbody2D::Dynamic     ? BodyType::Dynamic
               : rb->bodyType() == Rigidbody2D::Kinematic ? BodyType::Kinematic
                                                          : BodyType::Static;
    def.position = {pos.x, pos.y};
    def.angleDeg = rot;
    def.gravityScale = rb->gravityScale_;
    def.fixedRotation = rb->freezeRotation_;
    def.mass = rb->mass_;
    def.linearDamping = rb->linearDamping_;
    rb->body_ = world_->createBody(def);
    countBody(o, +1, rb->body_);
    world_->setVelocity(rb->body_, rb->velocity_);
    rb->previousPosition_ = def.position;
    rb->previousAngle_ = rot;
    bodies_.push_back(rb);
  }
  // Colliders join the nearest rigid body up the chain, or a static body of their own.
  GameObject* owner = nullptr;
  Rigidbody2D* rb = nullptr;
  // The search starts at the object itself. A rigid body whose body is not made yet is passed
  // over, so a parent has to be made before the children that should ride on it.
  for (GameObject* p = &o; p; p = p->parent_) {
    if (auto* r = p->get<Rigidbody2D>(); r && !r->removed_ && r->body_ != kNoBody) {
      owner = p;
      rb = r;
      break;
    }
  }
  BodyId staticBody = kNoBody;
  // Colliders without a rigid body share one static body per object, so one added later joins the
  // body already there.
  for (const auto& c : o.components_) {
    auto* col = GameObject::as<Collider2D>(*c);
    if (!col || col->removed_) continue;
    if (col->ownBody_ != kNoBody) staticBody = col->ownBody_;
  }
  const Vec2 scale = o.lossyScale();
  for (const auto& c : o.components_) {
    auto* col = GameObject::as<Collider2D>(*c);
    if (!col || col->removed_ || col->shape_ != kNoShape) continue;
    ShapeDef def;
    def.trigger = col->isTrigger_;
    def.layer = o.layer_;
    def.friction = col->friction_;
    def.restitution = col->restitution_;
    def.density = col->density_;
    def.user = reinterpret_cast<std::uintptr_t>(col);
    if (auto* box = GameObject::as<BoxCollider2D>(*col)) {
      def.kind = ShapeDef::Kind::Box;
      // A mirrored object has a negative scale but needs a positive size: width 2 at scale -3
      // gives 6.
      def.size = {std::abs(box->size_.x * scale.x), std::abs(box->size_.y * scale.y)};
    } else if (auto* circle = GameObject::as<CircleCollider2D>(*col)) {
      def.kind = ShapeDef::Kind::Circle;
      // A circle stays round under uneven scale by taking the larger factor: radius 0.5 at scale
      // (2, -3) gives 1.5.
      def.radius = circle->radius_ * std::max(std::abs(scale.x), std::abs(scale.y));
    }
    BodyId body = kNoBody;
    if (rb) {
      body = rb->body_;
      const Vec2 center = o.transformPoint(col->offset_);
      const Vec3 origin = owner->position();
      // Turns the world offset back into the body's space. With the owner at (10, 0) turned by 90
      // degrees and the centre at (10, 2), the difference (0, 2) becomes (2, 0).
      def.offset = rotate({center.x - origin.x, center.y - origin.y}, -owner->rotation());
      def.angleDeg = rot - owner->rotation();
    } else {
      if (staticBody == kNoBody) {
        BodyDef bd;
        bd.position = {pos.x, pos.y};
        bd.angleDeg = rot;
        staticBody = world_->createBody(bd);
        countBody(o, +1, staticBody);
      }
      body = staticBody;
      // Also tells destroyBodies() which colliders stand on their own static body and which ride
      // on a rigid one.
      col->ownBody_ = staticBody;
      def.offset = {col->offset_.x * scale.x, col->offset_.y * scale.y};
    }
    col->shape_ = world_->addShape(body, def);
  }
}

void PhysicsBridge::destroyBodies(GameObject& o) {
  for (const auto& c : o.components_) {
    if (auto* rb = GameObject::as<Rigidbody2D>(*c); rb && rb->body_ != kNoBody) {
      world_->destroyBody(rb->body_);
      rb->body_ = kNoBody;
      countBody(o, -1, kNoBody);
      bodies_.erase(std::remove(bodies_.begin(), bodies_.end(), rb), bodies_.end());
      // Colliders (here or on children) that rode on this body are gone with it.
      std::vector<GameObject*> tree;
      collectSubtree(o, tree);
      for (GameObject* t : tree) {
        for (const auto& tc : t->components_) {
          if (auto* col = GameObject::as<Collider2D>(*tc); col && col->ownBody_ == kNoBody) {
            col->shape_ = kNoShape;
          }
        }
      }
    }
  }
  // The colliders share this body, so it is remembered here and destroyed and counted once, after
  // the loop.
  BodyId own = kNoBody;
  for (const auto& c : o.components_) {
    if (auto* col = GameObject::as<Collider2D>(*c)) {
      if (col->ownBody_ != kNoBody) own = col->ownBody_;
      if (col->ownBody_ != kNoBody) col->shape_ = kNoShape;
      col->ownBody_ = kNoBody;
    }
  }
  if (own != kNoBody) {
    world_->destroyBody(own);
    countBody(o, -1, kNoBody);
  }
}

void PhysicsBridge::sync() {
  // Moves first: a clone placed after it was made gets its bodies where it now stands.
  if (!moved_.empty()) {
    // Swapped, not moved: both lists keep their room from one step to the next.
    moving_.swap(moved_);
    ++syncs_;
    // Each node once per sync: its final place is what counts, however often it moved.
    auto follow = [this](auto& self, GameObject& t) -> void {
      // If a parent and its child are both queued, whichever walk comes second stops at the
      // child's stamp.
      if (t.bodiesBelow_ == 0 || t.followedAt_ == syncs_) return;
      t.followedAt_ = syncs_;
      if (t.body_ != kNoBody) {
        const Vec3 p = t.position();
        world_->setTransform(t.body_, {p.x, p.y}, t.rotation());
        // body_ may also be a static body made for colliders, which has no previous state to set.
        if (auto* rb = t.get<Rigidbody2D>(); rb && rb->body_ == t.body_) {
          rb->previousPosition_ = {p.x, p.y};
          rb->previousAngle_ = t.rotation();
        }
      }
      for (const auto& c : t.children_) self(self, *c);
    };
    for (const ObjectRef& r : moving_) {
      if (GameObject* o = r.get(); o && o->inScene_) follow(follow, *o);
    }
    moving_.clear();
  }
  if (!needBodies_.empty()) {
    making_.swap(needBodies_);
    for (const ObjectRef& r : making_) {
      if (GameObject* o = r.get()) makeBodies(*o);
    }
    making_.clear();
  }
}

void PhysicsBridge::syncFromBodies() {
  for (Rigidbody2D* rb : bodies_) {
    if (rb->body_ == kNoBody) continue;
    const BodyState s = world_->state(rb->body_);
    rb->object().setPositionFromBody(s.position, s.angleDeg, !rb->freezeRotation_);
    // makeBodies() hands this value to a new body, so a body made again goes on at its last speed.
    rb->velocity_ = s.velocity;
  }
}

void PhysicsBridge::step(float dt) {
  for (Rigidbody2D* rb : bodies_) {
    const BodyState s = world_->state(rb->body_);
    rb->previousPosition_ = s.position;
    rb->previousAngle_ = s.angleDeg;
    if (!rb->hasTargetAngle_) continue;
    const float turn = rb->targetAngle_ - rb->previousAngle_;
    if (std::abs(turn) < kMaxTurnPerStep) {
      // Turned by velocity, so that what it touches is pushed along.
      world_->setAngularVelocityDeg(rb->body_, turn / dt);
    } else {
      // The world would stop such a turn short: the body stands at the angle for the step.
      world_->setTransform(rb->body_, rb->previousPosition_, rb->targetAngle_);
    }
  }
  world_->step(dt);
  for (Rigidbody2D* rb : bodies_) {
    if (rb->hasTargetAngle_) {
      // A target angle lasts for one step; without this the body would keep turning at the rate
      // set above.
      world_->setAngularVelocityDeg(rb->body_, 0);
      rb->hasTargetAngle_ = false;
    }
  }
  syncFromBodies();
}

}  // namespace ms
