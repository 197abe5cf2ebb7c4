#pragma once
// Input: pressed-this-frame and held for mouse button 0 (touch acts as it), Space, Escape, R,
// and the pointer's world position. Backends (window events, input scripts, the autopilot,
// replays) feed it between frames. A press is seen by the frame it falls in and by exactly
// one physics step: the first one after it, even when that step comes in a later frame.

#include <array>

#include "platform/math.h"

namespace ms {

enum class Key { Mouse0, Space, Escape, R };
inline constexpr int kKeyCount = 4;

class Input {
 public:
  /// Pressed in this frame; inside a physics step, pressed since the previous step.
  bool pressed(Key k) const;
  /// Held down now.
  bool held(Key k) const { return held_[index(k)]; }
  /// The pointer in world units.
  Vec2 pointer() const { return pointer_; }

  // Feeding, between frames.
  void keyDown(Key k);
  void keyUp(Key k);
  void setPointer(Vec2 world) {
    pointer_ = world;
    hasPointer_ = true;
  }
  /// False until a pointer position has been given (headless runs without one).
  bool hasPointer() const { return hasPointer_; }

  // Frame loop side.
  void beginFrame();  ///< clears this frame's presses (call before feeding the frame's input)
  void beginStep() { inStep_ = true; }
  void endStep();  ///< the step has seen its presses
  bool pressedThisFrame(Key k) const { return frame_[index(k)]; }

 private:
  static int index(Key k) { return static_cast<int>(k); }
  std::array<bool, kKeyCount> frame_{};  // pressed in this frame
  std::array<bool, kKeyCount> step_{};   // pressed and not yet seen by a physics step
  std::array<bool, kKeyCount> held_{};
  Vec2 pointer_;
  bool inStep_ = false;
  bool hasPointer_ = false;
};

}  // namespace ms
