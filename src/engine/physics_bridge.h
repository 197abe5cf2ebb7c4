#pragma once
// The bridge between scene objects and the physics world: it makes the bodies and shapes of
// objects that enter the scene, moves the bodies of moved subtrees, turns bodies to their
// target angles, steps the world and copies the bodies' places back to the transforms.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/handles.h"
#include "engine/math.h"
#include "engine/physics.h"

namespace ms {

class GameObject;
class Rigidbody2D;

class PhysicsBridge {
 public:
  explicit PhysicsBridge(Vec2 gravity);
  ~PhysicsBridge();

  PhysicsWorld& world() { return *world_; }

  /// A new world; the objects under roots (kept across a scene load) get bodies again in it.
  void reset(Vec2 gravity, const std::vector<std::shared_ptr<GameObject>>& roots);
  /// Queues the object for its bodies and shapes (made at the next sync()).
  void needBodies(GameObject& o) { needBodies_.emplace_back(&o); }
  /// Queues a moved object: the bodies in its subtree follow at the next sync().
  void moved(GameObject& o) { moved_.emplace_back(&o); }
  /// Moves the bodies of moved subtrees, then makes the queued bodies.
  void sync();
  /// Destroys the object's own bodies (and drops the shapes that rode on them).
  void destroyBodies(GameObject& o);
  /// One fixed step: remembers the previous states, turns bodies to their target angles,
  /// steps the world and copies the bodies back to their objects.
  void step(float dt);
  /// Drops every body pointer (the objects are going away).
  void clear() { bodies_.clear(); }

 private:
  void makeBodies(GameObject& o);
  void countBody(GameObject& o, int delta, BodyId body);
  void syncFromBodies();

  std::unique_ptr<PhysicsWorld> world_;
  std::vector<ObjectRef> moved_;
  std::vector<ObjectRef> needBodies_;
  std::vector<ObjectRef> moving_, making_;  // the lists being worked through by sync()
  std::uint64_t syncs_ = 0;                 // syncs with moves so far
  std::vector<Rigidbody2D*> bodies_;
};

}  // namespace ms
