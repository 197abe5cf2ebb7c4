/*
 * Plays named clips through SDL2_mixer, or only tracks their state when there is no device. In the
 * mixer backend play() records a voice and asks for its clip, a worker thread synthesises the
 * samples, and play() or a later update() puts the voice on a channel. Clip states and the queue
 * are shared under mutex_, while voices, channels and chunks belong to the calling thread. A voice
 * id is an index into voices_, which keeps finished voices so that old ids stay valid. Waiting
 * voices start only if update() keeps being called.
 */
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

// Clamps first, then scales to SDL_mixer's 0..128: 0.5 gives 64 and 1.7 gives 128.
int mixVolume(float v) {
  return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}
}  // namespace

// ---- SilentAudio ----

SilentAudio::SilentAudio(const ClipLibrary& clips) : clips_(clips) {}

// Checks both ends, so the -1 of a failed play() can be passed on: it changes nothing and reads as
// not playing.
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
    // The margin absorbs rounding: ten steps of 0.1 taken off 1.0 leave a tiny positive rest.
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
  // The sound thread starts first, so clips are being made while the device opens. If that fails,
  // dropping audio runs the destructor, which stops and joins the thread.
  std::unique_ptr<MixerAudio> audio = start(clips);
  if (!audio->openDevice(error)) return nullptr;
  return audio;
}

bool MixerAudio::openDevice(std::string& error) {
  if (deviceOpen_) return true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = std::string("SDL audio could not start: ") + SDL_GetError();
    return false;
  }
  // Mono S16, and no format change allowed: SDL converts the mix for the device, and the
  // clips are made in exactly this format (they are mono: stereo would only double their
  // memory).
  if (Mix_OpenAudioDevice(kRate, AUDIO_S16SYS, 1, 1024, nullptr, 0) != 0) {
    error = std::string("no audio device: ") + Mix_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  deviceOpen_ = true;
  const int channels = Mix_AllocateChannels(16);
  channelVoice_.assign(static_cast<std::size_t>(channels), -1);
  return true;
}

std::unique_ptr<MixerAudio> MixerAudio::start(const ClipLibrary& clips) {
  std::unique_ptr<MixerAudio> audio(new MixerAudio());
  // clips_ is filled before the thread starts and never grows afterwards, so indices and
  // references into it stay valid in both threads.
  for (const std::string& name : clips.names()) {
    Clip c;
    c.name = name;
    c.def = clips.find(name);
    audio->clips_.push_back(std::move(c));
  }
  // The one-shots now, shortest first: every screen's sounds are ready in a few milliseconds;
  // then the music marked for preloading. Other music waits until it is played.
  std::vector<int> order;
  for (std::size_t i = 0; i < audio->clips_.size(); ++i) {
    const ClipDef& def = *audio->clips_[i].def;
    if (!def.loop || def.preload) order.push_back(static_cast<int>(i));
  }
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    const ClipDef& da = *audio->clips_[static_cast<std::size_t>(a)].def;
    const ClipDef& db = *audio->clips_[static_cast<std::size_t>(b)].def;
    // false sorts before true, so a 2 s one-shot comes before a 1 s loop.
    return std::pair(da.loop, da.duration()) < std::pair(db.loop, db.duration());
  });
  for (int i : order) {
    audio->clips_[static_cast<std::size_t>(i)].state = State::Queued;
    audio->queue_.push_back(i);
  }
  audio->worker_ = std::thread([raw = audio.get()] { raw->work(); });
  return audio;
}

// Takes one clip index under the lock, synthesises without it, then locks again to hand the
// samples over. Meanwhile the clip is Queued but no longer in the queue, which is how wantLocked()
// recognises the one being made.
void MixerAudio::work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return quit_ || !queue_.empty(); });
    if (quit_) return;
    const int index = queue_.front();
    queue_.pop_front();
    busy_ = true;
    const ClipDef& def = *clips_[static_cast<std::size_t>(index)].def;
    lock.unlock();
    const std::vector<float> mono = synthesise(def, kRate, &quit_);
    // A cancelled synthesis may return no samples, so it must not be stored as Ready.
    if (quit_) return;
    std::vector<std::int16_t> samples(mono.size());
    for (std::size_t i = 0; i < mono.size(); ++i) {
      samples[i] =
          static_cast<std::int16_t>(std::lround(std::clamp(mono[i], -1.0f, 1.0f) * 32767.0f));
    }
    lock.lock();
    Clip& c = clips_[static_cast<std::size_t>(index)];
    c.samples = std::move(samples);
    c.state = State::Ready;
    busy_ = false;
    changed_.notify_all();
  }
}

MixerAudio::~MixerAudio() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Set under the lock, so the worker cannot miss the wake-up between testing quit_ and going to
    // sleep.
    quit_ = true;
  }
  changed_.notify_all();
  if (worker_.joinable()) worker_.join();
  if (!deviceOpen_) return;
  // Channels stop before their chunks are freed, and the chunks go before the device closes.
  Mix_HaltChannel(-1);
  for (Clip& c : clips_) {
    if (c.chunk) Mix_FreeChunk(c.chunk);
  }
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// A clip still in the queue moves to the front, so a sound wanted now overtakes the preloading:
// with 4, 7, 2 queued, asking for 2 gives 2, 4, 7.
bool MixerAudio::wantLocked(int index) {
  Clip& c = clips_[static_cast<std::size_t>(index)];
  if (c.state == State::Ready) return true;
  if (c.state == State::Queued) {
    auto queued = std::find(queue_.begin(), queue_.end(), index);
    if (queued == queue_.end()) return false;  // the worker is making it now
    queue_.erase(queued);
  }
  c.state = State::Queued;
  queue_.push_front(index);
  changed_.notify_all();
  return false;
}

void MixerAudio::prepareAll() {
  std::lock_guard<std::mutex> lock(mutex_);
  for (std::size_t i = 0; i < clips_.size(); ++i) {
    if (clips_[i].state == State::Idle) {
      clips_[i].state = State::Queued;
      queue_.push_back(static_cast<int>(i));
    }
  }
  changed_.notify_all();
}

void MixerAudio::waitUntilIdle() {
  std::unique_lock<std::mutex> lock(mutex_);
  // An empty queue is not enough: the worker takes a clip off before making it, and busy_ covers
  // that time.
  changed_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

bool MixerAudio::resident(const std::string& clip) const {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const Clip& c : clips_) {
    if (c.name == clip) return c.state == State::Ready;
  }
  return false;
}

// The channel table keeps naming voices that have ended, so the mixer is asked as well. Voices
// still waiting for the clip count too.
bool MixerAudio::clipInUse(int index) const {
  for (std::size_t ch = 0; ch < channelVoice_.size(); ++ch) {
    const int voice = channelVoice_[ch];
    if (voice >= 0 && voices_[static_cast<std::size_t>(voice)].clip == index &&
        Mix_Playing(static_cast<int>(ch))) {
      return true;
    }
  }
  return std::any_of(voices_.begin(), voices_.end(),
                     [index](const Voice& v) { return v.waiting && v.clip == index; });
}

// Counts only loops that have a chunk. Music in use is skipped, so more than kResidentMusic pieces
// can remain while they all play.
void MixerAudio::makeRoomForMusic(int keep) {
  std::vector<int> music;
  for (std::size_t i = 0; i < clips_.size(); ++i) {
    if (clips_[i].def->loop && clips_[i].chunk) music.push_back(static_cast<int>(i));
  }
  if (static_cast<int>(music.size()) <= kResidentMusic) return;
  // The least recently started go first.
  std::sort(music.begin(), music.end(), [&](int a, int b) {
    return clips_[static_cast<std::size_t>(a)].lastStarted <
           clips_[static_cast<std::size_t>(b)].lastStarted;
  });
  int excess = static_cast<int>(music.size()) - kResidentMusic;
  for (int index : music) {
    if (excess <= 0) break;
    if (index == keep || clipInUse(index)) continue;
    Clip& c = clips_[static_cast<std::size_t>(index)];
    // Channels that finished may still name the chunk: halted channels let go of it.
    for (std::size_t ch = 0; ch < channelVoice_.size(); ++ch) {
      if (Mix_GetChunk(static_cast<int>(ch)) == c.chunk) Mix_HaltChannel(static_cast<int>(ch));
    }
    Mix_FreeChunk(c.chunk);
    c.chunk = nullptr;
    std::lock_guard<std::mutex> lock(mutex_);
    // Swapping with an empty vector gives the memory back, which clear() would not. Idle then lets
    // wantLocked() queue the clip again.
    std::vector<std::int16_t>().swap(c.samples);
    c.state = State::Idle;
    --excess;
  }
}

// A channel is reused once its sound ends, so both tables must agree. If voice 3 ended on channel
// 2 and voice 9 now plays there, channelOf(3) is -1 and stopping voice 3 leaves voice 9 alone.
int MixerAudio::channelOf(int voice) const {
  if (voice < 0 || static_cast<std::size_t>(voice) >= voices_.size()) return -1;
  const int ch = voices_[static_cast<std::size_t>(voice)].channel;
  if (ch < 0 || static_cast<std::size_t>(ch) >= channelVoice_.size()) return -1;
  return channelVoice_[static_cast<std::size_t>(ch)] == voice ? ch : -1;
}

// Needs a Ready clip, an open device and mutex_ not held, because makeRoomForMusic() locks it.
bool MixerAudio::startOnChannel(int voice) {
  Voice& v = voices_[static_cast<std::size_t>(voice)];
  Clip& c = clips_[static_cast<std::size_t>(v.clip)];
  c.lastStarted = ++starts_;
  if (!c.chunk) {
    // The samples no longer change once ready; the chunk points into them.
    c.chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(c.samples.data()),
                                static_cast<Uint32>(c.samples.size() * sizeof(std::int16_t)));
    if (!c.chunk) return false;
  }
  int ch = Mix_PlayChannel(-1, c.chunk, v.loop ? -1 : 0);
  // With no channel free the count doubles, 16 to 32 to 64, and the start is tried once more.
  if (ch < 0 && static_cast<int>(channelVoice_.size()) < kMaxChannels) {
    const int more =
        Mix_AllocateChannels(std::min(kMaxChannels, static_cast<int>(channelVoice_.size()) * 2));
    channelVoice_.resize(static_cast<std::size_t>(more), -1);
    ch = Mix_PlayChannel(-1, c.chunk, v.loop ? -1 : 0);
  }
  if (ch < 0) return false;
  Mix_Volume(ch, mixVolume(v.volume));
  // This sound was not there when suspend() paused the channels, so it is paused by itself.
  if (suspended_) Mix_Pause(ch);
  v.channel = ch;
  channelVoice_[static_cast<std::size_t>(ch)] = voice;
  if (c.def->loop) makeRoomForMusic(v.clip);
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
    // The lock ends with this block, since startOnChannel() below may need to take it again.
    std::lock_guard<std::mutex> lock(mutex_);
    ready = wantLocked(index);
  }
  if (!ready || !deviceOpen_) {
    voices_.back().waiting = true;
    anyWaiting_ = true;
    return voice;
  }
  if (!startOnChannel(voice)) {
    // This id was not handed out yet, so removing the voice leaves the other ids as they are.
    voices_.pop_back();
    return -1;
  }
  return voice;
}

void MixerAudio::stop(int voice) {
  if (voice < 0 || static_cast<std::size_t>(voice) >= voices_.size()) return;
  // Cancels a voice whose clip is not ready, so update() will not start it.
  voices_[static_cast<std::size_t>(voice)].waiting = false;
  const int ch = channelOf(voice);
  // While suspended the channel is paused and a fade would not advance, so it is halted at once.
  if (ch >= 0) {
    // A few milliseconds of fade: a wave cut mid-cycle clicks.
    if (suspended_ || Mix_FadeOutChannel(ch, kStopFadeMs) == 0) Mix_HaltChannel(ch);
    channelVoice_[static_cast<std::size_t>(ch)] = -1;
  }
  voices_[static_cast<std::size_t>(voice)].channel = -1;
}

void MixerAudio::setVolume(int voice, float volume) {
  if (voice < 0 || static_cast<std::size_t>(voice) >= voices_.size()) return;
  // Stored as well as applied, so a waiting voice starts at the new volume.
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
  if (!deviceOpen_) return;
  if (suspended) {
    Mix_Pause(-1);
  } else {
    Mix_Resume(-1);
  }
}

void MixerAudio::update(double /*seconds*/) {
  // Channels that finished keep their voice until reused; playing() asks the mixer.
  if (!anyWaiting_ || !deviceOpen_) return;
  // Cleared first and set again by each voice whose clip is not ready, so that later calls return
  // at once when none is left.
  anyWaiting_ = false;
  for (std::size_t i = 0; i < voices_.size(); ++i) {
    Voice& v = voices_[i];
    if (!v.waiting) continue;
    bool ready = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ready = clips_[static_cast<std::size_t>(v.clip)].state == State::Ready;
    }
    if (!ready) {
      anyWaiting_ = true;
      continue;
    }
    // If no channel can be had the voice ends here: it neither waits nor has a channel, so
    // playing() gives false.
    v.waiting = false;
    startOnChannel(static_cast<int>(i));
  }
}

std::unique_ptr<AudioBackend> openAudio(const ClipLibrary& clips, Log& log, bool silent) {
  if (!silent) {
    std::string error;
    // On failure error is filled and control falls through to the silent backend, so the caller
    // gets a backend either way.
    if (auto mixer = MixerAudio::open(clips, error)) return mixer;
    log.write("audio: " + error + "; the game runs without sound");
  }
  return std::make_unique<SilentAudio>(clips);
}

}  // namespace ms
