/*
 * Turrets count down and clone projectiles, which then drive, time out or remove themselves on
 * their own. Projectiles and shuttles turn a per-frame drive value into a body velocity through
 * one shared rule, and skip the frame when that rule gives no speed. Shuttles, falling blocks and
 * jump pads keep a flag that a trigger callback sets and the frame callback acts on, so a touch
 * changes the state first and the motion follows from it.
 */
#include "scenery/hazards.h"

#include "run/contract_names.h"
#include "run/scene_steps.h"

namespace ms {

namespace {
/// A jump pad rises at this speed until its y reaches the rest height.
constexpr float kPadRiseSpeed = 10;
constexpr float kPadRestHeight = -3.4f;
/// Lifetimes of the short-lived projectiles, in seconds of game time.
constexpr float kStrelaLifetime = 1.0f;
constexpr float kCopLifetime = 0.5f;

/// Moves a projectile sideways by the drive rule, keeping its vertical speed.
void driveProjectile(Rigidbody2D* body, float impulse, float frameTime) {
  // Worked out before the body is tested; either one missing leaves the velocity from the last
  // driven frame in place.
  const std::optional<float> speed = driveSpeed(impulse, frameTime);
  if (!body || !speed) return;
  // The body's own vertical speed is written back, so gravity or a vertical push still shapes the
  // flight.
  body->setVelocity({*speed, body->velocity().y});
}

/// Moves a shuttle left or right by the drive rule; it never falls.
void driveShuttle(Rigidbody2D& body, bool left, float speed) {
  body.setVelocity({left ? -speed : speed, 0});
}

}  // namespace

std::optional<float> driveSpeed(float value, float frameTime) {
  if (frameTime <= 0) return std::nullopt;
  // A value of 0.1 gives speed 5 at a 0.02 s frame and 10 at a 0.01 s frame: the distance per
  // frame stays 0.1, so the speed over time follows the frame rate.
  return value / frameTime;
}

bool turretFires(float& timeShoot, float frameTime) {
  timeShoot -= frameTime;
  if (timeShoot > 0) return false;
  // Assigned rather than added: 0.01 s left and a 0.02 s frame give -0.01, and the delay becomes
  // 2.0, not 1.99.
  timeShoot = kTurretPeriod;
  return true;
}

// ---- turrets ----

void Turell_1::describe(Fields& f) {
  f("timeShoot", timeShoot);
  f("starShoot", starShoot);
  f.priv("_star", _star);
}

void Turell_1::onFrame() {
  if (!turretFires(timeShoot, game().time().delta())) return;
  if (GameObject* shot = cloneAt(game(), starShoot, object().position())) _star = ObjectRef(shot);
}

void Turell_2::describe(Fields& f) {
  f("timeShoot", timeShoot);
  f("copShoot", copShoot);
  f.priv("_cop", _cop);
  f("vostX", vostX);
  f("vostY", vostY);
}

void Turell_2::onFrame() {
  if (!turretFires(timeShoot, game().time().delta())) return;
  // The offsets are subtracted, so positive values put the shot left of and below the turret: at
  // (10, 3) with offsets 1 and -0.5 it appears at (9, 3.5).
  const Vec3 at = object().position() - Vec3{vostX, vostY, 0};
  if (GameObject* shot = cloneAt(game(), copShoot, at)) _cop = ObjectRef(shot);
}

// ---- projectiles ----

void StarImpulse::describe(Fields& f) {
  f("impulse", impulse);
}

void StarImpulse::onFrame() {
  driveProjectile(object().get<Rigidbody2D>(), impulse, game().time().delta());
}

void StarImpulse::onTriggerEnter(Collider2D& other) {
  // This is the projectile's only way out here, as it has no lifetime of its own.
  if (other.object().tag() == "StarDeath") game().destroy(&object());
}

void StrelaImpulse::describe(Fields& f) {
  f("impulse", impulse);
}

void StrelaImpulse::onStart() {
  // Scheduled once at the start; leaving a "StarDeath" object can remove it sooner.
  game().destroy(&object(), kStrelaLifetime);
}

void StrelaImpulse::onFrame() {
  driveProjectile(object().get<Rigidbody2D>(), impulse, game().time().delta());
}

void StrelaImpulse::onTriggerExit(Collider2D& other) {
  // Tested on leaving, so the arrow survives while it still overlaps the zone, and one that starts
  // inside is not removed at once.
  if (other.object().tag() == "StarDeath") game().destroy(&object());
}

void CopImpulse::describe(Fields&) {}

void CopImpulse::onStart() {
  game().destroy(&object(), kCopLifetime);
}

// ---- shuttles ----

void StarMove::describe(Fields& f) {
  f.priv("_nap", _nap);
  f("speedRotate", speedRotate);
  f("speedMove", speedMove);
}

void StarMove::onFrame() {
  Rigidbody2D* body = object().get<Rigidbody2D>();
  const float dt = game().time().delta();
  const std::optional<float> speed = driveSpeed(speedMove, dt);
  const std::optional<float> turn = driveSpeed(speedRotate, dt);
  // Both values come from the same frame time, so they are empty together and the shuttle never
  // moves without turning.
  if (!body || !speed || !turn) return;
  driveShuttle(*body, _nap, *speed);
  // Rolling left turns one way, rolling right the other.
  body->setTargetAngle(body->angle() + (_nap ? *turn : -*turn));
}

void StarMove::onTriggerEnter(Collider2D& other) {
  const std::string& tag = other.object().tag();
  // Other tags return early; without this, any touch would fall through to the line below and send
  // the shuttle right.
  if (tag != names::DeathColTag && tag != "Finish") return;
  _nap = tag == names::DeathColTag;
  // The picture faces the way it rolls: unmirrored going left, mirrored going right.
  if (auto* sprite = object().get<SpriteRenderer>()) sprite->flipX = !_nap;
}

void CaruselMove::describe(Fields& f) {
  f.priv("_nap", _nap);
  f("speedMove", speedMove);
}

void CaruselMove::onFrame() {
  Rigidbody2D* body = object().get<Rigidbody2D>();
  const std::optional<float> speed = driveSpeed(speedMove, game().time().delta());
  if (!body || !speed) return;
  driveShuttle(*body, _nap, *speed);
}

void CaruselMove::onTriggerEnter(Collider2D& other) {
  const std::string& name = other.object().name();
  // The right-hand collider sends it left and the left-hand one right; any other name keeps the
  // current direction.
  if (name == "RightCollider") _nap = true;
  if (name == "LeftCollider") _nap = false;
}

// ---- falling block ----

void FallingBlock::describe(Fields& f) {
  f.priv("_timeCollision", _timeCollision);
  f("time", time);
}

void FallingBlock::onFrame() {
  if (!_timeCollision) return;
  time -= game().time().delta();
  // The time is not reset once it has run out, so mass and gravity scale are written again every
  // frame, overriding changes made elsewhere.
  if (time > 0) return;
  if (auto* body = object().get<Rigidbody2D>()) {
    body->setMass(1.0f);
    body->setGravityScale(1.0f);
  }
}

void FallingBlock::onTriggerEnter(Collider2D& other) {
  const GameObject& toucher = other.object();
  // The flag is only ever raised here, so a second touch does not restart the countdown.
  if (toucher.tag() == names::PlayerTag || toucher.name() == names::Runner2) _timeCollision = true;
}

// ---- jump pad ----

void Tramplin::describe(Fields& f) {
  f.priv("_jump", _jump);
}

void Tramplin::onFrame() {
  const Vec3 p = object().position();
  // The height is tested before the step, so the last step can pass the rest height: from -3.5 a
  // 0.02 s frame adds 0.2 and the pad stops at -3.3. A pad placed at or above -3.4 does not move.
  if (!_jump || p.y >= kPadRestHeight) return;
  object().setPosition({p.x, p.y + kPadRiseSpeed * game().time().delta(), 0});
}

void Tramplin::onTriggerExit(Collider2D& other) {
  // Waiting for the runner to leave keeps the pad still underneath it.
  if (other.object().tag() == names::PlayerTag) _jump = true;
}

}  // namespace ms
