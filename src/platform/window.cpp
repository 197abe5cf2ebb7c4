#include "platform/window.h"

#include <algorithm>
#include <filesystem>
#include <optional>

#include "render/scene_renderer.h"

namespace ms {

namespace {
// True unless this is a desktop Linux machine with no GPU device node (no /dev/dri render or
// card node, no /dev/nvidia0, no /dev/dxg).
bool gpuPresent() {
#if defined(__linux__) && !defined(__ANDROID__)
  namespace fs = std::filesystem;
  std::error_code ec;
  for (const char* node : {"/dev/nvidia0", "/dev/dxg"}) {
    if (fs::exists(node, ec)) return true;
  }
  for (fs::directory_iterator it("/dev/dri", ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.rfind("renderD", 0) == 0 || name.rfind("card", 0) == 0) return true;
  }
  return false;
#else
  return true;
#endif
}
}  // namespace

Window::~Window() {
  for (SDL_GameController* pad : pads_) SDL_GameControllerClose(pad);
  if (padsStarted_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

namespace {
bool softwareFor(RendererChoice choice) {
  return choice == RendererChoice::Software || (choice == RendererChoice::Auto && !gpuPresent());
}
}  // namespace

void Window::prepareVideo(RendererChoice choice) {
  // SDL's software renderer would otherwise present through GL, loading the whole GL stack.
  if (softwareFor(choice)) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
}

bool Window::open(int w, int h, bool fullscreen, RendererChoice choice, std::string& error,
                  const char* title) {
  const bool software = softwareFor(choice);
  prepareVideo(choice);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error = std::string("cannot start SDL video: ") + SDL_GetError();
    return false;
  }
  videoStarted_ = true;
  // Gamepads: without the subsystem the window still works (keyboard, mouse and touch).
  padsStarted_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  // Touch is read from finger events; the mouse events SDL makes from touches are skipped.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, std::max(64, w),
                             std::max(64, h), flags);
  if (!window_) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  if (!software) {
    renderer_ =
        SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  }
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_) {
    error = std::string("cannot make a renderer: ") + SDL_GetError();
    return false;
  }
  // SDL's software renderer claims vsync but presents at once: present() paces it to the
  // display's refresh rate instead of drawing frames nobody sees.
  SDL_RendererInfo info{};
  paced_ = SDL_GetRendererInfo(renderer_, &info) != 0 || (info.flags & SDL_RENDERER_SOFTWARE) ||
           !(info.flags & SDL_RENDERER_PRESENTVSYNC);
#ifdef __EMSCRIPTEN__
  paced_ = false;  // the browser calls each frame at the display's rate
#endif
  SDL_SetWindowMinimumSize(window_, 320, 180);
  lastCounter_ = SDL_GetPerformanceCounter();
  return true;
}

std::string Window::rendererName() const {
  SDL_RendererInfo info{};
  if (!renderer_ || SDL_GetRendererInfo(renderer_, &info) != 0 || !info.name) return "none";
  return info.name;
}

bool Window::fullscreen() const {
  return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void Window::setFullscreen(bool on) {
  if (window_) SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void Window::setSuspended(bool s) {
  if (s && !suspendOnFocusLoss) return;
  if (s == suspended_) return;
  suspended_ = s;
  if (!s) lastCounter_ = SDL_GetPerformanceCounter();
  if (onSuspendChanged) onSuspendChanged(s);
}

float Window::frameSeconds() {
  const std::uint64_t now = SDL_GetPerformanceCounter();
  const double seconds =
      static_cast<double>(now - lastCounter_) / static_cast<double>(SDL_GetPerformanceFrequency());
  lastCounter_ = now;
  return static_cast<float>(std::clamp(seconds, 0.0, 1.0 / 3.0));
}

void Window::pointerAt(Game& game, float x, float y) {
  // Window coordinates to renderer pixels (they differ on high-density screens).
  int ww = 1, wh = 1, rw = 1, rh = 1;
  SDL_GetWindowSize(window_, &ww, &wh);
  SDL_GetRendererOutputSize(renderer_, &rw, &rh);
  pointerX_ = x * static_cast<float>(rw) / static_cast<float>(std::max(1, ww));
  pointerY_ = y * static_cast<float>(rh) / static_cast<float>(std::max(1, wh));
  havePointer_ = true;
  updatePointer(game);
}

void Window::updatePointer(Game& game) {
  // Widgets are hit on the drawable's own pixels; the pointer goes to the engine as a world
  // position through the same camera mapping the hit test uses.
  int rw = 1, rh = 1;
  if (renderer_) SDL_GetRendererOutputSize(renderer_, &rw, &rh);
  ScreenUi& ui = game.screenUi();
  ui.screenSize = {static_cast<float>(std::max(1, rw)), static_cast<float>(std::max(1, rh))};
  if (!havePointer_) return;
  game.input().setPointer(ui.screenToWorld(game, {pointerX_, pointerY_}));
}

bool Window::pumpEvents(Game& game) {
  bool running = true;
  SDL_Event e;
  // While suspended the first event is waited for, so the loop does not spin.
  for (bool first = true; nextEvent(e, first && suspended_); first = false) {
    if (!handleEvent(game, e)) running = false;
  }
  // The camera may have moved since the pointer did.
  updatePointer(game);
  if (!running) game.quit();
  return running;
}

bool Window::nextEvent(SDL_Event& e, bool wait) {
#ifdef __EMSCRIPTEN__
  wait = false;  // a page never blocks: the browser calls the next frame
#endif
  return (wait ? SDL_WaitEventTimeout(&e, 100) : SDL_PollEvent(&e)) != 0;
}

bool Window::handleEvent(Game& game, const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      return false;
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERBACKGROUND:
      setSuspended(true);
      break;
    case SDL_APP_DIDENTERFOREGROUND:
      setSuspended(false);
      break;
    case SDL_WINDOWEVENT:
      return windowEvent(e.window);
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      keyEvent(game.input(), e.key);
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which != SDL_TOUCH_MOUSEID && playerPointer)
        pointerAt(game, static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT ||
          !playerPointer) {
        break;
      }
      pointerAt(game, static_cast<float>(e.button.x), static_cast<float>(e.button.y));
      if (e.type == SDL_MOUSEBUTTONDOWN) {
        game.input().keyDown(Key::Mouse0);
      } else {
        game.input().keyUp(Key::Mouse0);
      }
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
      if (playerPointer) fingerEvent(game, e.type, e.tfinger);
      break;
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      padEvent(game.input(), e);
      break;
    default:
      break;
  }
  return true;
}

bool Window::windowEvent(const SDL_WindowEvent& w) {
  switch (w.event) {
    case SDL_WINDOWEVENT_FOCUS_LOST:
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:  // also a page in another tab or behind the phone's lock
      setSuspended(true);
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN:
      setSuspended(false);
      break;
    case SDL_WINDOWEVENT_CLOSE:
      return false;
    default:
      break;
  }
  return true;
}

void Window::keyEvent(Input& in, const SDL_KeyboardEvent& e) {
  const bool down = e.type == SDL_KEYDOWN;
  if (down && e.repeat) return;
  const SDL_Keycode k = e.keysym.sym;
  if (down && k == SDLK_F11) setFullscreen(!fullscreen());
  if (down && k == SDLK_F3 && scene_) scene_->debugOverlay = !scene_->debugOverlay;
  Key key = Key::Space;
  if (k == SDLK_SPACE) {
    key = Key::Space;
  } else if (k == SDLK_ESCAPE || k == SDLK_AC_BACK) {
    key = Key::Escape;
  } else if (k == SDLK_r) {
    key = Key::R;
  } else {
    return;
  }
  if (down) {
    in.keyDown(key);
  } else {
    in.keyUp(key);
  }
}

void Window::fingerEvent(Game& game, Uint32 type, const SDL_TouchFingerEvent& f) {
  // The first finger down acts as mouse button 0 until it lifts.
  if (type == SDL_FINGERDOWN && fingerDown_) return;
  if (type != SDL_FINGERDOWN && (!fingerDown_ || f.fingerId != finger_)) return;
  int ww = 1, wh = 1;
  SDL_GetWindowSize(window_, &ww, &wh);
  pointerAt(game, f.x * static_cast<float>(ww), f.y * static_cast<float>(wh));
  if (type == SDL_FINGERDOWN) {
    fingerDown_ = true;
    finger_ = f.fingerId;
    game.input().keyDown(Key::Mouse0);
  } else if (type == SDL_FINGERUP) {
    fingerDown_ = false;
    game.input().keyUp(Key::Mouse0);
  }
}

void Window::padEvent(Input& in, const SDL_Event& e) {
  switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED:
      // `which` is the device index here; SDL sends one for each pad present at start too.
      if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) pads_.push_back(pad);
      break;
    case SDL_CONTROLLERDEVICEREMOVED: {
      // `which` is the joystick instance id here.
      auto gone = std::find_if(pads_.begin(), pads_.end(), [&](SDL_GameController* pad) {
        return SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) == e.cdevice.which;
      });
      if (gone != pads_.end()) {
        SDL_GameControllerClose(*gone);
        pads_.erase(gone);
      }
      in.padGone();
      break;
    }
    default: {
      std::optional<PadButton> button;
      switch (e.cbutton.button) {
        case SDL_CONTROLLER_BUTTON_A:
          button = PadButton::South;
          break;
        case SDL_CONTROLLER_BUTTON_X:
          button = PadButton::West;
          break;
        case SDL_CONTROLLER_BUTTON_Y:
          button = PadButton::North;
          break;
        case SDL_CONTROLLER_BUTTON_START:
          button = PadButton::Start;
          break;
        default:
          break;
      }
      if (!button) break;
      if (e.type == SDL_CONTROLLERBUTTONDOWN) {
        in.padDown(*button);
      } else {
        in.padUp(*button);
      }
      break;
    }
  }
}

void Window::present() {
  if (!renderer_) return;
  SDL_RenderPresent(renderer_);
  if (!paced_) return;
  SDL_DisplayMode mode{};
  const int hz = SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0
                     ? mode.refresh_rate
                     : 60;
  const std::uint64_t freq = SDL_GetPerformanceFrequency();
  const std::uint64_t period = freq / static_cast<std::uint64_t>(hz);
  const std::uint64_t now = SDL_GetPerformanceCounter();
  if (lastPresent_ != 0 && now - lastPresent_ < period) {
    // Rounded to the nearest millisecond, so the frames average out to the period.
    const std::uint64_t waitMs = ((period - (now - lastPresent_)) * 1000 + freq / 2) / freq;
    if (waitMs > 0) SDL_Delay(static_cast<Uint32>(waitMs));
  }
  lastPresent_ = SDL_GetPerformanceCounter();
}

}  // namespace ms
