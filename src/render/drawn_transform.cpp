/*
 * Finds the body that moves an object and steps the object's place back from the current physics
 * state towards the previous one.
 */
#include "render/drawn_transform.h"

#include <cmath>

namespace ms {

namespace {
// Four units squared, so the test needs no square root.
constexpr float kTeleport2 = 16.0f;  // squared distance a body cannot cover in one step
}  // namespace

float wrapDegrees(float d) {
  d = std::fmod(d + 180.0f, 360.0f);
  // fmod keeps the sign of its input: -190 becomes -10, then 350, and ends as 170.
  if (d < 0) d += 360.0f;
  return d - 180.0f;
}

// The carrier is written only when a body is found.
const Rigidbody2D* nearestBody(const GameObject& o, const GameObject** carrier) {
  for (const GameObject* a = &o; a; a = a->parent()) {
    if (const Rigidbody2D* rb = a->get<Rigidbody2D>(); rb && rb->body() != kNoBody) {
      *carrier = a;
      return rb;
    }
  }
  return nullptr;
}

Drawn drawnTransform(const GameObject& o, float alpha) {
  const Vec3 p = o.position();
  Drawn d{{p.x, p.y}, o.rotation()};
  const GameObject* carrier = nullptr;
  const Rigidbody2D* rb = nearestBody(o, &carrier);
  if (!rb) return d;
  const Vec3 cur = carrier->position();
  const Vec2 step{cur.x - rb->previousPosition().x, cur.y - rb->previousPosition().y};
  if (step.x * step.x + step.y * step.y > kTeleport2) return d;
  const float back = 1.0f - alpha;
  // With x going from 2 to 3 and alpha 0.25, back is 0.75 and the object is drawn at 2.25.
  d.position = d.position - step * back;
  // From 179 to -179 degrees the difference of -358 wraps to 2, so the turn takes the short way.
  if (carrier == &o) d.rotation -= wrapDegrees(d.rotation - rb->previousAngle()) * back;
  return d;
}

}  // namespace ms
