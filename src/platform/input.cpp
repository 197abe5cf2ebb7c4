/*
 * Records each new press twice, for the frame and for the next physics step, so that neither
 * reader uses up the other's.
 */
#include "platform/input.h"

namespace ms {

bool Input::pressed(Key k) const {
  return inStep_ ? step_[index(k)] : frame_[index(k)];
}

void Input::keyDown(Key k) {
  const int i = index(k);
  // A repeated key-down while held is no new press.
  if (!held_[i]) {
    frame_[i] = true;
    step_[i] = true;
  }
  held_[i] = true;
}

void Input::keyUp(Key k) {
  held_[index(k)] = false;
}

void Input::beginFrame() {
  frame_.fill(false);
}

void Input::endStep() {
  step_.fill(false);
  inStep_ = false;
}

}  // namespace ms
