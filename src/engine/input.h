#pragma once
// Input: pressed-this-frame and held for mouse button 0 (touch acts as it), Space, Escape, R,
// and the pointer's world position. Backends (window events, input scripts, the autopilot,
// replays) feed it between frames. A press is seen by the frame it falls in and by exactly
// one physics step: the first one after it, even when that step comes in a later frame; a
// press made while the game is paused (time scale 0) reaches no physics step at all.
//
// A gamepad's buttons act as keys (see padKey); a key held both on the keyboard and on the
// pad stays held until both let go.

#include <array>
#include <cstdint>

#include "engine/math.h"

namespace ms {

enum class Key { Mouse0, Space, Escape, R };
inline constexpr int kKeyCount = 4;

/// The gamepad buttons the game reads, by place: south is A / cross.
enum class PadButton { South, West, North, Start };
inline constexpr int kPadButtonCount = 4;

/// The key a gamepad button acts as: south presses and holds like Space (the runner's jump),
/// Start is Escape, west and north are R.
Key padKey(PadButton button);

class Input {
 public:
  /// Pressed in this frame; inside a physics step, pressed since the previous step.
  bool pressed(Key k) const;
  /// Held down now.
  bool held(Key k) const { return holders_[index(k)] != 0; }
  /// The pointer in world units.
  Vec2 pointer() const { return pointer_; }

  // Feeding, between frames.
  void keyDown(Key k) { hold(k, kKeyboard, true); }
  void keyUp(Key k) { hold(k, kKeyboard, false); }
  void padDown(PadButton b) { hold(padKey(b), padBit(b), true); }
  void padUp(PadButton b) { hold(padKey(b), padBit(b), false); }
  /// The gamepad went away (unplugged): every button it held is let go.
  void padGone();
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
  /// Forgets the presses no physics step has seen (a paused frame: no step can see them).
  void dropStepPresses() { step_.fill(false); }
  bool pressedThisFrame(Key k) const { return frame_[index(k)]; }
  /// The game comes back from the background (focus lost, a hidden page) in this frame: a run
  /// pauses, as it would for Escape, so the player resumes it.
  void markResumed() { resumed_ = true; }
  bool resumedThisFrame() const { return resumed_; }

 private:
  // Who holds a key: one bit for the keyboard and mouse, one per gamepad button.
  static constexpr std::uint8_t kKeyboard = 1;
  static std::uint8_t padBit(PadButton b) {
    return static_cast<std::uint8_t>(2u << static_cast<int>(b));
  }
  static int index(Key k) { return static_cast<int>(k); }
  void hold(Key k, std::uint8_t holder, bool down);

  std::array<bool, kKeyCount> frame_{};  // pressed in this frame
  std::array<bool, kKeyCount> step_{};   // pressed and not yet seen by a physics step
  std::array<std::uint8_t, kKeyCount> holders_{};
  Vec2 pointer_;
  bool inStep_ = false;
  bool resumed_ = false;
  bool hasPointer_ = false;
};

}  // namespace ms
