/*
 * Opens one SDL output and passes SDL's buffer requests on to the caller's function. The callback,
 * its user pointer and the channel count are stored before the device is opened, because the audio
 * thread reads them. A non-zero device_ marks the output as open; pausing, locking and closing do
 * nothing without it.
 */
#include "platform/audio_device.h"

#include <SDL2/SDL.h>

namespace ms {

AudioDevice::~AudioDevice() {
  close();
}

bool AudioDevice::open(int rate, int channels, std::size_t bufferFrames, Callback callback,
                       void* user, std::string& error) {
  // Closing an earlier device first keeps each start of the audio subsystem paired with one quit.
  close();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = std::string("SDL audio could not start: ") + SDL_GetError();
    return false;
  }
  callback_ = callback;
  user_ = user;
  channels_ = channels;
  SDL_AudioSpec want{};
  want.freq = rate;
  want.format = AUDIO_S16SYS;
  want.channels = static_cast<Uint8>(channels);
  want.samples = static_cast<Uint16>(bufferFrames);
  want.callback = [](void* self, Uint8* stream, int len) {
    const auto* me = static_cast<const AudioDevice*>(self);
    // len counts bytes: 4096 bytes are 2048 samples, or 1024 frames with two channels.
    const std::size_t samples = static_cast<std::size_t>(len) / sizeof(std::int16_t);
    me->callback_(me->user_, reinterpret_cast<std::int16_t*>(stream),
                  samples / static_cast<std::size_t>(me->channels_));
  };
  want.userdata = this;
  SDL_AudioSpec have{};
  // No format change allowed: SDL converts for the card, and the mix is made in this format.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (!device_) {
    error = std::string("no audio device: ") + SDL_GetError();
    // close() returns early while device_ is 0, so the subsystem is released here.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  // SDL opens a device paused; this starts the callbacks.
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void AudioDevice::close() {
  if (!device_) return;
  SDL_CloseAudioDevice(device_);
  device_ = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioDevice::pause(bool paused) {
  if (device_) SDL_PauseAudioDevice(device_, paused ? 1 : 0);
}

void AudioDevice::lock() const {
  if (device_) SDL_LockAudioDevice(device_);
}

void AudioDevice::unlock() const {
  if (device_) SDL_UnlockAudioDevice(device_);
}

}  // namespace ms
