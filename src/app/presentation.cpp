#include "app/presentation.h"

namespace ms {

std::string Presentation::load(const std::string& scenesDir, bool withSprites) {
  if (withSprites) {
    if (std::string e = sprites_.loadDirectory(scenesDir + "/sprites"); !e.empty()) return e;
  }
  if (std::string e = clips_.loadDirectory(scenesDir + "/clips"); !e.empty()) return e;
  return {};
}

std::string Presentation::makeRenderer(Game& game, SDL_Renderer* target) {
  renderer_ = std::make_unique<SceneRenderer>(target, sprites_);
  if (std::string e = renderer_->openFonts(); !e.empty()) game.log().write(e);
  game.setRenderer(renderer_.get());
  return {};
}

std::string Presentation::openWindow(Game& game, int w, int h, bool fullscreen,
                                     RendererChoice choice) {
  window_ = std::make_unique<Window>();
  std::string error;
  if (!window_->open(w, h, fullscreen, choice, error)) return error;
  game.log().write("video: drawing with SDL's " + window_->rendererName() + " renderer");
  makeRenderer(game, window_->renderer());
  window_->attach(renderer_.get());
  std::string audioError;
  if (auto mixer = MixerAudio::open(clips_, audioError)) {
    game.setAudio(std::move(mixer));
  } else {
    game.log().write("sound: no audio device (" + audioError + "); playing without sound");
    game.setAudio(std::make_unique<SilentAudio>(clips_));
  }
  Window* win = window_.get();
  win->onSuspendChanged = [&game](bool suspended) {
    game.audio().suspend(suspended);
    if (suspended) game.prefs().save();
  };
  game.urlOpener = [](const std::string& url) { SDL_OpenURL(url.c_str()); };
  game.fullscreenToggle = [win] { win->setFullscreen(!win->fullscreen()); };
  return {};
}

std::string Presentation::openHeadless(Game& game, bool screenshots, int w, int h) {
  game.setAudio(std::make_unique<SilentAudio>(clips_));
  if (!screenshots) return {};
  frame_ = std::make_unique<SoftwareFrame>(w, h);
  if (!frame_->ok()) return "screenshot: " + frame_->error();
  makeRenderer(game, frame_->renderer());
  renderer_->drawing = false;  // follow every frame, draw only for the picture
  return {};
}

bool Presentation::screenshot(Game& game, const std::string& path, std::string& error) {
  if (!frame_ && renderer_) {
    // In a window: the same picture drawn once more in software at the window's size.
    const SDL_Point size = renderer_->targetSize();
    SoftwareFrame frame(size.x, size.y);
    SceneRenderer once(frame.renderer(), sprites_);
    if (!frame.ok() || !once.openFonts().empty() ||
        (once.render(game), !frame.saveScreenshot(path))) {
      error =
          "screenshot: " + (frame.error().empty() ? std::string("fonts missing") : frame.error());
      return false;
    }
    return true;
  }
  if (!frame_ || !renderer_) {
    error = "screenshot: no software frame";
    return false;
  }
  renderer_->drawing = true;
  renderer_->render(game);
  renderer_->drawing = false;
  if (!frame_->saveScreenshot(path)) {
    error = "screenshot: " + frame_->error();
    return false;
  }
  return true;
}

}  // namespace ms
