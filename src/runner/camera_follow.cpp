#include "runner/camera_follow.h"

#include "run/contract_names.h"

#include <algorithm>
#include <cmath>

namespace ms {

namespace {
/// The camera settles this much higher above the runner than the start snap places it.
constexpr float kSettleRise = 2.5f;
/// How far FollowCameraX keeps its object ahead of the runner.
constexpr float kAheadOfRunner = 6;
}  // namespace

// ---- CameraFollow2D ----

void CameraFollow2D::describe(Fields& f) {
  f("damping", damping);
  f("offset", offset);
  f("faceLeft", faceLeft);
  f.priv("player", player);
  f.priv("lastX", lastX);
}

void CameraFollow2D::onStart() {
  offset = {std::abs(offset.x), offset.y};
  FindPlayer(faceLeft);
}

void CameraFollow2D::FindPlayer(bool playerFaceLeft) {
  player = ObjectRef(game().findWithTag(names::PlayerTag));
  if (!player) return;
  const Vec3 target = player->position();
  lastX = roundHalfEven(target.x);
  // The camera starts at the height it settles at, so the first frame of a run is framed as
  // the rest of it (it started 2.5 lower and rose into place over the first second).
  const float x = playerFaceLeft ? target.x - offset.x : target.x + offset.x;
  object().setPosition({x, target.y + offset.y + kSettleRise, object().position().z});
}

void CameraFollow2D::onFrame() {
  if (!player) return;
  const Vec3 followed = player->position();
  // The direction test runs even while paused; only the easing needs the frame time.
  const int rounded = roundHalfEven(followed.x);
  if (rounded > lastX) faceLeft = false;
  if (rounded < lastX) faceLeft = true;
  lastX = rounded;

  const Vec3 current = object().position();
  const Vec3 target{lookAheadX(followed.x), followed.y + offset.y + kSettleRise, current.z};
  const float t = std::clamp(damping * game().time().delta(), 0.0f, 1.0f);
  object().setPosition(current + (target - current) * t);
}

// ---- FollowCameraX ----

void FollowCameraX::describe(Fields&) {}

void FollowCameraX::onFrame() {
  const GameObject* runner = game().find(names::Runner);
  if (!runner) return;
  const Vec3 own = object().position();
  object().setPosition({runner->position().x + kAheadOfRunner, own.y, own.z});
}

// ---- Paralax ----

void Paralax::describe(Fields& f) {
  f("speedMove", speedMove);
}

void Paralax::onFrame() {
  const Vec3 p = object().position();
  object().setPosition({p.x + speedMove * game().time().delta(), p.y, p.z});
}

}  // namespace ms
