/*
 * Turns play requests into voices, either as plain bookkeeping that update() runs down or as real
 * sound. In MixerAudio, play() asks the worker thread for a clip, and the voice takes a mixer
 * channel at once or on a later update(). Music is rendered by the feeder thread into a SampleRing
 * that the mixer's callback empties. mutex_ guards the queue and clip states, feedMutex_ the list
 * of streams; the voice and channel tables have no lock and belong to the game thread. update()
 * must keep running, since it starts waiting voices and frees finished streams.
 */
#include "sound/audio.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

#include "platform/threads.h"

namespace ms {

namespace {
constexpr int kRate = ChannelMixer::kRate;
// Growth stops here: 16 channels double to 32, then 64, and after that a sound that finds no free
// channel is refused.
constexpr int kMaxChannels = 64;
constexpr int kStopFadeMs = 8;
// What the feeder makes at a time, and how often it looks at the streams: the ring holds
// 0.74 s, so a stream is never more than a few pieces short.
constexpr std::size_t kFeedPiece = 2048;
constexpr auto kFeedEvery = std::chrono::milliseconds(10);

int mixVolume(float v) {
  return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * ChannelMixer::kMaxVolume));
}
}  // namespace

// ---- SilentAudio ----

SilentAudio::SilentAudio(const ClipLibrary& clips) : clips_(clips) {}

// The binary search needs voices_ in ascending id order. play() appends rising ids and
// forgetFinished() erases without reordering, so the order holds.
const SilentAudio::Voice* SilentAudio::find(int voice) const {
  auto it = std::lower_bound(voices_.begin(), voices_.end(), voice,
                             [](const Voice& v, int id) { return v.id < id; });
  return it != voices_.end() && it->id == voice ? &*it : nullptr;
}

SilentAudio::Voice* SilentAudio::find(int voice) {
  return const_cast<Voice*>(std::as_const(*this).find(voice));
}

// Runs before a new voice is added, so between plays more than kKeptFinished may pile up. With 70
// finished voices, drop is 6 and the six finished ones with the lowest ids go; playing voices are
// passed over however old they are.
void SilentAudio::forgetFinished() {
  const auto finished = static_cast<std::size_t>(
      std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return !v.playing; }));
  if (finished <= kKeptFinished) return;
  std::size_t drop = finished - kKeptFinished;  // the oldest finished ones
  std::erase_if(voices_, [&](const Voice& v) {
    if (drop == 0 || v.playing) return false;
    --drop;
    return true;
  });
}

// A negative duration marks a clip the library can't play; it uses up no id.
int SilentAudio::play(const std::string& clip, float volume, bool loop) {
  const double duration = clips_.duration(clip);
  if (duration < 0) return -1;
  forgetFinished();
  Voice v;
  v.id = nextId_++;
  v.clip = clip;
  v.volume = std::clamp(volume, 0.0f, 1.0f);
  v.loop = loop;
  v.playing = true;
  v.remaining = duration;
  voices_.push_back(std::move(v));
  return voices_.back().id;
}

void SilentAudio::stop(int voice) {
  if (Voice* v = find(voice)) v->playing = false;
}

void SilentAudio::setVolume(int voice, float volume) {
  if (Voice* v = find(voice)) v->volume = std::clamp(volume, 0.0f, 1.0f);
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
    // Repeated subtraction can leave a tiny positive rest where zero is meant; the tolerance keeps
    // that from stretching a voice by one more update.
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

// ---- SampleRing ----

std::size_t SampleRing::space() const {
  // Both counters are running totals, wrapped only when indexing, so their difference is the fill:
  // 40000 written and 10000 read leave 2768 free. The acquire pairs with the release in read(), so
  // a slot counts as free only after the reader has copied it.
  return kCapacity -
         (written_.load(std::memory_order_relaxed) - read_.load(std::memory_order_acquire));
}

std::size_t SampleRing::write(const std::int16_t* samples, std::size_t count) {
  const std::size_t w = written_.load(std::memory_order_relaxed);
  const std::size_t n = std::min(count, space());
  for (std::size_t i = 0; i < n; ++i) buffer_[(w + i) % kCapacity] = samples[i];
  // Published after the samples are in place; the reader's acquire of this counter then guarantees
  // that it sees them.
  written_.store(w + n, std::memory_order_release);
  return n;
}

void SampleRing::read(std::int16_t* out, std::size_t count) {
  const std::size_t r = read_.load(std::memory_order_relaxed);
  const std::size_t available = written_.load(std::memory_order_acquire) - r;
  const bool waiting = !started_ || starved_.load(std::memory_order_relaxed);
  // Waiting ends only with enough for this read plus a fade held back, otherwise the same call
  // would fall behind again. A read of 1024 waits for kResume, 4096; a read of 4096 waits for
  // 4352.
  if (waiting && available < std::max(kResume, count + kFade)) {
    std::fill(out, out + count, std::int16_t{0});
    return;
  }
  if (waiting) {
    // The first start plays the piece from its first sample as it is; a resume fades in.
    gain_ = started_ ? 0 : kFade;
    started_ = true;
    starved_.store(false, std::memory_order_relaxed);
  }
  // Short of a full read with kFade samples to spare: play what there is, the last of it
  // fading out, and wait.
  const bool behind = available < count + kFade;
  // With count 1024 and 700 available, n is 700, samples 444 to 699 fade from 255/256 to 0, and
  // 324 zeros follow. With 1100 available all 1024 play, the last 256 fading, and 76 stay in the
  // ring for the resume. When n is 0 the loop is skipped, so the division by fade never happens.
  const std::size_t n = behind ? std::min(available, count) : count;
  const std::size_t fade = std::min(n, kFade);
  for (std::size_t i = 0; i < n; ++i) {
    float g = 1;
    // The fade in carries over between calls through gain_, so a read shorter than kFade continues
    // it next time. If the writer falls behind meanwhile, both gains multiply.
    if (gain_ < kFade) g = static_cast<float>(gain_++) / kFade;
    if (behind && i + fade >= n) g *= static_cast<float>(n - 1 - i) / static_cast<float>(fade);
    const std::int16_t s = buffer_[(r + i) % kCapacity];
    out[i] = g == 1 ? s : static_cast<std::int16_t>(std::lround(s * g));
  }
  std::fill(out + n, out + count, std::int16_t{0});
  // Hands the slots back to the writer, so it must come after the copying loop.
  read_.store(r + n, std::memory_order_release);
  if (behind) starved_.store(true, std::memory_order_relaxed);
}

// ---- MixerAudio ----

std::unique_ptr<MixerAudio> MixerAudio::open(const ClipLibrary& clips, std::string& error) {
  std::unique_ptr<MixerAudio> audio = start(clips);
  // The threads are already making clips while the device opens. On failure the returned null
  // destroys the backend, whose destructor stops and joins them.
  if (!audio->openDevice(error)) return nullptr;
  return audio;
}

bool MixerAudio::openDevice(std::string& error) {
  if (mixer_.isOpen()) return true;
  if (!mixer_.open(16, error)) return false;
  // Applies a suspend() that came before there was a device.
  if (suspended_) mixer_.pause(true);
  // The table is sized from the channels the mixer actually has. Voices that waited for the device
  // start on the next update().
  channelVoice_.assign(static_cast<std::size_t>(mixer_.channels()), -1);
  return true;
}

// clips_ is filled before any thread starts and never changes size afterwards, so indexes into it
// and references to its clips stay valid for the backend's whole life.
std::unique_ptr<MixerAudio> MixerAudio::start(const ClipLibrary& clips) {
  std::unique_ptr<MixerAudio> audio(new MixerAudio());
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
  // In the pair, false sorts before true, so a one-shot of 0.5 s still comes ahead of a loop of
  // 0.2 s. Equal entries keep the library's order.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    const ClipDef& da = *audio->clips_[static_cast<std::size_t>(a)].def;
    const ClipDef& db = *audio->clips_[static_cast<std::size_t>(b)].def;
    return std::pair(da.loop, da.duration()) < std::pair(db.loop, db.duration());
  });
  for (int i : order) {
    audio->clips_[static_cast<std::size_t>(i)].state = State::Queued;
    audio->queue_.push_back(i);
  }
  // Started last, when all that the threads read is set up. The raw pointer stays valid because
  // the destructor joins both threads before any member goes.
  if constexpr (kThreadsAvailable) {
    audio->worker_ = std::thread([raw = audio.get()] { raw->work(); });
    audio->feeder_ = std::thread([raw = audio.get()] { raw->feed(); });
  }
  return audio;
}

void MixerAudio::work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return quit_ || !queue_.empty(); });
    if (quit_ || !makeNext(lock)) return;
  }
}

// The clip is made with the mutex released, so play() on the game thread doesn't wait for
// synthesis. On success the lock is held again; on quitting it is left released.
bool MixerAudio::makeNext(std::unique_lock<std::mutex>& lock) {
  const int index = queue_.front();
  queue_.pop_front();
  // The index has left the queue but its clip isn't ready. waitUntilIdle() needs this flag to tell
  // that work is still going on.
  busy_ = true;
  const ClipDef& def = *clips_[static_cast<std::size_t>(index)].def;
  lock.unlock();
  // Music is only prepared (it is made as it plays); a one-shot is made whole, as it may
  // sound many times at once.
  std::unique_ptr<ClipStream> prepared;
  std::vector<std::int16_t> samples;
  if (def.loop) {
    prepared = std::make_unique<ClipStream>(def, kRate, &quit_);
  } else {
    const std::vector<float> mono = synthesise(def, kRate, &quit_);
    samples.resize(mono.size());
    std::transform(mono.begin(), mono.end(), samples.begin(), toInt16);
  }
  // Quitting can cut synthesis short, so the result is dropped and the clip never becomes Ready.
  if (quit_) return false;
  lock.lock();
  Clip& c = clips_[static_cast<std::size_t>(index)];
  c.samples = std::move(samples);
  c.prepared = std::move(prepared);
  // Set under the mutex after the data is moved in: whoever sees Ready under the lock may then
  // read the samples or prepared music without it.
  c.state = State::Ready;
  busy_ = false;
  changed_.notify_all();
  return true;
}

void MixerAudio::feed() {
  std::vector<std::shared_ptr<Stream>> streams;
  std::unique_lock<std::mutex> lock(feedMutex_);
  while (!quit_) {
    // The copied pointers keep each stream alive while it is rendered without the lock, even if
    // releaseStreams() drops it meanwhile.
    streams.assign(feeding_.begin(), feeding_.end());
    lock.unlock();
    feedStreams(streams);
    streams.clear();  // a stream let go of meanwhile is freed here, outside the lock
    lock.lock();
    // feedNow_ remembers a wake-up sent while the feeder was rendering, so a new stream gets its
    // first samples without waiting out the interval.
    fed_.wait_for(lock, kFeedEvery, [this] { return quit_ || feedNow_; });
    feedNow_ = false;
  }
}

void MixerAudio::feedStreams(const std::vector<std::shared_ptr<Stream>>& streams) {
  std::vector<float> piece(kFeedPiece);
  std::vector<std::int16_t> pcm(kFeedPiece);
  for (const std::shared_ptr<Stream>& s : streams) {
    // Fills in whole pieces until less than one piece of room is left; an empty ring takes 16 of
    // them.
    while (!s->ended && s->ring.space() >= kFeedPiece && !quit_) {
      std::size_t n = kFeedPiece;
      // Cuts the last piece of music played once: a length of 5000 samples gives 2048, 2048 and
      // 904. ended then stops the loop, so made never passes the length and the subtraction can't
      // wrap.
      if (!s->loop) n = std::min(n, s->synth.length() - s->made);
      n = s->synth.render(piece.data(), n);
      std::transform(piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(n), pcm.begin(),
                     toInt16);
      s->ring.write(pcm.data(), n);
      s->made += n;
      // Set after the write, so a stream seen as ended already has its last samples in the ring.
      if (n == 0 || (!s->loop && s->made >= s->synth.length())) s->ended = true;
    }
  }
}

void MixerAudio::workInline(bool everything) {
  // Without threads: the clips asked for first are made now (all of them when asked), and
  // the music streams are topped up, once a frame from update().
  std::unique_lock<std::mutex> lock(mutex_);
  while (!queue_.empty() && makeNext(lock)) {
    if (!everything) break;
  }
  lock.unlock();
  // There is no feeder thread in this mode, so feeding_ is read without feedMutex_.
  feedStreams(feeding_);
}

MixerAudio::~MixerAudio() {
  {
    // quit_ is set with both mutexes held. Otherwise a thread that had just tested it but wasn't
    // yet asleep could miss the notification.
    std::lock_guard<std::mutex> lock(mutex_);
    std::lock_guard<std::mutex> feedLock(feedMutex_);
    quit_ = true;
  }
  changed_.notify_all();
  fed_.notify_all();
  if (worker_.joinable()) worker_.join();
  if (feeder_.joinable()) feeder_.join();
  if (!mixer_.isOpen()) return;
  // The callback stops before the samples and streams it reads are freed.
  mixer_.close();
}

// An idle clip is queued at the front, and one already queued moves there: asking for 7 in the
// queue 3, 5, 7 gives 7, 3, 5. Removing the old entry first keeps it from being made twice.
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
      // Goes to the back, so clips already asked for by play() are made first. Music made this way
      // may exceed kResidentMusic until the next piece of music starts.
      queue_.push_back(static_cast<int>(i));
    }
  }
  changed_.notify_all();
}

void MixerAudio::waitUntilIdle() {
  if constexpr (!kThreadsAvailable) workInline(true);
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

bool MixerAudio::resident(const std::string& clip) const {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const Clip& c : clips_) {
    if (c.name == clip) return c.state == State::Ready;
  }
  return false;
}

int MixerAudio::streams() const {
  std::lock_guard<std::mutex> lock(feedMutex_);
  return static_cast<int>(feeding_.size());
}

bool MixerAudio::clipInUse(int index) const {
  for (std::size_t ch = 0; ch < channelVoice_.size(); ++ch) {
    const int voice = channelVoice_[ch];
    if (voice >= 0 && voices_[static_cast<std::size_t>(voice)].clip == index &&
        mixer_.playing(static_cast<int>(ch))) {
      return true;
    }
  }
  // Waiting voices count too: if their clip were freed after it became ready, nothing would queue
  // it again and update() would never start them.
  return std::any_of(voices_.begin(), voices_.end(),
                     [index](const Voice& v) { return v.waiting && v.clip == index; });
}

// With six pieces ready the excess is 2, and the two least recently started that are free go.
// Music prepared but never started has lastStarted 0 and goes first. If too many are in use, more
// than the limit stay. Only Ready clips are touched, so the worker isn't writing to them.
void MixerAudio::makeRoomForMusic(int keep) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<int> music;
  for (std::size_t i = 0; i < clips_.size(); ++i) {
    if (clips_[i].def->loop && clips_[i].state == State::Ready) {
      music.push_back(static_cast<int>(i));
    }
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
    c.prepared.reset();
    c.state = State::Idle;
    --excess;
  }
}

// A voice keeps its channel number after it finishes, so the channel must agree. If voice 3 ended
// on channel 2 and voice 9 now has it, channelOf(3) is -1 and stop(3) leaves voice 9 alone.
int MixerAudio::channelOf(int voice) const {
  if (voice < 0 || static_cast<std::size_t>(voice) >= voices_.size()) return -1;
  const int ch = voices_[static_cast<std::size_t>(voice)].channel;
  if (ch < 0 || static_cast<std::size_t>(ch) >= channelVoice_.size()) return -1;
  return channelVoice_[static_cast<std::size_t>(ch)] == voice ? ch : -1;
}

bool MixerAudio::startStream(int voice) {
  Voice& v = voices_[static_cast<std::size_t>(voice)];
  const Clip& c = clips_[static_cast<std::size_t>(v.clip)];
  if (!c.prepared) return false;
  // Each voice gets its own synthesiser copied from the prepared one, so two voices of the same
  // music run independently. The ring starts empty and reads as silence until the feeder has
  // filled enough.
  auto stream = std::make_shared<Stream>(*c.prepared, v.loop);
  int ch = mixer_.play(stream->ring, mixVolume(v.volume));
  if (ch < 0 && mixer_.channels() < kMaxChannels) {
    growChannels();
    ch = mixer_.play(stream->ring, mixVolume(v.volume));
  }
  if (ch < 0) return false;
  v.stream = stream;
  v.streamChannel = ch;
  v.channel = ch;
  streamVoices_.push_back(voice);
  {
    std::lock_guard<std::mutex> lock(feedMutex_);
    feeding_.push_back(std::move(stream));
    feedNow_ = true;
  }
  fed_.notify_all();
  return true;
}

void MixerAudio::growChannels() {
  mixer_.grow(std::min(kMaxChannels, mixer_.channels() * 2));
  channelVoice_.resize(static_cast<std::size_t>(mixer_.channels()), -1);
}

bool MixerAudio::startOnChannel(int voice) {
  Voice& v = voices_[static_cast<std::size_t>(voice)];
  Clip& c = clips_[static_cast<std::size_t>(v.clip)];
  c.lastStarted = ++starts_;
  int ch = -1;
  // The clip's kind decides, not the voice's loop flag: music is streamed even when played once,
  // and a one-shot can loop over its samples.
  if (c.def->loop) {
    if (!startStream(voice)) return false;
    ch = v.channel;
  } else {
    // The samples no longer change once ready; the channel reads them where they are.
    const int volume = mixVolume(v.volume);
    ch = mixer_.play(c.samples.data(), c.samples.size(), v.loop, volume);
    if (ch < 0 && mixer_.channels() < kMaxChannels) {
      growChannels();
      ch = mixer_.play(c.samples.data(), c.samples.size(), v.loop, volume);
    }
    if (ch < 0) return false;
  }
  v.channel = ch;
  // Also retires the voice that had this channel before. It must precede makeRoomForMusic(), which
  // finds pieces in use through this table.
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
  // The id is the index into voices_, so entries are never erased from the middle. Only a voice
  // that fails to start straight away is popped, while it is still the last.
  const int voice = static_cast<int>(voices_.size());
  voices_.push_back(v);
  bool ready = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ready = wantLocked(index);
  }
  if (!ready || !mixer_.isOpen()) {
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
  // A voice still waiting for its clip must not start on a later update().
  voices_[static_cast<std::size_t>(voice)].waiting = false;
  const int ch = channelOf(voice);
  if (ch >= 0) {
    // A few milliseconds of fade: a wave cut mid-cycle clicks.
    if (suspended_) {
      mixer_.halt(ch);
    } else {
      mixer_.fadeOut(ch, kStopFadeMs);
    }
    // The voice counts as stopped at once, though the channel may still be fading. streamChannel
    // is kept, so releaseStreams() can tell when the music's ring is no longer read.
    channelVoice_[static_cast<std::size_t>(ch)] = -1;
  }
  voices_[static_cast<std::size_t>(voice)].channel = -1;
}

void MixerAudio::setVolume(int voice, float volume) {
  if (voice < 0 || static_cast<std::size_t>(voice) >= voices_.size()) return;
  // Stored even without a channel, so a waiting voice starts at its latest volume.
  voices_[static_cast<std::size_t>(voice)].volume = std::clamp(volume, 0.0f, 1.0f);
  const int ch = channelOf(voice);
  if (ch >= 0) mixer_.setVolume(ch, mixVolume(volume));
}

bool MixerAudio::playing(int voice) const {
  if (voice < 0 || static_cast<std::size_t>(voice) >= voices_.size()) return false;
  if (voices_[static_cast<std::size_t>(voice)].waiting) return true;
  const int ch = channelOf(voice);
  return ch >= 0 && mixer_.playing(ch);
}

void MixerAudio::suspend(bool suspended) {
  if (suspended == suspended_) return;
  suspended_ = suspended;
  mixer_.pause(suspended);
}

void MixerAudio::releaseStreams() {
  for (auto it = streamVoices_.begin(); it != streamVoices_.end();) {
    Voice& v = voices_[static_cast<std::size_t>(*it)];
    // A piece played once ends when all of it has been heard.
    const int ch = channelOf(*it);
    // ended alone isn't enough, as up to a full ring may still be unheard; starved shows that the
    // reader has run short.
    if (ch >= 0 && v.stream->ended && v.stream->ring.starved()) {
      mixer_.halt(ch);
      channelVoice_[static_cast<std::size_t>(ch)] = -1;
      v.channel = -1;
    }
    // The callback reads the ring by reference, so the stream must stay until the mixer no longer
    // plays it. A stopped voice passes through here while it fades.
    if (mixer_.plays(v.streamChannel, v.stream->ring)) {
      ++it;
      continue;
    }
    {
      std::lock_guard<std::mutex> lock(feedMutex_);
      std::erase(feeding_, v.stream);
    }
    v.stream.reset();
    v.streamChannel = -1;
    it = streamVoices_.erase(it);
  }
}

void MixerAudio::update(double /*seconds*/) {
  if constexpr (!kThreadsAvailable) workInline(false);
  if (!mixer_.isOpen()) return;
  releaseStreams();
  // Channels that finished keep their voice until reused; playing() asks the mixer.
  if (!anyWaiting_) return;
  // Set again below if a voice still waits. voices_ grows with each sound played, so the flag
  // spares scanning it when nothing is pending.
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
    v.waiting = false;
    // If no channel is free the voice keeps channel -1 and playing() turns false; it isn't tried
    // again.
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
