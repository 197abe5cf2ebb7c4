// The window's event mapping, on SDL's dummy video driver: keys, mouse and touch into Input
// with world pointer positions, suspension on focus loss, F3, and closing.

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/window.h"
#include "render/scene_renderer.h"

namespace ms {
namespace {

// Drives the window with synthetic events and reads the effect from the game's input, the screen
// UI and the scene renderer. A test pushes events onto SDL's queue, then pump() starts an input
// frame and lets the window handle them, so events pushed together land in the same frame. The
// fixture opens a 320 x 180 window and places a camera 10 units high at (5, 1), which makes 18
// pixels a unit and puts pixel (160, 90) at that point. Suspension changes are collected in order.
// The last test opens its own window, as it needs the software renderer.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    std::string error;
    // Where no window can be opened the tests are skipped, and SetUp returns before anything uses
    // the renderer.
    if (!window.open(320, 180, false, RendererChoice::Auto, error)) GTEST_SKIP() << error;
    scene = std::make_unique<SceneRenderer>(window.renderer(), lib);
    window.attach(scene.get());
    GameObject* cam = game.createObject("Main Camera");
    cam->add<Camera>().height = 10;
    cam->setLocalPosition({5, 1, -10});
    window.onSuspendChanged = [this](bool s) { changes.push_back(s); };
    pump();  // whatever the driver sent on its own
  }

  // beginFrame() comes first so that a press from the previous frame no longer counts as new,
  // while a held key stays held. The result turns false when the window is asked to close.
  bool pump() {
    game.input().beginFrame();
    return window.pumpEvents(game);
  }
  void key(SDL_Keycode k, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = k;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&e);
  }
  void windowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    e.window.windowID = SDL_GetWindowID(window.window());
    SDL_PushEvent(&e);
  }

  // Members are destroyed in reverse order, so the scene, built on the window's renderer and lib,
  // goes before both of them.
  Game game{GameConfig{}};
  SpriteLibrary lib;
  Window window;
  std::unique_ptr<SceneRenderer> scene;
  std::vector<bool> changes;
};

TEST_F(WindowTest, KeysMapToTheGamesKeys) {
  struct Case {
    SDL_Keycode sdl;
    Key key;
  };
  for (const Case c : {Case{SDLK_SPACE, Key::Space}, Case{SDLK_ESCAPE, Key::Escape},
                       Case{SDLK_AC_BACK, Key::Escape}, Case{SDLK_r, Key::R}}) {
    key(c.sdl, true);
    ASSERT_TRUE(pump());
    EXPECT_TRUE(game.input().pressedThisFrame(c.key));
    EXPECT_TRUE(game.input().held(c.key));
    // The release also readies the next case: Escape comes twice in a row, and its second press
    // must count as new.
    key(c.sdl, false);
    pump();
    EXPECT_FALSE(game.input().held(c.key));
    EXPECT_FALSE(game.input().pressedThisFrame(c.key));
  }
}

TEST_F(WindowTest, MouseAndTouchActAsButtonZeroAtTheirWorldPosition) {
  SDL_Event down{};
  down.type = SDL_MOUSEBUTTONDOWN;
  down.button.button = SDL_BUTTON_LEFT;
  down.button.state = SDL_PRESSED;
  down.button.x = 160 + 18;  // one unit right of the view centre (18 pixels a unit)
  down.button.y = 90 - 36;   // two units up
  SDL_PushEvent(&down);
  pump();
  EXPECT_TRUE(game.input().pressedThisFrame(Key::Mouse0));
  // The click is 18 pixels right and 36 up from the centre, so x is 5 + 1 = 6 and y is 1 + 2 = 3;
  // pixel rows grow downwards, world y upwards.
  EXPECT_NEAR(game.input().pointer().x, 6, 1e-3f);
  EXPECT_NEAR(game.input().pointer().y, 3, 1e-3f);
  // Widgets are hit on the window's drawable pixels.
  EXPECT_FLOAT_EQ(game.screenUi().screenSize.x, 320);
  EXPECT_FLOAT_EQ(game.screenUi().screenSize.y, 180);
  SDL_Event up = down;
  up.type = SDL_MOUSEBUTTONUP;
  up.button.state = SDL_RELEASED;
  SDL_PushEvent(&up);
  pump();
  EXPECT_FALSE(game.input().held(Key::Mouse0));

  SDL_Event finger{};
  finger.type = SDL_FINGERDOWN;
  finger.tfinger.fingerId = 7;
  finger.tfinger.x = 0.25f;  // a quarter across: 80 px, 80 / 18 units left of centre
  // Finger positions are fractions of the window, not pixels: 0.5 * 180 = 90 is the middle row, so
  // y stays at the camera's 1.
  finger.tfinger.y = 0.5f;
  SDL_PushEvent(&finger);
  pump();
  EXPECT_TRUE(game.input().pressedThisFrame(Key::Mouse0));
  EXPECT_NEAR(game.input().pointer().x, 5 - 80.0f / 18, 1e-3f);
  EXPECT_NEAR(game.input().pointer().y, 1, 1e-3f);
  // A second finger is ignored; the first one's lift releases the button.
  SDL_Event other = finger;
  other.tfinger.fingerId = 8;
  other.type = SDL_FINGERUP;
  SDL_PushEvent(&other);
  pump();
  EXPECT_TRUE(game.input().held(Key::Mouse0));
  finger.type = SDL_FINGERUP;
  SDL_PushEvent(&finger);
  pump();
  EXPECT_FALSE(game.input().held(Key::Mouse0));
}

TEST_F(WindowTest, GamepadButtonsMapToTheGamesKeysAndAnUnpluggedPadLetsGo) {
  struct Case {
    Uint8 button;
    Key key;
  };
  auto padButton = [](Uint8 button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.button = button;
    e.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&e);
  };
  for (const Case c :
       {Case{SDL_CONTROLLER_BUTTON_A, Key::Space}, Case{SDL_CONTROLLER_BUTTON_START, Key::Escape},
        Case{SDL_CONTROLLER_BUTTON_X, Key::R}, Case{SDL_CONTROLLER_BUTTON_Y, Key::R}}) {
    SCOPED_TRACE(static_cast<int>(c.button));
    padButton(c.button, true);
    pump();
    EXPECT_TRUE(game.input().pressedThisFrame(c.key));
    EXPECT_TRUE(game.input().held(c.key));
    padButton(c.button, false);
    pump();
    EXPECT_FALSE(game.input().held(c.key));
  }
  padButton(SDL_CONTROLLER_BUTTON_B, true);  // not one the game reads
  pump();
  for (Key k : {Key::Mouse0, Key::Space, Key::Escape, Key::R}) {
    EXPECT_FALSE(game.input().held(k));
  }
  padButton(SDL_CONTROLLER_BUTTON_A, true);
  pump();
  SDL_Event removed{};
  removed.type = SDL_CONTROLLERDEVICEREMOVED;
  // The id is arbitrary and no button-up is pushed, so the removal event alone must release Space.
  removed.cdevice.which = 12345;
  SDL_PushEvent(&removed);
  pump();
  EXPECT_FALSE(game.input().held(Key::Space));
}

TEST_F(WindowTest, FocusLossSuspendsUntilFocusReturns) {
  // Events the driver sent during SetUp may already have been recorded.
  changes.clear();
  windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  ASSERT_TRUE(pump());
  EXPECT_TRUE(window.suspended());
  windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  pump();
  EXPECT_FALSE(window.suspended());
  // The app-level events suspend and resume just as focus does, so the list gains a second true,
  // false pair.
  SDL_Event bg{};
  bg.type = SDL_APP_WILLENTERBACKGROUND;
  SDL_PushEvent(&bg);
  pump();
  EXPECT_TRUE(window.suspended());
  bg.type = SDL_APP_DIDENTERFOREGROUND;
  SDL_PushEvent(&bg);
  pump();
  EXPECT_EQ(changes, (std::vector<bool>{true, false, true, false}));
  // Time spent away does not count: the first frame after returning is short.
  EXPECT_LT(window.frameSeconds(), 0.2f);
}

TEST_F(WindowTest, AScriptedRunIgnoresThePlayersPointerAndFocus) {
  window.playerPointer = false;
  window.suspendOnFocusLoss = false;
  // The pointer events below would move this position or press the button if they got through; the
  // pump must leave (1, 2) as it is.
  game.input().setPointer({1, 2});  // the script's
  SDL_Event down{};
  down.type = SDL_MOUSEBUTTONDOWN;
  down.button.button = SDL_BUTTON_LEFT;
  down.button.state = SDL_PRESSED;
  down.button.x = 200;
  down.button.y = 20;
  SDL_PushEvent(&down);
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.x = 10;
  motion.motion.y = 10;
  SDL_PushEvent(&motion);
  SDL_Event finger{};
  finger.type = SDL_FINGERDOWN;
  finger.tfinger.x = 0.9f;
  SDL_PushEvent(&finger);
  windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  ASSERT_TRUE(pump());
  EXPECT_FALSE(game.input().held(Key::Mouse0));
  EXPECT_FLOAT_EQ(game.input().pointer().x, 1);
  EXPECT_FLOAT_EQ(game.input().pointer().y, 2);
  EXPECT_FALSE(window.suspended());
  EXPECT_FLOAT_EQ(game.screenUi().screenSize.x, 320) << "the screen size still follows";
}

TEST_F(WindowTest, F3TogglesTheOverlayAndClosingQuits) {
  key(SDLK_F3, true);
  pump();
  EXPECT_TRUE(scene->debugOverlay);
  // The release must not toggle: if it did, the overlay would go off here and on again with the
  // next press, and the check for a hidden overlay would fail.
  key(SDLK_F3, false);
  key(SDLK_F3, true);
  pump();
  EXPECT_FALSE(scene->debugOverlay);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  // Closing shows both in the result of the pump and in the game's own quit request.
  EXPECT_FALSE(pump());
  EXPECT_TRUE(game.quitRequested());
}

TEST(WindowRenderer, SoftwareChoiceUsesSdlsOwnRendererAndPacesFrames) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  Window window;
  std::string error;
  if (!window.open(320, 180, false, RendererChoice::Software, error)) GTEST_SKIP() << error;
  EXPECT_EQ(window.rendererName(), "software");
  // The software renderer presents at once; the window waits out each display frame so the
  // game does not spin. Six presents span at least five frames of a 60 Hz (or slower) display.
  const std::uint64_t start = SDL_GetPerformanceCounter();
  for (int i = 0; i < 6; ++i) window.present();
  const double ms = static_cast<double>(SDL_GetPerformanceCounter() - start) * 1000.0 /
                    static_cast<double>(SDL_GetPerformanceFrequency());
  SDL_DisplayMode mode{};
  // SDL reports a rate of 0 when it is unspecified, so 60 is taken instead.
  const int hz = SDL_GetWindowDisplayMode(window.window(), &mode) == 0 && mode.refresh_rate > 0
                     ? mode.refresh_rate
                     : 60;
  // The first present may return early, so six calls are held to five full waits. Each wait gets
  // 1.5 ms of slack: at 60 Hz the bound is 83.3 - 7.5 = 75.8 ms.
  EXPECT_GE(ms, 5 * 1000.0 / hz - 5 * 1.5);
}

}  // namespace
}  // namespace ms
