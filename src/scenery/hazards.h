#pragma once
// Obstacles on the track: turrets and their projectiles, shuttles, falling blocks and jump
// pads. None of them harms the runner itself: the runner dies on objects tagged "DeathCol" and
// is launched by objects tagged "Tramplin", whatever carries these tags.

#include <optional>

#include "engine/game.h"

namespace ms {

/// The drive rule of the moving obstacles: a drive value is a distance per rendered frame, so
/// the speed is value / frame time. Empty when the frame time is 0 (paused): the caller then
/// leaves its body as it is.
std::optional<float> driveSpeed(float value, float frameTime);

/// Seconds between two shots of a turret after its first one.
inline constexpr float kTurretPeriod = 2.0f;

/// Counts a turret's delay down by the frame time; true when it fires, the delay then set back
/// to the period (what the countdown overshot is dropped).
bool turretFires(float& timeShoot, float frameTime);

/// Fires a shot every 2 s (the first after timeShoot): clones starShoot at the turret (z = 0).
class Turell_1 : public Behaviour {
 public:
  void describe(Fields& f) override;
  void onFrame() override;

  float timeShoot = kTurretPeriod;
  TemplateRef starShoot;
  ObjectRef _star;
};

/// As Turell_1, cloning copShoot at (x - vostX, y - vostY, 0) of the turret.
class Turell_2 : public Behaviour {
 public:
  void describe(Fields& f) override;
  void onFrame() override;

  float timeShoot = kTurretPeriod;
  TemplateRef copShoot;
  ObjectRef _cop;
  float vostX = 0;
  float vostY = 0;
};

/// A projectile flying sideways by the drive rule (its vertical speed kept); removed when it
/// enters an object tagged "StarDeath".
class StarImpulse : public Behaviour {
 public:
  void describe(Fields& f) override;
  void onFrame() override;
  void onTriggerEnter(Collider2D& other) override;

  float impulse = 0;
};

/// A projectile flying sideways by the drive rule; removed 1 s after it starts or when it
/// leaves an object tagged "StarDeath".
class StrelaImpulse : public Behaviour {
 public:
  void describe(Fields& f) override;
  void onStart() override;
  void onFrame() override;
  void onTriggerExit(Collider2D& other) override;

  float impulse = 0;
};

/// A projectile that stays where it was placed and is removed 0.5 s after it starts.
class CopImpulse : public Behaviour {
 public:
  void describe(Fields& f) override;
  void onStart() override;
};

/// A rolling shuttle: moves left (_nap) or right by the drive rule with no vertical speed,
/// turning with the direction. "DeathCol" sends it left with its sprite unmirrored, "Finish"
/// sends it right mirrored.
class StarMove : public Behaviour {
 public:
  void describe(Fields& f) override;
  void onFrame() override;
  void onTriggerEnter(Collider2D& other) override;

  bool _nap = true;
  float speedRotate = 0;
  float speedMove = 0;
};

/// A shuttle moving left (_nap) or right by the drive rule with no vertical speed; the objects
/// named "RightCollider" and "LeftCollider" send it left and right, whatever their tags.
class CaruselMove : public Behaviour {
 public:
  void describe(Fields& f) override;
  void onFrame() override;
  void onTriggerEnter(Collider2D& other) override;

  bool _nap = true;
  float speedMove = 0;
};

/// A hanging block that falls `time` seconds after the runner ("Player", or "timen_2" of the
/// bonus run) first touches it, by getting mass 1 and gravity scale 1.
class FallingBlock : public Behaviour {
 public:
  void describe(Fields& f) override;
  void onFrame() override;
  void onTriggerEnter(Collider2D& other) override;

  bool _timeCollision = false;
  float time = 0;
};

/// A jump pad that, once the runner has left it, rises at 10 per second until its y reaches
/// -3.4, then rests there.
class Tramplin : public Behaviour {
 public:
  void describe(Fields& f) override;
  void onFrame() override;
  void onTriggerExit(Collider2D& other) override;

  bool _jump = false;
};

}  // namespace ms
