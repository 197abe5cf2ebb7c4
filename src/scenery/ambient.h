#pragma once
// Scenery that comes and goes by itself: spawners that clone fish, clouds or machine parts at
// their own place, and movers and rotators on the spawned or placed objects. None of it touches
// the rules of a run; only the fish spawner reads the run's score.

#include <span>
#include <vector>

#include "engine/game.h"

namespace ms {

/// What one draw of a spawner takes from: the first `kinds` templates of its pool, placed at a
/// height drawn in [yMin, yMax] (both ends included).
struct SpawnPool {
  int kinds = 0;
  float yMin = 0;
  float yMax = 0;
};

/// Fish: six kinds between -4 and 7 while the score is at most 2499, then all eleven between
/// -4 and 6.6.
inline constexpr SpawnPool kSmallFishPool{6, -4.0f, 7.0f};
inline constexpr SpawnPool kFullFishPool{11, -4.0f, 6.6f};
inline constexpr int kFullFishScore = 2500;
/// Clouds: five kinds, always at height 5.27.
inline constexpr SpawnPool kCloudPool{5, 5.27f, 5.27f};

/// Clones one fish every random pause (timeSpawnMin..timeSpawnMax) at (own x, a drawn height,
/// 0), named after its template. Needs the run controller on "LevelInterface" for the score;
/// without it nothing spawns.
class NewFishSpawn : public Behaviour {
 public:
  void describe(Fields& f) override;
  void onStart() override;
  void onFrame() override;

  TemplateRef fish_1, fish_2, fish_3, fish_4, fish_5, fish_6, fish_7, fish_8, fish_9, fish_10,
      fish_11;
  float timeSpawnMin = 0;
  float timeSpawnMax = 0;
  float _timeSpawn = 0;
  std::vector<TemplateRef> _newFish;
  ObjectRef _newFishSpawn;
  int _indexFish = 0;
  float _positionFish = 0;
};

/// Clones one of five clouds every random pause at (own x, 5.27, 0), named after its template.
class NewCloudSpawn : public Behaviour {
 public:
  void describe(Fields& f) override;
  void onStart() override;
  void onFrame() override;

  TemplateRef cloud_1, cloud_2, cloud_3, cloud_4, cloud_5;
  float timeSpawnMin = 0;
  float timeSpawnMax = 0;
  float _timeSpawn = 0;
  std::vector<TemplateRef> _newCloud;
  ObjectRef _newCloudSpawn;
  int _indexCloud = 0;
};

/// Seconds between two parts a machine drops, after its first.
inline constexpr float kMachinePeriod = 2.0f;

/// A machine behind the track: drops `element` at its own place (z = 0, name kept) once timeOn
/// has run out, then every 2 s.
class BGStanok_1 : public Behaviour {
 public:
  void describe(Fields& f) override;
  void onFrame() override;

  float timeOn = 0;
  TemplateRef element;
  ObjectRef _elem;
};

/// How long a fish lives, in seconds of game time.
inline constexpr float kFishLifetime = 20.0f;

/// Swims left at a whole speed drawn in [speedMoveFishMin, speedMoveFishMax) when it starts;
/// removes itself 20 s later.
class FishMove : public Behaviour {
 public:
  void describe(Fields& f) override;
  void onStart() override;
  void onFrame() override;

  int speedMoveFishMin = 0;
  int speedMoveFishMax = 0;
  float _speedMoveFish = 0;
};

/// Drifts up (or down, with a negative speed) at speedMeduza units per second.
class MeduzaMove : public Behaviour {
 public:
  void describe(Fields& f) override;
  void onFrame() override;

  float speedMeduza = 0;
};

/// A star drifting left at a sixth of a unit per second on the z = 0 plane; it removes itself,
/// rigid body and all, when it meets the tile end line.
class ZvezdyMove : public Behaviour {
 public:
  void describe(Fields&) override {}
  void onFrame() override;
  void onTriggerEnter(Collider2D& other) override;
};

/// Turns its object about z by `speed` degrees per second of game time. RotateMul and
/// RotateOptions are the two names it goes by.
class Rotator : public Behaviour {
 public:
  void describe(Fields& f) override;
  void onFrame() override;

  float speed = 0;
};

class RotateMul final : public Rotator {};
class RotateOptions final : public Rotator {};

}  // namespace ms
