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
  // clips are made in exactly this format (they are mono: stereo would only double their
  // memory).
  if (Mix_OpenAudioDevice(kRate, AUDIO_S16SYS, 1, 1024, nullptr, 0) != 0) {
    error = std::string("no audio device: ") + Mix_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  std::unique_ptr<MixerAudio> audio(new MixerAudio());
  const int channels = Mix_AllocateChannels(16);
  audio->channelVoice_.assign(static_cast<std::size_t>(channels), -1);
  for (const std::string& name : clips.names()) {
    Clip c;
    c.name = name;
    c.def = clips.find(name);
    audio->clips_.push_back(std::move(c));
  }
  // Shortest first: the one-shots of the first screen are ready in a few milliseconds, the
  // long music after them.
  std::vector<int> order(audio->clips_.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return audio->clips_[static_cast<std::size_t>(a)].def->duration() <
           audio->clips_[static_cast<std::size_t>(b)].def->duration();
  });
  audio->queue_.assign(order.begin(), order.end());
  audio->worker_ = std::thread([raw = audio.get()] { raw->synthesiseAll(); });
  return audio;
}

void MixerAudio::synthesiseAll() {
  for (;;) {
    int index = -1;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (quit_ || queue_.empty()) return;
      index = queue_.front();
      queue_.pop_front();
    }
    Clip& c = clips_[static_cast<std::size_t>(index)];
    const std::vector<float> mono = synthesise(*c.def, kRate);
    std::vector<std::int16_t> samples(mono.size());
    for (std::size_t i = 0; i < mono.size(); ++i) {
      samples[i] =
          static_cast<std::int16_t>(std::lround(std::clamp(mono[i], -1.0f, 1.0f) * 32767.0f));
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      c.samples = std::move(samples);
      c.ready = true;
    }
    readyChanged_.notify_all();
  }
}

MixerAudio::~MixerAudio() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
  }
  if (worker_.joinable()) worker_.join();
  Mix_HaltChannel(-1);
  for (Clip& c : clips_) {
    if (c.chunk) Mix_FreeChunk(c.chunk);
  }
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool MixerAudio::allReady() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::all_of(clips_.begin(), clips_.end(), [](const Clip& c) { return c.ready; });
}

void MixerAudio::waitUntilReady() {
  std::unique_lock<std::mutex> lock(mutex_);
  readyChanged_.wait(lock, [this] {
    return std::all_of(clips_.begin(), clips_.end(), [](const Clip& c) { return c.ready; });
  });
}

int MixerAudio::channelOf(int voice) const {
  if (voice < 0 || static_cast<std::size_t>(voice) >= voices_.size()) return -1;
  const int ch = voices_[static_cast<std::size_t>(voice)].channel;
  if (ch < 0 || static_cast<std::size_t>(ch) >= channelVoice_.size()) return -1;
  return channelVoice_[static_cast<std::size_t>(ch)] == voice ? ch : -1;
}

bool MixerAudio::startOnChannel(int voice) {
  Voice& v = voices_[static_cast<std::size_t>(voice)];
  Clip& c = clips_[static_cast<std::size_t>(v.clip)];
  if (!c.chunk) {
    // The samples no longer change once ready; the chunk points into them.
    c.chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(c.samples.data()),
                                static_cast<Uint32>(c.samples.size() * sizeof(std::int16_t)));
    if (!c.chunk) return false;
  }
  int ch = Mix_PlayChannel(-1, c.chunk, v.loop ? -1 : 0);
  if (ch < 0 && static_cast<int>(channelVoice_.size()) < kMaxChannels) {
    const int more =
        Mix_AllocateChannels(std::min(kMaxChannels, static_cast<int>(channelVoice_.size()) * 2));
    channelVoice_.resize(static_cast<std::size_t>(more), -1);
    ch = Mix_PlayChannel(-1, c.chunk, v.loop ? -1 : 0);
  }
  if (ch < 0) return false;
  Mix_Volume(ch, mixVolume(v.volume));
  if (suspended_) Mix_Pause(ch);
  v.channel = ch;
  channelVoice_[static_cast<std::size_t>(ch)] = voice;
  return true;
}

int MixerAudio::play(const std::string& clip, float volume, bool loop) {
  auto it =
      std::find_if(clips_.begin(), clips_.end(), [&](const Clip& c) { return c.name == clip; });
  if (it == clips_.end()) return -1;
  const int index = static_cast<int>(it - clips_.begin());
  Voice v;
  v.clip = index;
  v.volume = std::clamp(volume, 0.0f, 1.0f);
  v.loop = loop;
  const int voice = static_cast<int>(voices_.size());
  voices_.push_back(v);
  bool ready = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ready = it->ready;
    if (!ready) {
      // Wanted now: synthesise it next.
      auto queued = std::find(queue_.begin(), queue_.end(), index);
      if (queued != queue_.end()) {
        queue_.erase(queued);
        queue_.push_front(index);
      }
    }
  }
  if (!ready) {
    voices_.back().waiting = true;
    anyWaiting_ = true;
    return voice;
  }
  if (!startOnChannel(voice)) {
    voices_.pop_back();
    return -1;
  }
  return voice;
}

void MixerAudio::stop(int voice) {
  if (voice < 0 || static_cast<std::size_t>(voice) >= voices_.size()) return;
  voices_[static_cast<std::size_t>(voice)].waiting = false;
  const int ch = channelOf(voice);
  if (ch >= 0) {
    // A few milliseconds of fade: a wave cut mid-cycle clicks.
    if (suspended_ || Mix_FadeOutChannel(ch, kStopFadeMs) == 0) Mix_HaltChannel(ch);
    channelVoice_[static_cast<std::size_t>(ch)] = -1;
  }
  voices_[static_cast<std::size_t>(voice)].channel = -1;
}

void MixerAudio::setVolume(int voice, float volume) {
  if (voice < 0 || static_cast<std::size_t>(voice) >= voices_.size()) return;
  voices_[static_cast<std::size_t>(voice)].volume = std::clamp(volume, 0.0f, 1.0f);
  const int ch = channelOf(voice);
  if (ch >= 0) Mix_Volume(ch, mixVolume(volume));
}

bool MixerAudio::playing(int voice) const {
  if (voice < 0 || static_cast<std::size_t>(voice) >= voices_.size()) return false;
  if (voices_[static_cast<std::size_t>(voice)].waiting) return true;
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
  if (!anyWaiting_) return;
  anyWaiting_ = false;
  for (std::size_t i = 0; i < voices_.size(); ++i) {
    Voice& v = voices_[i];
    if (!v.waiting) continue;
    bool ready = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ready = clips_[static_cast<std::size_t>(v.clip)].ready;
    }
    if (!ready) {
      anyWaiting_ = true;
      continue;
    }
    v.waiting = false;
    startOnChannel(static_cast<int>(i));
  }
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
