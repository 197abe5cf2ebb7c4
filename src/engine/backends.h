#pragma once
// What the window build plugs into the game: the sound player and the frame renderer.

#include <memory>
#include <string>

namespace ms {

class Game;

/// Plays clips; the window build mixes them, headless a silent backend keeps the state.
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  /// Starts a clip; returns a voice id, or -1 when it cannot play.
  virtual int play(const std::string& clip, float volume, bool loop) = 0;
  virtual void stop(int voice) = 0;
  virtual void setVolume(int voice, float volume) = 0;
  virtual bool playing(int voice) const = 0;
  /// Suspends or resumes all sound (window in the background).
  virtual void suspend(bool suspended) = 0;
  /// Advances voice bookkeeping by real seconds (ends finished one-shots).
  virtual void update(double seconds) = 0;
};

/// Draws a frame of the game (window or software surface).
class FrameRenderer {
 public:
  virtual ~FrameRenderer() = default;
  virtual void render(Game& game) = 0;
};

/// The audio of a game without a player: voices are remembered as playing until stopped.
std::unique_ptr<AudioBackend> makeSilentAudio();

}  // namespace ms
