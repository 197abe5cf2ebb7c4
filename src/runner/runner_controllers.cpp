#include "runner/runner_controllers.h"

namespace ms {

namespace {
// Points a key adds in the bonus run.
constexpr int kBonusKeyPoints = 10;
}  // namespace

// ---- the pickup contract ----

int elementIndex(std::string_view name) {
  for (std::size_t i = 0; i < kElementNames.size(); ++i) {
    if (kElementNames[i] == name) return static_cast<int>(i);
  }
  return -1;
}

bool collectKey(LevelInterface& level, GameObject& pickup, std::string_view tag, int points) {
  if (pickup.tag() != tag) return false;
  level.creditKey(points);
  pickup.game().destroy(&pickup);
  return true;
}

bool collectElement(LevelInterface& level, GameObject& pickup) {
  const int index = elementIndex(pickup.name());
  if (index < 0) return false;
  level.creditElement(index);
  pickup.game().destroy(&pickup);
  return true;
}

void launchFromJumpPad(Rigidbody2D& body, float jumpForce, Log& log) {
  body.setVelocity({body.velocity().x, jumpForce + kJumpPadBoost});
  log.write("jump", "jump pad");
}

bool jumpPressed(const Input& input) {
  return input.pressed(Key::Mouse0) || input.pressed(Key::Space);
}

void runAndJump(Rigidbody2D& body, const Collider2D* collider, Animator* animator,
                LayerMask whatIsGround, float moveSpeed, float jumpForce, const Input& input,
                bool& grounded, bool* airJump) {
  grounded = collider && collider->touchesLayers(whatIsGround);
  // The run speed is imposed anew on every step, whatever the runner has run into.
  body.setVelocity({moveSpeed, body.velocity().y});
  if (jumpPressed(input)) {
    if (grounded) {
      body.setVelocity({body.velocity().x, jumpForce});
      if (airJump) *airJump = true;
    } else if (airJump && *airJump) {
      body.setVelocity({body.velocity().x, jumpForce});
      *airJump = false;
    }
  }
  if (animator) {
    animator->setFloat("Speed", body.velocity().x);
    animator->setBool("grounded", grounded);
  }
}

// ---- JumpingRunner ----

void JumpingRunner::describeBody(Fields& f) {
  f("jumpForce", jumpForce);
  f("moveSpeed", moveSpeed);
  f.priv("_myRigidbody", _myRigidbody);
  f("grounded", grounded);
  f("whatIsGround", whatIsGround);
  f.priv("_myCollider", _myCollider);
  f.priv("_myAnimator", _myAnimator);
}

void JumpingRunner::onStart() {
  _myRigidbody.bind(&object());
  _myCollider.bind(&object());
  _myAnimator.bind(&object());
}

void JumpingRunner::onPhysicsStep() {
  runAndJumpStep();
}

void JumpingRunner::runAndJumpStep(bool* airJump) {
  if (Rigidbody2D* body = _myRigidbody.get()) {
    runAndJump(*body, _myCollider.get(), _myAnimator.get(), whatIsGround, moveSpeed, jumpForce,
               game().input(), grounded, airJump);
  }
}

// ---- PlayerController ----

void PlayerController::describe(Fields& f) {
  f("levelInterface", levelInterface);
  describeBody(f);
}

void PlayerController::onTriggerEnter(Collider2D& other) {
  GameObject& touched = other.object();
  Rigidbody2D* body = _myRigidbody.get();
  if (touched.tag() == names::TramplinTag && body)
    launchFromJumpPad(*body, jumpForce, game().log());
  LevelInterface* level = levelInterface.get();
  if (!level) return;
  // A pickup already taken in this frame (through a second collider of the runner or a second
  // trigger of the pickup) stays in the scene until the frame ends: credit it only once.
  const bool fresh = !touched.removalPending();
  if (fresh) {
    for (const KeyKind& kind : keys_) collectKey(*level, touched, kind.tag, kind.points);
  }
  if (touched.tag() == names::DeathColTag) level->die();
  if (fresh) collectElement(*level, touched);
  level->uiUpdate();
}

// ---- PlayerControllerBonus ----

void PlayerControllerBonus::describe(Fields& f) {
  f("levelBonusInterface", levelBonusInterface);
  describeBody(f);
}

void PlayerControllerBonus::onTriggerEnter(Collider2D& other) {
  GameObject& touched = other.object();
  LevelBonusInterface* bonus = levelBonusInterface.get();
  if (!bonus) return;
  // A key taken earlier in this frame (by the runner's other collider) counts once.
  if (touched.tag() == names::KeyTag && !touched.removalPending()) {
    bonus->creditKey(kBonusKeyPoints);
    game().destroy(&touched);
  }
  if (touched.tag() == names::DeathColTag) bonus->die();
}

// ---- PlayerControllerDouble ----

void PlayerControllerDouble::describe(Fields& f) {
  PlayerController::describe(f);
  f.priv("_doubleJump", _doubleJump);
}

void PlayerControllerDouble::onFrame() {
  runAndJumpStep(&_doubleJump);
}

}  // namespace ms
