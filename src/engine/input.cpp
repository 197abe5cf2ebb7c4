/*
 * Keeps each press twice, for the frame and for the next physics step, since the two are cleared
 * at different times, and keeps a bit per holder so that one key can have several.
 */
#include "engine/input.h"

namespace ms {

namespace {

// What each gamepad button does, by PadButton.
constexpr Key kPadKeys[kPadButtonCount] = {
    Key::Space,   // south
    Key::R,       // west
    Key::R,       // north
    Key::Escape,  // Start
};

}  // namespace

Key padKey(PadButton button) {
  return kPadKeys[static_cast<int>(button)];
}

bool Input::pressed(Key k) const {
  return inStep_ ? step_[index(k)] : frame_[index(k)];
}

void Input::hold(Key k, std::uint8_t holder, bool down) {
  std::uint8_t& holders = holders_[index(k)];
  if (down) {
    // A second holder is no new press: pad south while Space is down only adds its bit.
    if (holders == 0) {
      frame_[index(k)] = true;
      step_[index(k)] = true;
    }
    holders |= holder;
  } else {
    holders &= static_cast<std::uint8_t>(~holder);
  }
}

void Input::padGone() {
  for (int b = 0; b < kPadButtonCount; ++b) padUp(static_cast<PadButton>(b));
}

void Input::beginFrame() {
  frame_.fill(false);
  resumed_ = false;
}

void Input::endStep() {
  step_.fill(false);
  inStep_ = false;
}

}  // namespace ms
