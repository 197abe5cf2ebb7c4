/*
 * Picks the sprite an animator shows now: choosePose() tests the controller's conditions through a
 * lookup into the animator's parameters, and a clock kept per animator turns the pose's fps into a
 * frame index. The clocks live in states_ and move at most once per game frame, so asking twice in
 * a frame does not speed a pose up.
 */
#include "render/pose_tracker.h"

#include <algorithm>
#include <cmath>

#include "render/drawn_transform.h"

namespace ms {

const SpriteDef* PoseTracker::sprite(const Game& game, const GameObject& o, const Animator& anim,
                                     const ControllerDef& controller, float dt) {
  auto lookup = [&](std::string_view name, float& value) {
    for (const Animator::Parameter& p : anim.parameters()) {
      if (p.name == name) {
        value = p.value;
        return true;
      }
    }
    if (name == "vy") {
      const GameObject* carrier = nullptr;
      if (const Rigidbody2D* rb = nearestBody(o, &carrier)) {
        value = rb->velocity().y;
        return true;
      }
    }
    return false;
  };
  const int pose = choosePose(controller, lookup);
  if (pose < 0) return nullptr;
  auto [it, fresh] = states_.try_emplace(&anim);
  State& st = it->second;
  // The key is a bare address, which a new animator may reuse after an old one died; the expired
  // owner reveals that and the state starts over.
  if (fresh || st.owner.expired() || st.owner.lock().get() != &anim) {
    st = State{};
    st.owner = std::const_pointer_cast<Component>(anim.shared_from_this());
  }
  const PoseDef& def = controller.poses[static_cast<std::size_t>(pose)];
  if (st.seenFrame != game.time().frame()) {
    st.seenFrame = game.time().frame();
    if (st.pose != pose) {
      st.pose = pose;
      st.clock = 0;
    } else {
      float rate = 1;
      if (!def.speedParam.empty()) {
        float v = 0;
        // With speedRef 2 a parameter of 3 runs the clock 1.5 times as fast; a negative ratio
        // holds it still.
        rate = lookup(def.speedParam, v) ? std::max(0.0f, v / def.speedRef) : 1.0f;
      }
      st.clock += static_cast<double>(dt) * rate;
    }
  }
  std::size_t index = 0;
  if (def.frames.size() > 1 && def.fps > 0) {
    index = static_cast<std::size_t>(std::floor(st.clock * def.fps)) % def.frames.size();
  }
  return library_.find(def.frames[index]);
}

void PoseTracker::dropRemoved() {
  std::erase_if(states_, [](const auto& entry) { return entry.second.owner.expired(); });
}

}  // namespace ms
