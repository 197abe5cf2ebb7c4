#include "runner/flying_runners.h"

#include "runner/runner_controllers.h"

namespace ms {

// ---- what both flyers share ----

void FlyingRunner::describeFlight(Fields& f) {
  f("levelInterface", levelInterface);
  f("jumpForce", jumpForce);
  f("moveSpeed", moveSpeed);
  f.priv("_myRigidbody", _myRigidbody);
  f.priv("_myCollider", _myCollider);
  f.priv("_myAnimator", _myAnimator);
}

void FlyingRunner::onStart() {
  _myRigidbody.bind(&object());
  _myCollider.bind(&object());
  _myAnimator.bind(&object());
}

FlightInput FlyingRunner::fly(Rigidbody2D& body) {
  body.setVelocity({moveSpeed, body.velocity().y});
  // Held: button 0 or Space down in this frame. Running: the controller's pause flag is true
  // (it is true while the run is not paused); without a controller nothing runs.
  const Input& input = game().input();
  const LevelInterface* level = levelInterface.get();
  const FlightInput read{input.held(Key::Mouse0) || input.held(Key::Space), level && level->pause};
  if (read.climbing()) {
    body.setVelocity({body.velocity().x, jumpForce});
    // Above the ceiling the runner is put back onto it; it rises again during the physics
    // update and is put back on the next frame.
    const Vec3 at = object().position();
    if (at.y > FlightRules::kCeiling) object().setPosition({at.x, FlightRules::kCeiling, at.z});
  }
  return read;
}

void FlyingRunner::finishFrame(Rigidbody2D& body) {
  LevelInterface* level = levelInterface.get();
  if (level && object().position().y < FlightRules::kFallLimit) level->die();
  if (Animator* animator = _myAnimator.get()) animator->setFloat("Speed", body.velocity().x);
}

void FlyingRunner::onTriggerEnter(Collider2D& other) {
  LevelInterface* level = levelInterface.get();
  if (!level) return;
  GameObject& touched = other.object();
  // A pickup already taken in this frame stays in the scene until the frame ends.
  const bool fresh = !touched.removalPending();
  if (fresh) collectKey(*level, touched, FlightRules::kKeyTag, FlightRules::kKeyPoints);
  if (touched.tag() == names::DeathColTag) level->die();
  if (fresh) collectElement(*level, touched);
  level->uiUpdate();
}

// ---- PlayerControllerGravitation ----

void PlayerControllerGravitation::describe(Fields& f) {
  describeFlight(f);
  f.priv("_rotTi", _rotTi);
}

void PlayerControllerGravitation::tilt(float by) {
  _rotTi += by;
  object().setRotation(_rotTi);
}

void PlayerControllerGravitation::onFrame() {
  Rigidbody2D* body = _myRigidbody.get();
  if (!body) return;
  Animator* animator = _myAnimator.get();
  const FlightInput input = fly(*body);
  if (input.climbing()) {
    if (_rotTi <= TiltRules::kUpLimit) tilt(TiltRules::kUpStep);
    if (animator) animator->setBool("grounded", true);
  } else if (input.running) {
    if (_rotTi >= TiltRules::kDownLimit) tilt(-TiltRules::kDownStep);
    if (animator) animator->setBool("grounded", false);
  }
  finishFrame(*body);
}

// ---- PlayerControllerGravitation2 ----

void PlayerControllerGravitation2::describe(Fields& f) {
  f("jetpack", jetpack);
  describeFlight(f);
  f.priv("_jetpackActive", _jetpackActive);
}

void PlayerControllerGravitation2::AdjustJetpack(bool jetpackActive) {
  if (ParticleSystem* jet = jetpack.get()) {
    jet->rate = jetpackActive ? JetRules::kFiringRate : JetRules::kIdleRate;
  }
}

void PlayerControllerGravitation2::onFrame() {
  Rigidbody2D* body = _myRigidbody.get();
  if (!body) return;
  // The jet shows its dim colour whenever it does not lift, paused or not.
  _jetpackActive = fly(*body).climbing();
  if (ParticleSystem* jet = jetpack.get()) {
    jet->startColor = _jetpackActive ? JetRules::kFiring : JetRules::kIdle;
  }
  finishFrame(*body);
  AdjustJetpack(_jetpackActive);
}

}  // namespace ms
