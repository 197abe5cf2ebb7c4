// Input from several holders: the gamepad's buttons act as the game's keys, a key held on both
// the keyboard and the pad stays held until both let go, and an unplugged pad lets go.

#include <gtest/gtest.h>

#include "engine/input.h"

namespace ms {
namespace {

TEST(GamepadInput, EachButtonPressesAndHoldsItsKey) {
  struct Case {
    PadButton button;
    Key key;
  };
  // West and North share Key::R, so a failure on that key does not tell the button; the trace
  // prints it. A new Input for each case keeps one button's hold out of the next case.
  for (const Case c : {Case{PadButton::South, Key::Space}, Case{PadButton::West, Key::R},
                       Case{PadButton::North, Key::R}, Case{PadButton::Start, Key::Escape}}) {
    SCOPED_TRACE(static_cast<int>(c.button));
    Input in;
    in.beginFrame();
    in.padDown(c.button);
    EXPECT_TRUE(in.pressedThisFrame(c.key));
    EXPECT_TRUE(in.held(c.key));
    EXPECT_FALSE(in.held(Key::Mouse0));
    // A new frame drops the press but keeps the hold, so only the padUp below ends it.
    in.beginFrame();
    EXPECT_FALSE(in.pressedThisFrame(c.key)) << "held is not pressed again";
    in.padUp(c.button);
    EXPECT_FALSE(in.held(c.key));
  }
}

TEST(GamepadInput, AKeyHeldByTwoHoldersIsOnePressAndHeldUntilBothLetGo) {
  struct Case {
    const char* what;
    bool keyboardLetsGoFirst;
  };
  for (const Case c : {Case{"keyboard first", true}, Case{"pad first", false}}) {
    SCOPED_TRACE(c.what);
    Input in;
    in.beginFrame();
    in.keyDown(Key::Space);
    // Ends the frame in which the keyboard pressed Space. Without this the press seen below could
    // be the keyboard's own, and the check on the pad would prove nothing.
    in.beginFrame();
    in.padDown(PadButton::South);
    EXPECT_FALSE(in.pressedThisFrame(Key::Space)) << "already held: no second press";
    if (c.keyboardLetsGoFirst) {
      in.keyUp(Key::Space);
    } else {
      in.padUp(PadButton::South);
    }
    EXPECT_TRUE(in.held(Key::Space));
    if (c.keyboardLetsGoFirst) {
      in.padUp(PadButton::South);
    } else {
      in.keyUp(Key::Space);
    }
    EXPECT_FALSE(in.held(Key::Space));
  }
}

TEST(GamepadInput, WestAndNorthBothHoldRUntilBothAreUp) {
  Input in;
  in.padDown(PadButton::West);
  in.padDown(PadButton::North);
  // Both buttons hold R, so letting go of West must leave North's hold standing.
  in.padUp(PadButton::West);
  EXPECT_TRUE(in.held(Key::R));
  in.padUp(PadButton::North);
  EXPECT_FALSE(in.held(Key::R));
}

TEST(GamepadInput, AnUnpluggedPadLetsGoOfItsButtonsButNotOfTheKeyboard) {
  Input in;
  in.padDown(PadButton::South);
  in.padDown(PadButton::Start);
  in.keyDown(Key::R);
  // Releases South and Start without a padUp for either. R came from the keyboard, so its hold
  // must outlive the pad.
  in.padGone();
  EXPECT_FALSE(in.held(Key::Space));
  EXPECT_FALSE(in.held(Key::Escape));
  EXPECT_TRUE(in.held(Key::R));
  in.beginFrame();
  in.padDown(PadButton::South);
  EXPECT_TRUE(in.pressedThisFrame(Key::Space)) << "a pad plugged in again presses anew";
}

}  // namespace
}  // namespace ms
