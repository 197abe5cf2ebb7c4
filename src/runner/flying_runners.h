#pragma once
// The hold-to-fly runners of the flying levels. While mouse button 0 or Space is held (and the
// run is not paused) the runner rises at jumpForce; let go, gravity pulls it down. A ceiling
// holds it at height 6.1 and falling below -5 ends the run. Both run on the frame tick, know
// one key kind ("Key_20", 20 points), elements and deadly contacts, and ignore "Key" keys and
// jump pads.
//
// PlayerControllerGravitation tilts the runner's body: up in steps of 1.5 degrees per frame
// while climbing, down in steps of 0.5 while sinking, between -120 and -65 degrees (the flyer's
// sprite points along its local +y, so -90 is level flight). PlayerControllerGravitation2 fires
// a jet instead: bright and dense while climbing, dim and sparse otherwise.

#include "engine/game.h"
#include "run/contract_names.h"
#include "run/level_interface.h"

namespace ms {

/// The flight rules both flyers share.
struct FlightRules {
  static constexpr float kCeiling = 6.1f;     ///< a held climb is put back to this height
  static constexpr float kFallLimit = -5.0f;  ///< below this the run is lost
  static constexpr std::string_view kKeyTag = names::Key20Tag;
  static constexpr int kKeyPoints = 20;
};

/// The tilt of PlayerControllerGravitation, in degrees about (0, 0, 1), stepped per frame tick.
struct TiltRules {
  static constexpr float kStart = -120;
  static constexpr float kUpLimit = -65;     ///< climbing tilts up while at or below this
  static constexpr float kDownLimit = -120;  ///< sinking tilts down while at or above this
  static constexpr float kUpStep = 1.5f;
  static constexpr float kDownStep = 0.5f;
};

/// The jet of PlayerControllerGravitation2.
struct JetRules {
  static constexpr Color kFiring{1, 0.53f, 0.0157f, 1};
  static constexpr Color kIdle{0.855f, 0.7f, 0.447f, 0.3f};
  static constexpr float kFiringRate = 300;  ///< particles per second
  static constexpr float kIdleRate = 90;
};

/// What one flight step decided: whether the climb was applied (held and running) and whether
/// the run is running at all (not paused).
struct FlightInput {
  bool held = false;
  bool running = false;
  bool climbing() const { return held && running; }
};

/// What both flyers carry and do alike: the fields they share (listed by describeFlight in
/// their declaration order), taking the runner's parts at start, and the pickups.
class FlyingRunner : public Behaviour {
 public:
  void onStart() override;
  /// Keys tagged "Key_20", deadly contacts and elements; "Key" keys and jump pads pass by.
  void onTriggerEnter(Collider2D& other) override;

  Ref<LevelInterface> levelInterface;
  float jumpForce = 0;
  float moveSpeed = 0;
  Ref<Rigidbody2D> _myRigidbody;
  Ref<Collider2D> _myCollider;
  Ref<Animator> _myAnimator;

 protected:
  void describeFlight(Fields& f);
  /// The shared start of a frame tick: runs at moveSpeed and, when held and running, climbs
  /// at jumpForce up to the ceiling. Returns what it read (nothing when there is no body).
  FlightInput fly(Rigidbody2D& body);
  /// The shared end of a frame tick: the fall limit, then "Speed".
  void finishFrame(Rigidbody2D& body);
};

/// The tilting flyer.
class PlayerControllerGravitation : public FlyingRunner {
 public:
  void describe(Fields& f) override;
  void onFrame() override;

  float _rotTi = TiltRules::kStart;

 private:
  void tilt(float by);
};

/// The jet flyer.
class PlayerControllerGravitation2 : public FlyingRunner {
 public:
  void describe(Fields& f) override;
  void onFrame() override;

  /// The jet's emission rate: 300 particles per second while firing, 90 otherwise.
  void AdjustJetpack(bool jetpackActive);

  Ref<ParticleSystem> jetpack;
  bool _jetpackActive = false;
};

}  // namespace ms
