#pragma once
// The sound card: SDL's audio output at a fixed format (16-bit samples, interleaved when there
// are two channels), fed by a callback on SDL's audio thread. The mixer above it knows no SDL;
// a browser build swaps this file's implementation.

#include <cstddef>
#include <cstdint>
#include <string>

namespace ms {

class AudioDevice {
 public:
  /// Fills `samples` (`frames` frames of `channels` samples each) on the audio thread.
  using Callback = void (*)(void* user, std::int16_t* samples, std::size_t frames);

  AudioDevice() = default;
  ~AudioDevice();
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  /// Starts the audio system and opens the default output at exactly this format (the system
  /// converts for the card), playing at once. False with error set when none opens.
  bool open(int rate, int channels, std::size_t bufferFrames, Callback callback, void* user,
            std::string& error);
  bool isOpen() const { return device_ != 0; }
  /// Closes the output: the callback has stopped when this returns.
  void close();
  void pause(bool paused);
  /// While locked the callback does not run (no-ops when closed).
  void lock() const;
  void unlock() const;

 private:
  std::uint32_t device_ = 0;
  Callback callback_ = nullptr;
  void* user_ = nullptr;
  int channels_ = 1;
};

/// Holds the device's lock for a scope.
class AudioLock {
 public:
  explicit AudioLock(const AudioDevice& device) : device_(device) { device_.lock(); }
  ~AudioLock() { device_.unlock(); }
  AudioLock(const AudioLock&) = delete;
  AudioLock& operator=(const AudioLock&) = delete;

 private:
  const AudioDevice& device_;
};

}  // namespace ms
