#pragma once
// The mixer: the platform's audio device at 44.1 kHz, mono, 16-bit, and a set of channels summed
// into it. A channel plays a clip's samples (once or looping) or a music stream's ring; each has a
// volume, a short fade out, and the device pauses as a whole. The sum is what SDL's own mixing
// of 16-bit sound makes (each channel scaled by volume / 128, added, held within range). Game
// calls lock the device for a moment; the callback never waits on anything else.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio_device.h"

namespace ms {

class SampleRing;

class ChannelMixer {
 public:
  static constexpr int kRate = 44100;
  static constexpr int kMaxVolume = 128;
  /// Hears every mix made by any mixer (tests and tools; null to stop).
  using Listener = void (*)(void* user, const std::int16_t* samples, std::size_t count);
  static void listen(Listener listener, void* user);

  ChannelMixer() = default;
  ~ChannelMixer();
  ChannelMixer(const ChannelMixer&) = delete;
  ChannelMixer& operator=(const ChannelMixer&) = delete;

  /// Opens the device with `channels` channels; false with error set when none opens.
  bool open(int channels, std::string& error);
  bool isOpen() const { return device_.isOpen(); }
  /// Closes the device: the callback has stopped when this returns.
  void close();
  int channels() const { return static_cast<int>(channels_.size()); }
  /// Adds channels up to `count` in all.
  void grow(int count);

  /// Plays samples at `volume` on a free channel (or `channel`); returns it, or -1 when none is
  /// free. The volume is the channel's from its first sample on.
  int play(const std::int16_t* samples, std::size_t count, bool loop, int volume, int channel = -1);
  /// Plays a stream's ring at `volume` on a free channel; returns it, or -1.
  int play(SampleRing& ring, int volume);
  bool playing(int channel) const;
  /// True while the channel plays this ring (fading out included).
  bool plays(int channel, const SampleRing& ring) const;
  void halt(int channel);
  /// Fades the channel out over `ms` milliseconds, then halts it.
  void fadeOut(int channel, int ms);
  void setVolume(int channel, int volume);
  void pause(bool paused);

 private:
  struct Channel {
    const std::int16_t* samples = nullptr;
    std::size_t count = 0;
    std::size_t at = 0;
    bool loop = false;
    SampleRing* ring = nullptr;
    bool playing = false;
    int volume = kMaxVolume;
    int fadeTotal = 0;  // samples of the fade out; 0: none
    int fadeLeft = 0;
  };
  static void callback(void* self, std::int16_t* out, std::size_t count);
  void mix(std::int16_t* out, std::size_t count);
  int freeChannel() const;
  bool valid(int channel) const {
    return channel >= 0 && static_cast<std::size_t>(channel) < channels_.size();
  }

  AudioDevice device_;
  std::vector<Channel> channels_;
  std::vector<std::int16_t> scratch_;  // one channel's samples of a callback
};

}  // namespace ms
