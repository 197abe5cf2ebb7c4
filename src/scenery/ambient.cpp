/*
 * Three spawners count a pause down by the frame time and clone a template when it runs out, while
 * the movers and the rotator shift or turn their own object a little each frame. Fish and clouds
 * share one spawn step that draws a kind and a height; the machine clones its single element
 * without a draw. Every step is scaled by the frame time, so a frame time of 0 moves nothing and
 * leaves the pauses where they are. The fish spawner also looks up the run's score to choose
 * between its two pools.
 */
#include "scenery/ambient.h"

#include "run/contract_names.h"
#include "run/level_interface.h"
#include "run/scene_steps.h"

namespace ms {

namespace {

/// A star's drift: one unit every six seconds.
constexpr float kStarDriftDivisor = 6.0f;

/// Counts a pause down by the frame time; true when it has run out.
bool due(float& pause, float frameTime) {
  pause -= frameTime;
  // A pause of exactly 0 counts as run out. Nothing is reset here, so a caller that does not set a
  // new pause gets true again on the next frame.
  return pause <= 0;
}

/// The spawn step the spawners share: draws a kind among the pool's first `kinds` templates and
/// a height, then clones that kind at (own x, height, 0) under its template's name. An unset
/// template yields nothing; the draws are made all the same.
GameObject* spawnFrom(Behaviour& spawner, std::span<const TemplateRef> pool, const SpawnPool& plan,
                      int& index, float& height) {
  // Both draws come from the game's shared random source, kind first, so swapping or skipping one
  // would change what later draws return.
  Random& random = spawner.game().random();
  index = random.range(0, plan.kinds);
  height = random.range(plan.yMin, plan.yMax);
  // The plan's count and the list's length are set in different places; this check keeps a count
  // larger than the list from reading past its end.
  if (index < 0 || static_cast<std::size_t>(index) >= pool.size()) return nullptr;
  const Vec3 at{spawner.object().position().x, height, 0};
  return cloneNamedAt(spawner.game(), pool[static_cast<std::size_t>(index)], at);
}

}  // namespace

// ---- fish ----

void NewFishSpawn::describe(Fields& f) {
  f("fish_1", fish_1);
  f("fish_2", fish_2);
  f("fish_3", fish_3);
  f("fish_4", fish_4);
  f("fish_5", fish_5);
  f("fish_6", fish_6);
  f("fish_7", fish_7);
  f("fish_8", fish_8);
  f("fish_9", fish_9);
  f("fish_10", fish_10);
  f("fish_11", fish_11);
  f("timeSpawnMin", timeSpawnMin);
  f("timeSpawnMax", timeSpawnMax);
  f.priv("_timeSpawn", _timeSpawn);
  f.priv("_newFish", _newFish);
  f.priv("_newFishSpawn", _newFishSpawn);
  f.priv("_indexFish", _indexFish);
  f.priv("_positionFish", _positionFish);
}

void NewFishSpawn::onStart() {
  // Drawing the first pause here keeps a fish from appearing on the very first frame when
  // timeSpawnMin is above 0.
  _timeSpawn = game().random().range(timeSpawnMin, timeSpawnMax);
  _newFish = {fish_1, fish_2, fish_3, fish_4, fish_5, fish_6};
}

void NewFishSpawn::onFrame() {
  if (!due(_timeSpawn, game().time().delta())) return;
  const LevelInterface* controller = findLevelInterface(game());
  // Leaving before the pause is drawn again keeps it run out, so the lookup is repeated every
  // frame and a fish comes as soon as the controller is found.
  if (!controller) return;
  const bool full = controller->score >= kFullFishScore;
  if (full) {
    // The first six entries keep their places, so a draw of 0 to 5 means the same fish in either
    // pool; 6 to 10 exist only from a score of 2500 on.
    _newFish = {fish_1, fish_2, fish_3, fish_4,  fish_5, fish_6,
                fish_7, fish_8, fish_9, fish_10, fish_11};
  }
  _timeSpawn = game().random().range(timeSpawnMin, timeSpawnMax);
  GameObject* fish =
      spawnFrom(*this, _newFish, full ? kFullFishPool : kSmallFishPool, _indexFish, _positionFish);
  // The last fish stays referenced when a draw yields nothing.
  if (fish) _newFishSpawn = fish;
}

// ---- clouds ----

void NewCloudSpawn::describe(Fields& f) {
  f("cloud_1", cloud_1);
  f("cloud_2", cloud_2);
  f("cloud_3", cloud_3);
  f("cloud_4", cloud_4);
  f("cloud_5", cloud_5);
  f("timeSpawnMin", timeSpawnMin);
  f("timeSpawnMax", timeSpawnMax);
  f.priv("_timeSpawn", _timeSpawn);
  f.priv("_newCloud", _newCloud);
  f.priv("_newCloudSpawn", _newCloudSpawn);
  f.priv("_indexCloud", _indexCloud);
}

void NewCloudSpawn::onStart() {
  _timeSpawn = game().random().range(timeSpawnMin, timeSpawnMax);
  _newCloud = {cloud_1, cloud_2, cloud_3, cloud_4, cloud_5};
}

void NewCloudSpawn::onFrame() {
  if (!due(_timeSpawn, game().time().delta())) return;
  // The new pause is set before the clone is tried, so an unset template costs a whole pause
  // rather than a retry on the next frame.
  _timeSpawn = game().random().range(timeSpawnMin, timeSpawnMax);
  float height = 0;
  if (GameObject* cloud = spawnFrom(*this, _newCloud, kCloudPool, _indexCloud, height)) {
    _newCloudSpawn = cloud;
  }
}

// ---- machines ----

void BGStanok_1::describe(Fields& f) {
  f("timeOn", timeOn);
  f("element", element);
  f.priv("_elem", _elem);
}

void BGStanok_1::onFrame() {
  if (!due(timeOn, game().time().delta())) return;
  // The overshoot is dropped: 0.01 s left and a 0.03 s frame give -0.02, and the next part still
  // waits the full 2 s.
  timeOn = kMachinePeriod;
  if (GameObject* part = cloneAt(game(), element, object().position())) _elem = part;
}

// ---- movers ----

void FishMove::describe(Fields& f) {
  f("speedMoveFishMin", speedMoveFishMin);
  f("speedMoveFishMax", speedMoveFishMax);
  f.priv("_speedMoveFish", _speedMoveFish);
}

void FishMove::onStart() {
  // The bounds are integers, so the upper one is left out: 2 and 5 give a speed of 2, 3 or 4.
  _speedMoveFish = static_cast<float>(game().random().range(speedMoveFishMin, speedMoveFishMax));
  game().destroy(&object(), kFishLifetime);
}

void FishMove::onFrame() {
  const Vec3 p = object().position();
  // At speed 3 a frame of 0.02 s moves the fish 0.06 to the left.
  object().setPosition({p.x - _speedMoveFish * game().time().delta(), p.y, p.z});
}

void MeduzaMove::describe(Fields& f) {
  f("speedMeduza", speedMeduza);
}

void MeduzaMove::onFrame() {
  const Vec3 p = object().position();
  object().setPosition({p.x, p.y + speedMeduza * game().time().delta(), p.z});
}

void ZvezdyMove::onFrame() {
  const Vec3 p = object().position();
  object().setPosition({p.x - game().time().delta() / kStarDriftDivisor, p.y, 0});
}

void ZvezdyMove::onTriggerEnter(Collider2D& other) {
  // Matched by the object's exact name, not its tag, so renaming the end line would leave stars
  // drifting on.
  if (other.object().name() != names::EndLineTiles) return;
  // The star's body goes with it at the end of the frame, before any further physics step.
  game().destroy(&object());
}

// ---- rotators ----

void Rotator::describe(Fields& f) {
  f("speed", speed);
}

void Rotator::onFrame() {
  // Adds to the local angle, so a turning parent adds its own rotation; at speed 90 a 0.02 s frame
  // turns it 1.8 degrees.
  object().setLocalRotation(object().localRotation() + speed * game().time().delta());
}

}  // namespace ms
