#include "app/presentation.h"
#include "engine/game_host.h"

#include <cstdio>

#include "platform/os_files.h"

namespace ms {

namespace {

// While alive, what the process writes to stderr goes nowhere: the sound libraries under SDL
// print many lines of their own when there is no device, where one line of ours says it.
class QuietStderr {
 public:
  QuietStderr() {
    std::fflush(stderr);
    saved_ = os::silenceStderr();
  }
  ~QuietStderr() {
    std::fflush(stderr);
    os::restoreStderr(saved_);
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_;
};

// A window's sound: the clips are made from launch on, and the audio device opens when the game
// first plays a sound. A screen without sound (the logo) shows without waiting for the device,
// and a run that plays nothing never opens one (closing a device costs SDL two buffers, about
// 50 ms). Before the first sound there are no voices, so a device that does not open leaves the
// game on the silent backend with nothing to carry over.
class DeviceOnFirstSound : public AudioBackend {
 public:
  DeviceOnFirstSound(const ClipLibrary& clips, Log& log)
      : clips_(clips), log_(log), mixer_(MixerAudio::start(clips)) {}

  int play(const std::string& clip, float volume, bool loop) override {
    if (!silent_ && mixer_ && !opened_) {
      std::string error;
      {
        QuietStderr quiet;
        opened_ = mixer_->openDevice(error);
      }
      if (!opened_) {
        log_.write("sound: no audio device (" + error + "); playing without sound");
        mixer_.reset();
        silent_ = std::make_unique<SilentAudio>(clips_);
        silent_->suspend(suspended_);
      }
    }
    return backend().play(clip, volume, loop);
  }
  void stop(int voice) override { backend().stop(voice); }
  void setVolume(int voice, float volume) override { backend().setVolume(voice, volume); }
  bool playing(int voice) const override {
    return silent_ ? silent_->playing(voice) : mixer_->playing(voice);
  }
  void suspend(bool suspended) override {
    suspended_ = suspended;
    backend().suspend(suspended);
  }
  void update(double seconds) override { backend().update(seconds); }

 private:
  AudioBackend& backend() {
    if (silent_) return *silent_;
    return *mixer_;
  }

  const ClipLibrary& clips_;
  Log& log_;
  std::unique_ptr<MixerAudio> mixer_;
  std::unique_ptr<SilentAudio> silent_;
  bool suspended_ = false;
  bool opened_ = false;
};

}  // namespace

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
  game.host().setRenderer(renderer_.get());
  return {};
}

std::string Presentation::openWindow(Game& game, int w, int h, bool fullscreen,
                                     RendererChoice choice) {
  if (std::string error = openWindowOnly(w, h, fullscreen, choice); !error.empty()) return error;
  return attachWindow(game);
}

std::string Presentation::openWindowOnly(int w, int h, bool fullscreen, RendererChoice choice) {
  window_ = std::make_unique<Window>();
  std::string error;
  if (!window_->open(w, h, fullscreen, choice, error)) return error;
  return {};
}

std::string Presentation::attachWindow(Game& game) {
  game.log().write("video: drawing with SDL's " + window_->rendererName() + " renderer");
  makeRenderer(game, window_->renderer());
  window_->attach(renderer_.get());
  game.host().setAudio(std::make_unique<DeviceOnFirstSound>(clips_, game.log()));
  Window* win = window_.get();
  win->onSuspendChanged = [&game](bool suspended) {
    game.audio().suspend(suspended);
    if (suspended) {
      game.prefs().save();
    } else {
      game.input().markResumed();
    }
  };
  game.host().urlOpener = [](const std::string& url) { SDL_OpenURL(url.c_str()); };
  game.fullscreenToggle = [win] { win->setFullscreen(!win->fullscreen()); };
  game.fullscreenState = [win] { return win->fullscreen(); };
  return {};
}

std::string Presentation::openHeadless(Game& game, bool screenshots, int w, int h) {
  game.host().setAudio(std::make_unique<SilentAudio>(clips_));
  if (!screenshots) return {};
  frame_ = std::make_unique<SoftwareFrame>(w, h);
  if (!frame_->ok()) return "screenshot: " + frame_->error();
  makeRenderer(game, frame_->renderer());
  renderer_->drawing = false;  // follow every frame, draw only for the picture
  renderer_->drawFramesThatLoad = true;
  return {};
}

bool Presentation::screenshot(Game& game, const std::string& path, std::string& error) {
  if (!frame_ && renderer_) {
    // In a window: the same picture drawn once more in software at the window's size.
    const SDL_Point size = renderer_->targetSize();
    SoftwareFrame frame(size.x, size.y);
    SceneRenderer once(frame.renderer(), sprites_);
    once.fades = false;  // the picture the window shows, without a fade of its own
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
  // A run that ended on a frame asking for a scene load shows that frame, as drawn before
  // the load took effect, not the next scene before its start.
  if (renderer_->lastDrawnFrame() != static_cast<long>(game.time().frame())) {
    renderer_->drawing = true;
    renderer_->render(game);
    renderer_->drawing = false;
  }
  if (!frame_->saveScreenshot(path)) {
    error = "screenshot: " + frame_->error();
    return false;
  }
  return true;
}

}  // namespace ms
