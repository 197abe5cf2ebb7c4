#pragma once
// The physics layer: a thin owner of one Box2D world. Bodies and shapes are named by small
// integer ids; Box2D types never leave physics.cpp. Trigger overlaps are buffered during a
// step and read after it, so callers may create and destroy bodies freely outside step().

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math.h"

namespace ms {

enum class BodyType { Static, Kinematic, Dynamic };

using BodyId = std::int32_t;   ///< -1 is "no body"
using ShapeId = std::int32_t;  ///< -1 is "no shape"
inline constexpr BodyId kNoBody = -1;
inline constexpr ShapeId kNoShape = -1;

/// How a body is made. Positions in world units, angles in degrees.
struct BodyDef {
  BodyType type = BodyType::Static;
  Vec2 position;
  float angleDeg = 0;
  float gravityScale = 1;
  bool fixedRotation = false;
  float mass = 0;  ///< > 0 replaces the mass computed from the shapes (dynamic bodies only)
  float linearDamping = 0;
  bool bullet = false;
};

/// How a shape is made. A box is given by its full size; offset and angle are in body space.
struct ShapeDef {
  enum class Kind { Box, Circle };
  Kind kind = Kind::Box;
  Vec2 size{1, 1};
  float radius = 0.5f;
  Vec2 offset;
  float angleDeg = 0;
  bool trigger = false;
  int layer = 0;  ///< 0..31
  float friction = 0;
  float restitution = 0;
  float density = 1;
  std::uintptr_t user = 0;  ///< handed back in events and queries (the engine stores its collider)
};

/// One trigger overlap that began or ended during the last step.
struct TriggerEvent {
  std::uintptr_t a = 0;  ///< user value of one shape
  std::uintptr_t b = 0;  ///< user value of the other shape
  bool enter = true;     ///< true: began overlapping; false: stopped
};

/// Where a body stands and how it moves, read in one go.
struct BodyState {
  Vec2 position;
  float angleDeg = 0;
  Vec2 velocity;
};

/// A ray hit.
struct RayHit {
  std::uintptr_t user = 0;
  Vec2 point;
  float fraction = 1;
};

/// One Box2D world. Trigger events are reported for every pair of overlapping shapes where at
/// least one is a trigger and at least one belongs to a kinematic or dynamic body, including
/// kinematic against static (which Box2D alone never reports). Bodies moved by setTransform
/// never fall asleep. Ids of destroyed bodies and shapes stay invalid (a slot's id comes back
/// only after 2048 reuses of that slot); calls with them are ignored and queries return zero
/// values.
class PhysicsWorld {
 public:
  explicit PhysicsWorld(Vec2 gravity);
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  /// Creates a body. Never call during step(). Returns kNoBody only when ids run out.
  BodyId createBody(const BodyDef& def);
  /// Destroys a body with its shapes. Pending events naming its shapes are dropped (from the
  /// next call of triggerEvents(), so a loop over that list may destroy bodies); no exit
  /// event is reported for overlaps it had. Unknown ids are ignored.
  void destroyBody(BodyId body);
  /// Adds a shape to a body; returns kNoShape for an unknown body. A kinematic body's solid
  /// shapes collide with dynamic bodies only; all its shapes report trigger overlaps.
  ShapeId addShape(BodyId body, const ShapeDef& def);

  Vec2 position(BodyId body) const;
  /// position(), angleDeg() and velocity() at once (zero values for an unknown id).
  BodyState state(BodyId body) const;
  float angleDeg(BodyId body) const;
  /// Teleports a body (and wakes it); a body already standing exactly there is left as it is.
  void setTransform(BodyId body, Vec2 position, float angleDeg);
  Vec2 velocity(BodyId body) const;
  void setVelocity(BodyId body, Vec2 velocity);
  float angularVelocityDeg(BodyId body) const;
  /// Turns the body at this rate; fixedRotation only keeps contacts from turning a body.
  void setAngularVelocityDeg(BodyId body, float degPerSecond);
  /// The scale as set; only dynamic bodies feel gravity.
  float gravityScale(BodyId body) const;
  void setGravityScale(BodyId body, float scale);
  /// The mass of a dynamic body; 0 for kinematic and static bodies.
  float mass(BodyId body) const;
  /// Gives a dynamic body this mass, keeping its centre of mass; mass <= 0 goes back to the
  /// mass computed from the shapes. Kept when shapes are added later.
  void setMass(BodyId body, float mass);
  /// The type the body was made with (Static for an unknown id).
  BodyType type(BodyId body) const;

  /// Advances the world by dt seconds (8 velocity, 3 position iterations) and collects the
  /// trigger events of this step.
  void step(float dt);
  /// The trigger events of the last step, in the order they happened.
  const std::vector<TriggerEvent>& triggerEvents() const;

  /// True when the shape is touching a non-trigger shape on one of the layers of mask
  /// (layer n is bit 1u << n), as of the last step.
  bool touchesLayers(ShapeId shape, std::uint32_t mask) const;
  /// User values of every shape (triggers included) that contains the point; out is cleared
  /// first.
  void queryPoint(Vec2 point, std::vector<std::uintptr_t>& out) const;
  /// User values of every shape (triggers included) whose bounding box meets the box lo..hi;
  /// out is cleared first.
  void queryBox(Vec2 lo, Vec2 hi, std::vector<std::uintptr_t>& out) const;
  /// Closest non-trigger shape on the mask hit by the segment from..to, if any. Like every ray
  /// here, it misses shapes that contain `from` and a segment of zero length hits nothing.
  bool rayCast(Vec2 from, Vec2 to, std::uint32_t mask, RayHit& hit) const;
  /// Every shape hit by the segment from..to, triggers included and whatever their layer,
  /// nearest first; hits is cleared first. Returns whether anything was hit.
  bool rayCastAll(Vec2 from, Vec2 to, std::vector<RayHit>& hits) const;

  Vec2 gravity() const;
  int bodyCount() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace ms
