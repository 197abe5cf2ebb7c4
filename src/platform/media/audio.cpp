#include "platform/media/audio.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cmath>

namespace ms {

namespace {
constexpr int kRate = 44100;
constexpr int kMaxChannels = 64;
constexpr int kStopFadeMs = 8;

int mixVolume(float v) {
  return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}
}  // namespace

// ---- SilentAudio ----

SilentAudio::SilentAudio(const ClipLibrary& clips) : clips_(clips) {}

const SilentAudio::Voice* SilentAudio::find(int voice) const {
  if (voice < 0 || static_cast<std::size_t>(voice) >= voices_.size()) return nullptr;
  return &voices_[static_cast<std::size_t>(voice)];
}

int SilentAudio::play(const std::string& clip, float volume, bool loop) {
  const double duration = clips_.duration(clip);
  if (duration < 0) return -1;
  Voice v;
  v.clip = clip;
  v.volume = std::clamp(volume, 0.0f, 1.0f);
  v.loop = loop;
  v.playing = true;
  v.remaining = duration;
  voices_.push_back(std::move(v));
  return static_cast<int>(voices_.size()) - 1;
}

void SilentAudio::stop(int voice) {
  if (find(voice)) voices_[static_cast<std::size_t>(voice)].playing = false;
}

void SilentAudio::setVolume(int voice, float volume) {
  if (find(voice)) voices_[static_cast<std::size_t>(voice)].volume = std::clamp(volume, 0.0f, 1.0f);
}

bool SilentAudio::playing(int voice) const {
  const Voice* v = find(voice);
  return v && v->playing;
}

void SilentAudio::update(double seconds) {
  if (suspended_ || seconds <= 0) return;
  for (Voice& v : voices_) {
    if (!v.playing || v.loop) continue;
    v.remaining -= seconds;
    if (v.remaining <= 1e-9) v.playing = false;
  }
}

std::string SilentAudio::clip(int voice) const {
  const Voice* v = find(voice);
  return v ? v->clip : "";
}

float SilentAudio::volume(int voice) const {
  const Voice* v = find(voice);
  return v ? v->volume : 0.0f;
}

bool SilentAudio::looping(int voice) const {
  const Voice* v = find(voice);
  return v && v->loop;
}

// ---- MixerAudio ----

std::unique_ptr<MixerAudio> MixerAudio::open(const ClipLibrary& clips, std::string& error) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = std::string("SDL audio could not start: ") + SDL_GetError();
    return nullptr;
  }
  // Mono S16, and no format change allowed: SDL converts the mix for the device, and the
  // clips below are made once in exactly this format (they are mono: stereo would only double
  // their memory).
  if (Mix_OpenAudioDevice(kRate, AUDIO_S16SYS, 1, 1024, nullptr, 0) != 0) {
    error = std::string("no audio device: ") + Mix_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  std::unique_ptr<MixerAudio> audio(new MixerAudio());
  const int channels = Mix_AllocateChannels(16);
  audio->channelVoice_.assign(static_cast<std::size_t>(channels), -1);
  for (const std::string& name : clips.names()) {
    const ClipDef* def = clips.find(name);
    const std::vector<float> mono = synthesise(*def, kRate);
    Clip c;
    c.name = name;
    c.samples.resize(mono.size());
    for (std::size_t i = 0; i < mono.size(); ++i) {
      c.samples[i] =
          static_cast<std::int16_t>(std::lround(std::clamp(mono[i], -1.0f, 1.0f) * 32767.0f));
    }
    audio->clips_.push_back(std::move(c));
  }
  // Chunks point into the sample vectors, so make them once the vector no longer moves.
  for (Clip& c : audio->clips_) {
    c.chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(c.samples.data()),
                                static_cast<Uint32>(c.samples.size() * sizeof(std::int16_t)));
  }
  return audio;
}

MixerAudio::~MixerAudio() {
  Mix_HaltChannel(-1);
  for (Clip& c : clips_) {
    if (c.chunk) Mix_FreeChunk(c.chunk);
  }
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

int MixerAudio::channelOf(int voice) const {
  if (voice < 0 || static_cast<std::size_t>(voice) >= voiceChannel_.size()) return -1;
  const int ch = voiceChannel_[static_cast<std::size_t>(voice)];
  if (ch < 0 || static_cast<std::size_t>(ch) >= channelVoice_.size()) return -1;
  return channelVoice_[static_cast<std::size_t>(ch)] == voice ? ch : -1;
}

int MixerAudio::play(const std::string& clip, float volume, bool loop) {
  auto it =
      std::find_if(clips_.begin(), clips_.end(), [&](const Clip& c) { return c.name == clip; });
  if (it == clips_.end() || !it->chunk) return -1;
  int ch = Mix_PlayChannel(-1, it->chunk, loop ? -1 : 0);
  if (ch < 0 && static_cast<int>(channelVoice_.size()) < kMaxChannels) {
    const int more =
        Mix_AllocateChannels(std::min(kMaxChannels, static_cast<int>(channelVoice_.size()) * 2));
    channelVoice_.resize(static_cast<std::size_t>(more), -1);
    ch = Mix_PlayChannel(-1, it->chunk, loop ? -1 : 0);
  }
  if (ch < 0) return -1;
  Mix_Volume(ch, mixVolume(volume));
  if (suspended_) Mix_Pause(ch);
  const int voice = static_cast<int>(voiceChannel_.size());
  voiceChannel_.push_back(ch);
  channelVoice_[static_cast<std::size_t>(ch)] = voice;
  return voice;
}

void MixerAudio::stop(int voice) {
  const int ch = channelOf(voice);
  if (ch >= 0) {
    // A few milliseconds of fade: a wave cut mid-cycle clicks.
    if (suspended_ || Mix_FadeOutChannel(ch, kStopFadeMs) == 0) Mix_HaltChannel(ch);
    channelVoice_[static_cast<std::size_t>(ch)] = -1;
  }
}

void MixerAudio::setVolume(int voice, float volume) {
  const int ch = channelOf(voice);
  if (ch >= 0) Mix_Volume(ch, mixVolume(volume));
}

bool MixerAudio::playing(int voice) const {
  const int ch = channelOf(voice);
  return ch >= 0 && Mix_Playing(ch) != 0;
}

void MixerAudio::suspend(bool suspended) {
  if (suspended == suspended_) return;
  suspended_ = suspended;
  if (suspended) {
    Mix_Pause(-1);
  } else {
    Mix_Resume(-1);
  }
}

void MixerAudio::update(double /*seconds*/) {
  // Channels that finished keep their voice until reused; playing() asks the mixer.
}

std::unique_ptr<AudioBackend> openAudio(const ClipLibrary& clips, Log& log, bool silent) {
  if (!silent) {
    std::string error;
    if (auto mixer = MixerAudio::open(clips, error)) return mixer;
    log.write("audio: " + error + "; the game runs without sound");
  }
  return std::make_unique<SilentAudio>(clips);
}

}  // namespace ms
