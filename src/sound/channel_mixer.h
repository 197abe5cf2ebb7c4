#pragma once
// The mixer: the platform's audio device at 44.1 kHz, stereo, 16-bit, and a set of mono channels
// summed into it. A channel plays a clip's samples (once or looping) or a music stream's ring;
// each has a volume, a short fade out, and the device pauses as a whole. Each channel is scaled
// by volume / 128 and added, as SDL mixes 16-bit sound. The one-shots sit in the middle; the
// music gets a little width and space from StereoSpread; the sum is held within range and the
// side gives way where it would leave it. Game calls lock the device for a moment; the callback
// never waits on anything else.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio_device.h"

namespace ms {

class SampleRing;

/// Width for a mono sum: a side signal made of the sum's own echo a few milliseconds back, added
/// to the left and taken from the right. The middle of the two, (left + right) / 2, is the sum
/// itself, so a mono player hears exactly what it always heard.
class StereoSpread {
 public:
  static constexpr std::size_t kDelay = 617;  // 14 ms at 44.1 kHz
  static constexpr int kGain = 7;             // of 32: the side at about -13 dB
  /// The side for the next sample of the sum.
  int next(int sum) {
    const int delayed = line_[at_];
    line_[at_] = sum;
    at_ = (at_ + 1) % kDelay;
    return delayed * kGain / 32;
  }

 private:
  int line_[kDelay] = {};
  std::size_t at_ = 0;
};

class ChannelMixer {
 public:
  static constexpr int kRate = 44100;
  static constexpr int kOutputs = 2;  // left, right
  static constexpr int kMaxVolume = 128;
  /// Hears every mix made by any mixer: `count` samples, left and right by turns (tests and
  /// tools; null to stop).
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
  static void callback(void* self, std::int16_t* out, std::size_t frames);
  void mix(std::int16_t* out, std::size_t frames);
  int freeChannel() const;
  bool valid(int channel) const {
    return channel >= 0 && static_cast<std::size_t>(channel) < channels_.size();
  }

  AudioDevice device_;
  std::vector<Channel> channels_;
  std::vector<std::int16_t> scratch_;  // one channel's samples of a callback
  std::vector<int> music_, effects_;   // the sums of a callback, held in range at the end
  StereoSpread spread_;
};

}  // namespace ms
