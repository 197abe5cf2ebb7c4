/*
 * Mixes mono channels into the device's stereo buffer. Starting, fading or halting a channel
 * changes its state under the device's lock, and the sound itself is made when the device runs
 * callback, which passes its buffer to mix. There ring and clip channels are summed apart, because
 * the ring sum alone feeds the stereo spread, and the last loop joins the two. open comes before
 * playback, since it sizes the buffers mix works in.
 */
#include "sound/channel_mixer.h"

#include <algorithm>

#include "sound/audio.h"

namespace ms {

namespace {
std::atomic<ChannelMixer::Listener> listener{nullptr};
std::atomic<void*> listenerUser{nullptr};
constexpr std::size_t kBufferSamples = 1024;
}  // namespace

void ChannelMixer::listen(Listener l, void* user) {
  // Stored before the listener, so a callback that sees the new listener finds its user already
  // set.
  listenerUser = user;
  listener = l;
}

ChannelMixer::~ChannelMixer() {
  // device_ is declared first and so destroyed last; closing it here stops the callback before the
  // channels and buffers it uses are gone.
  close();
}

void ChannelMixer::close() {
  device_.close();
}

bool ChannelMixer::open(int channels, std::string& error) {
  channels_.assign(static_cast<std::size_t>(channels), Channel{});
  scratch_.assign(kBufferSamples, 0);
  music_.assign(kBufferSamples, 0);
  effects_.assign(kBufferSamples, 0);
  return device_.open(kRate, kOutputs, kBufferSamples, &ChannelMixer::callback, this, error);
}

void ChannelMixer::grow(int count) {
  AudioLock lock(device_);
  // Resizing may move the channels in memory, so the callback must not be walking them meanwhile.
  if (count > channels()) channels_.resize(static_cast<std::size_t>(count));
}

int ChannelMixer::freeChannel() const {
  for (std::size_t ch = 0; ch < channels_.size(); ++ch) {
    if (!channels_[ch].playing) return static_cast<int>(ch);
  }
  return -1;
}

int ChannelMixer::play(const std::int16_t* samples, std::size_t count, bool loop, int volume,
                       int channel) {
  AudioLock lock(device_);
  if (channel < 0) channel = freeChannel();
  // An empty clip is refused because mix would wrap a looping one to 0 and still read a sample.
  if (!valid(channel) || count == 0) return -1;
  Channel& c = channels_[static_cast<std::size_t>(channel)];
  // A channel given by number is taken over even while it plays; the reset drops its old position,
  // ring and fade. The samples are not copied, so they must outlive the playback.
  c = Channel{};
  c.samples = samples;
  c.count = count;
  c.loop = loop;
  c.playing = true;
  c.volume = std::clamp(volume, 0, kMaxVolume);
  return channel;
}

int ChannelMixer::play(SampleRing& ring, int volume) {
  AudioLock lock(device_);
  const int channel = freeChannel();
  if (channel < 0) return -1;
  Channel& c = channels_[static_cast<std::size_t>(channel)];
  c = Channel{};
  // Mixing does not end a ring channel by itself: it plays until it is halted, faded out or
  // replaced.
  c.ring = &ring;
  c.playing = true;
  c.volume = std::clamp(volume, 0, kMaxVolume);
  return channel;
}

bool ChannelMixer::playing(int channel) const {
  AudioLock lock(device_);
  return valid(channel) && channels_[static_cast<std::size_t>(channel)].playing;
}

bool ChannelMixer::plays(int channel, const SampleRing& ring) const {
  AudioLock lock(device_);
  if (!valid(channel)) return false;
  const Channel& c = channels_[static_cast<std::size_t>(channel)];
  return c.playing && c.ring == &ring;
}

void ChannelMixer::halt(int channel) {
  AudioLock lock(device_);
  if (valid(channel)) channels_[static_cast<std::size_t>(channel)].playing = false;
}

void ChannelMixer::fadeOut(int channel, int ms) {
  AudioLock lock(device_);
  if (!valid(channel)) return;
  Channel& c = channels_[static_cast<std::size_t>(channel)];
  if (!c.playing || c.fadeTotal > 0) return;
  // 500 ms gives 22050 samples. At least 1 is kept because a total of 0 means no fade.
  c.fadeTotal = std::max(1, kRate * ms / 1000);
  c.fadeLeft = c.fadeTotal;
}

void ChannelMixer::setVolume(int channel, int volume) {
  AudioLock lock(device_);
  if (valid(channel)) {
    channels_[static_cast<std::size_t>(channel)].volume = std::clamp(volume, 0, kMaxVolume);
  }
}

void ChannelMixer::pause(bool paused) {
  device_.pause(paused);
}

void ChannelMixer::callback(void* self, std::int16_t* out, std::size_t frames) {
  static_cast<ChannelMixer*>(self)->mix(out, frames);
  if (Listener l = listener.load()) l(listenerUser.load(), out, frames * kOutputs);
}

void ChannelMixer::mix(std::int16_t* out, std::size_t frames) {
  std::fill(out, out + frames * kOutputs, std::int16_t{0});
  if (scratch_.size() < frames) return;  // never: the device asks for its buffer's size
  const std::size_t count = frames;
  std::fill(music_.begin(), music_.begin() + static_cast<std::ptrdiff_t>(count), 0);
  std::fill(effects_.begin(), effects_.begin() + static_cast<std::ptrdiff_t>(count), 0);
  for (Channel& c : channels_) {
    if (!c.playing) continue;
    std::int16_t* in = scratch_.data();
    std::size_t n = count;
    if (c.ring) {
      c.ring->read(in, count);
    } else {
      for (std::size_t i = 0; i < count; ++i) {
        // Tested before the read, so a clip ending exactly with the buffer is marked stopped in
        // the next mix, with n = 0.
        if (c.at >= c.count) {
          if (!c.loop) {
            n = i;
            c.playing = false;
            break;
          }
          c.at = 0;
        }
        in[i] = c.samples[c.at++];
      }
    }
    int* sum = c.ring ? music_.data() : effects_.data();
    for (std::size_t i = 0; i < n; ++i) {
      // SDL's 16-bit mixing: the sample scaled by volume / 128 and added.
      int s = in[i] * c.volume / kMaxVolume;
      if (c.fadeTotal > 0) s = s * c.fadeLeft / c.fadeTotal;  // a cut wave would click
      sum[i] += s;
      // With a total of 4 the samples are scaled by 4/4, 3/4, 2/4 and 1/4, then the channel stops.
      if (c.fadeTotal > 0 && --c.fadeLeft <= 0) {
        c.playing = false;
        break;
      }
    }
  }
  for (std::size_t i = 0; i < count; ++i) {
    const int middle = std::clamp(music_[i] + effects_[i], -32767, 32767);
    // The side gives way at the loudest peaks: neither side leaves the range, the middle stays.
    const int room = 32767 - std::abs(middle);
    // With the middle at 32000 the room is 767, so a side of 1200 becomes 767: left 32767, right
    // 31233. The delay line advances on silent frames too.
    const int side = std::clamp(spread_.next(music_[i]), -room, room);
    out[2 * i] = static_cast<std::int16_t>(middle + side);
    out[2 * i + 1] = static_cast<std::int16_t>(middle - side);
  }
}

}  // namespace ms
