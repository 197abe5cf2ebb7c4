#pragma once
// The game window: an SDL2 window with a vsynced renderer, resizable, fullscreen on request
// (F11 toggles it). It feeds ms::Input: Space, Escape (also the Android back key), R, mouse
// button 0 and touch (which acts as mouse button 0), and the pointer's world position through
// the scene renderer's camera. F3 toggles the renderer's debug overlay. Gamepads (SDL's
// game-controller interface, plugged in at any time): the south button acts as Space, Start
// as Escape, the west and north buttons as R (see ms::padKey).
//
// Focus loss and going to the background suspend the game: suspended() turns true and the
// caller stops the frame loop and the sound and saves the store until it turns false again.
// Closing the window ends pumpEvents() with false. A run that a script, a replay or a fixed
// length drives can switch off the player's pointer and the suspension (see below).

#include <SDL2/SDL.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/game.h"

namespace ms {

class SceneRenderer;

/// Which SDL renderer draws the window. Auto takes the GPU's when the machine has one and
/// SDL's own software renderer otherwise: a software GL driver costs far more memory and CPU
/// than SDL's software renderer does for this game's draw load.
enum class RendererChoice { Auto, Gpu, Software };

class Window {
 public:
  Window() = default;
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  /// What SDL's video must know before it starts for this choice of renderer (open() does it
  /// too; call it first when SDL's video is started earlier).
  static void prepareVideo(RendererChoice choice);
  /// Opens a w x h window (desktop fullscreen when asked). The GPU renderer is vsynced and
  /// falls back to the software one. Returns false with error set when SDL video cannot start.
  bool open(int w, int h, bool fullscreen, RendererChoice choice, std::string& error,
            const char* title = "Mainspring");
  /// The SDL name of the renderer in use ("opengl", "software", ...).
  std::string rendererName() const;
  SDL_Renderer* renderer() const { return renderer_; }
  SDL_Window* window() const { return window_; }

  /// The renderer whose camera turns pixels into world positions (and whose debug overlay
  /// F3 toggles). Set it before the first pumpEvents().
  void attach(SceneRenderer* scene) { scene_ = scene; }

  /// Reads pending events into game.input() (call after game.input().beginFrame()). Returns
  /// false (and asks the game to quit) when the player closed the window. While suspended it waits
  /// for events (up to 100 ms) instead of spinning.
  bool pumpEvents(Game& game);
  /// Shows the frame drawn into renderer(); without real vsync (the software renderer) it
  /// paces frames to the display's refresh rate.
  void present();

  /// True between focus loss / going to the background and the return.
  bool suspended() const { return suspended_; }
  /// Called with true when the game is suspended and false when it resumes.
  std::function<void(bool suspended)> onSuspendChanged;
  /// False while a script or a replay drives the pointer: the player's mouse and touch then
  /// move no pointer and press no button (the window still sets the screen size).
  bool playerPointer = true;
  /// False for a run that must end on its own (a length, a script, a replay): focus loss and
  /// going to the background then do not suspend it.
  bool suspendOnFocusLoss = true;

  /// Real seconds since the previous call, clamped to 1/3 s; time spent suspended does not
  /// count, so the game resumes with no jump.
  float frameSeconds();

  bool fullscreen() const;
  void setFullscreen(bool on);

 private:
  void setSuspended(bool s);
  bool nextEvent(SDL_Event& e, bool wait);
  /// Feeds one event; false when it closes the window.
  bool handleEvent(Game& game, const SDL_Event& e);
  bool windowEvent(const SDL_WindowEvent& w);
  void keyEvent(Input& in, const SDL_KeyboardEvent& e);
  void fingerEvent(Game& game, Uint32 type, const SDL_TouchFingerEvent& f);
  void padEvent(Input& in, const SDL_Event& e);
  void pointerAt(Game& game, float x, float y);
  void updatePointer(Game& game);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SceneRenderer* scene_ = nullptr;
  bool suspended_ = false;
  bool videoStarted_ = false;
  bool padsStarted_ = false;
  std::vector<SDL_GameController*> pads_;
  bool havePointer_ = false;
  float pointerX_ = 0;
  float pointerY_ = 0;
  SDL_FingerID finger_ = 0;
  bool fingerDown_ = false;
  std::uint64_t lastCounter_ = 0;
  bool paced_ = false;  ///< present() waits out the display's frame (no real vsync)
  std::uint64_t lastPresent_ = 0;
};

}  // namespace ms
