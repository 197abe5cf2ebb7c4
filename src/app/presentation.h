#pragma once
// What a run shows and plays: the sprite and clip libraries, the window or a software frame
// for screenshots, the scene renderer and the audio backend, wired into one Game.

#include <memory>
#include <string>

#include "engine/game.h"
#include "platform/window.h"
#include "render/scene_renderer.h"
#include "render/software_frame.h"
#include "render/sprite_library.h"
#include "sound/audio.h"
#include "sound/clips.h"

namespace ms {

class Presentation {
 public:
  /// Loads clips/ (and sprites/ when something will be drawn) of the scenes folder; returns ""
  /// or an error naming the file. Headless runs without a screenshot skip the sprites.
  std::string load(const std::string& scenesDir, bool withSprites);
  /// Opens the window (w x h, fullscreen), the renderer and real sound (the device opens on the
  /// first sound; silent when none opens). Returns "" or an error.
  std::string openWindow(Game& game, int w, int h, bool fullscreen, RendererChoice choice);
  /// The two halves of openWindow(): the SDL window and its renderer alone, touching neither
  /// the game nor the libraries (so load() may run on another thread meanwhile); then, once
  /// both are done, the scene renderer, the sound and the window's hooks wired into the game.
  std::string openWindowOnly(int w, int h, bool fullscreen, RendererChoice choice);
  std::string attachWindow(Game& game);
  /// Headless: silent sound; with a screenshot, a software frame of w x h that follows every
  /// frame (particles, poses) and draws only when asked.
  std::string openHeadless(Game& game, bool screenshots, int w = 1280, int h = 720);
  /// Draws the current state into the software frame and writes it as a PNG.
  bool screenshot(Game& game, const std::string& path, std::string& error);

  Window* window() { return window_.get(); }
  SceneRenderer* renderer() { return renderer_.get(); }

 private:
  std::string makeRenderer(Game& game, SDL_Renderer* target);

  SpriteLibrary sprites_;
  ClipLibrary clips_;
  std::unique_ptr<Window> window_;
  std::unique_ptr<SoftwareFrame> frame_;
  std::unique_ptr<SceneRenderer> renderer_;
};

}  // namespace ms
