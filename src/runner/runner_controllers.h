#pragma once
// The runner controllers and the pickup contract they share with the run controller.
//
// Every runner reports what it touches to the level's LevelInterface through its small API:
// creditKey (one key, its points and one lifetime key), creditElement (20 points and its flag)
// and die (the progress values stored, then the death sequence). The helpers below recognise
// the pickups, so that each runner controller only decides which of them it uses.

#include <array>
#include <span>
#include <string_view>

#include "engine/game.h"
#include "run/bonus_run.h"
#include "run/contract_names.h"
#include "run/level_interface.h"

namespace ms {

// ---- the pickup contract ----

/// The names of the five element pickups; the element at index i sets flag elem(i + 1).
inline constexpr std::array<std::string_view, 5> kElementNames = names::kElements;
/// Upward speed a jump pad adds on top of the runner's jump force.
inline constexpr float kJumpPadBoost = 15;

/// The index (0..4) of the element with exactly this name, or -1.
int elementIndex(std::string_view name);

// A pickup taken earlier in the frame (by a second collider of the runner, or through a second
// trigger of the pickup) is still in the scene until the frame ends: a runner reads
// pickup.removalPending() once at the start of its trigger event and collects nothing when set.

/// Collects `pickup` when its tag is `tag`: credits the key and removes the pickup (at the
/// end of the frame). Returns true when it was a key of that tag.
bool collectKey(LevelInterface& level, GameObject& pickup, std::string_view tag, int points);
/// Collects `pickup` when it is one of the five elements (by name): credits it and removes it.
/// Returns true when it was an element.
bool collectElement(LevelInterface& level, GameObject& pickup);

/// A jump pad: sets the vertical speed to jumpForce + 15 (on the ground or in the air) and
/// writes "jump" to the log.
void launchFromJumpPad(Rigidbody2D& body, float jumpForce, Log& log);

/// True when mouse button 0 or Space was pressed: in this frame, or inside a physics step
/// since the previous step.
bool jumpPressed(const Input& input);

/// The physics step of the runners that run and jump from the ground: grounded = whether the
/// collider touches whatIsGround; velocity (moveSpeed, current vertical); on a press while
/// grounded, vertical velocity jumpForce; animation "Speed" and "grounded". With `airJump`
/// (the double-jump runner), a ground jump grants one air jump, kept until a press in the air
/// uses it.
void runAndJump(Rigidbody2D& body, const Collider2D* collider, Animator* animator,
                LayerMask whatIsGround, float moveSpeed, float jumpForce, const Input& input,
                bool& grounded, bool* airJump = nullptr);

// ---- runners ----

/// A kind of key a runner collects: its tag and the points it adds.
struct KeyKind {
  std::string_view tag;
  int points = 0;
};
/// "Key": 10 points.
inline constexpr KeyKind kKeys10[] = {{names::KeyTag, 10}};
/// "Key" (10 points) and "Key_20" (20 points).
inline constexpr KeyKind kKeys10And20[] = {{names::KeyTag, 10}, {names::Key20Tag, 20}};

/// What the plain and the bonus runners share: the body that runs right at moveSpeed and jumps
/// at jumpForce on a press while standing on ground of whatIsGround, on the physics step. Needs
/// a Rigidbody2D and a collider on its own object. Each runner lists these fields after its own
/// controller reference (describeBody).
class JumpingRunner : public Behaviour {
 public:
  void onStart() override;
  void onPhysicsStep() override;

  float jumpForce = 0;
  float moveSpeed = 0;
  Ref<Rigidbody2D> _myRigidbody;
  bool grounded = false;
  LayerMask whatIsGround;
  Ref<Collider2D> _myCollider;
  Ref<Animator> _myAnimator;

 protected:
  void describeBody(Fields& f);
  /// One step of running and jumping; airJump, when given, is the air jump still available.
  void runAndJumpStep(bool* airJump = nullptr);
};

/// The plain runner: runs and jumps as JumpingRunner, is launched by jump pads ("Tramplin",
/// also in the air) and reports keys ("Key", 10 points), elements and deadly contacts
/// ("DeathCol") to levelInterface.
class PlayerController : public JumpingRunner {
 public:
  PlayerController() = default;
  void describe(Fields& f) override;
  void onTriggerEnter(Collider2D& other) override;

  Ref<LevelInterface> levelInterface;

 protected:
  explicit PlayerController(std::span<const KeyKind> keys) : keys_(keys) {}

 private:
  std::span<const KeyKind> keys_ = kKeys10;
};

/// The double-jump runner: as PlayerController, but it works on the frame tick, a press in the
/// air jumps once more after a ground jump (the air jump stays available until used, landing
/// or not), and it also collects "Key_20" keys (20 points).
class PlayerControllerDouble final : public PlayerController {
 public:
  PlayerControllerDouble() : PlayerController(kKeys10And20) {}
  void describe(Fields& f) override;
  void onPhysicsStep() override {}
  void onFrame() override;

  bool _doubleJump = false;
};

/// The runner of the bonus level: runs and jumps as JumpingRunner and reports to the
/// bonus controller levelBonusInterface: keys ("Key": one key, 10 points, then the labels) and
/// deadly contacts ("DeathCol"). No jump pads, elements, lifetime counters or achievements.
class PlayerControllerBonus : public JumpingRunner {
 public:
  void describe(Fields& f) override;
  void onTriggerEnter(Collider2D& other) override;

  Ref<LevelBonusInterface> levelBonusInterface;
};

}  // namespace ms
