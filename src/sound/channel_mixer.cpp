#include "sound/channel_mixer.h"

#include <algorithm>

#include "sound/audio.h"

namespace ms {

namespace {
std::atomic<ChannelMixer::Listener> listener{nullptr};
std::atomic<void*> listenerUser{nullptr};
constexpr std::size_t kBufferSamples = 1024;
}  // namespace

// Holds the device's lock: the callback does not run meanwhile.
class ChannelMixer::Lock {
 public:
  explicit Lock(SDL_AudioDeviceID device) : device_(device) {
    if (device_) SDL_LockAudioDevice(device_);
  }
  ~Lock() {
    if (device_) SDL_UnlockAudioDevice(device_);
  }
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;

 private:
  SDL_AudioDeviceID device_;
};

void ChannelMixer::listen(Listener l, void* user) {
  listenerUser = user;
  listener = l;
}

ChannelMixer::~ChannelMixer() {
  close();
}

void ChannelMixer::close() {
  if (device_) SDL_CloseAudioDevice(device_);
  device_ = 0;
}

bool ChannelMixer::open(int channels, std::string& error) {
  channels_.assign(static_cast<std::size_t>(channels), Channel{});
  scratch_.assign(kBufferSamples, 0);
  SDL_AudioSpec want{};
  want.freq = kRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = kBufferSamples;
  want.callback = &ChannelMixer::callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  // No format change allowed: SDL converts the mix for the device, and the clips are made in
  // exactly this format (mono: stereo would only double their memory).
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (!device_) {
    error = std::string("no audio device: ") + SDL_GetError();
    return false;
  }
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void ChannelMixer::grow(int count) {
  Lock lock(device_);
  if (count > channels()) channels_.resize(static_cast<std::size_t>(count));
}

int ChannelMixer::freeChannel() const {
  for (std::size_t ch = 0; ch < channels_.size(); ++ch) {
    if (!channels_[ch].playing) return static_cast<int>(ch);
  }
  return -1;
}

int ChannelMixer::play(const std::int16_t* samples, std::size_t count, bool loop, int channel) {
  Lock lock(device_);
  if (channel < 0) channel = freeChannel();
  if (!valid(channel) || count == 0) return -1;
  Channel& c = channels_[static_cast<std::size_t>(channel)];
  const int volume = c.volume;
  c = Channel{};
  c.samples = samples;
  c.count = count;
  c.loop = loop;
  c.playing = true;
  c.volume = volume;
  return channel;
}

int ChannelMixer::play(SampleRing& ring) {
  Lock lock(device_);
  const int channel = freeChannel();
  if (channel < 0) return -1;
  Channel& c = channels_[static_cast<std::size_t>(channel)];
  const int volume = c.volume;
  c = Channel{};
  c.ring = &ring;
  c.playing = true;
  c.volume = volume;
  return channel;
}

bool ChannelMixer::playing(int channel) const {
  Lock lock(device_);
  return valid(channel) && channels_[static_cast<std::size_t>(channel)].playing;
}

bool ChannelMixer::plays(int channel, const SampleRing& ring) const {
  Lock lock(device_);
  if (!valid(channel)) return false;
  const Channel& c = channels_[static_cast<std::size_t>(channel)];
  return c.playing && c.ring == &ring;
}

void ChannelMixer::halt(int channel) {
  Lock lock(device_);
  if (valid(channel)) channels_[static_cast<std::size_t>(channel)].playing = false;
}

void ChannelMixer::fadeOut(int channel, int ms) {
  Lock lock(device_);
  if (!valid(channel)) return;
  Channel& c = channels_[static_cast<std::size_t>(channel)];
  if (!c.playing || c.fadeTotal > 0) return;
  c.fadeTotal = std::max(1, kRate * ms / 1000);
  c.fadeLeft = c.fadeTotal;
}

void ChannelMixer::setVolume(int channel, int volume) {
  Lock lock(device_);
  if (valid(channel)) {
    channels_[static_cast<std::size_t>(channel)].volume = std::clamp(volume, 0, kMaxVolume);
  }
}

void ChannelMixer::pause(bool paused) {
  if (device_) SDL_PauseAudioDevice(device_, paused ? 1 : 0);
}

void ChannelMixer::callback(void* self, Uint8* stream, int len) {
  auto* out = reinterpret_cast<std::int16_t*>(stream);
  const std::size_t count = static_cast<std::size_t>(len) / sizeof(std::int16_t);
  static_cast<ChannelMixer*>(self)->mix(out, count);
  if (Listener l = listener.load()) l(listenerUser.load(), out, count);
}

void ChannelMixer::mix(std::int16_t* out, std::size_t count) {
  std::fill(out, out + count, std::int16_t{0});
  if (scratch_.size() < count) return;  // never: the device asks for its buffer's size
  for (Channel& c : channels_) {
    if (!c.playing) continue;
    std::int16_t* in = scratch_.data();
    std::size_t n = count;
    if (c.ring) {
      c.ring->read(in, count);
    } else {
      for (std::size_t i = 0; i < count; ++i) {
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
    for (std::size_t i = 0; i < n; ++i) {
      // SDL's 16-bit mixing: the sample scaled by volume / 128, added, then held in range.
      int s = in[i] * c.volume / kMaxVolume;
      if (c.fadeTotal > 0) s = s * c.fadeLeft / c.fadeTotal;  // a cut wave would click
      out[i] = static_cast<std::int16_t>(std::clamp(out[i] + s, -32768, 32767));
      if (c.fadeTotal > 0 && --c.fadeLeft <= 0) {
        c.playing = false;
        break;
      }
    }
  }
}

}  // namespace ms
