#pragma once
// Sound backends. MixerAudio plays synthesised clips through our ChannelMixer: every play()
// takes a mixer channel, so many one-shots and the music sound at once. SilentAudio opens no
// device: it keeps each voice's clip, volume and playing state and ends one-shots after their
// duration, so headless runs see the same state a player would hear.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/game.h"
#include "sound/channel_mixer.h"
#include "sound/synthesis.h"

namespace ms {

/// No device: voice bookkeeping only. Voice ids count up and are never reused; only the voices
/// still playing and the most recent finished ones are kept, so hours of one-shots cost nothing.
class SilentAudio : public AudioBackend {
 public:
  /// Finished voices kept for clip()/volume()/looping() after they end; older ones read as unknown.
  static constexpr std::size_t kKeptFinished = 64;

  /// Durations come from the library (which must outlive this backend).
  explicit SilentAudio(const ClipLibrary& clips);
  int play(const std::string& clip, float volume, bool loop) override;
  void stop(int voice) override;
  void setVolume(int voice, float volume) override;
  bool playing(int voice) const override;
  void suspend(bool suspended) override { suspended_ = suspended; }
  void update(double seconds) override;

  /// The voice's clip ("" for an unknown or long-finished voice) and volume (test and dump use).
  std::string clip(int voice) const;
  float volume(int voice) const;
  bool looping(int voice) const;
  /// How many voices have been kept (test use: stays bounded however long the run).
  std::size_t keptVoices() const { return voices_.size(); }

 private:
  struct Voice {
    int id = 0;
    std::string clip;
    float volume = 1;
    bool loop = false;
    bool playing = false;
    double remaining = 0;
  };
  Voice* find(int voice);
  const Voice* find(int voice) const;
  /// Drops the oldest finished voices beyond kKeptFinished.
  void forgetFinished();
  const ClipLibrary& clips_;
  std::vector<Voice> voices_;  // by id, ascending
  int nextId_ = 0;
  bool suspended_ = false;
};

/// The samples between the sound thread that makes a piece of music and the mixer's callback
/// that plays it: one writer, one reader, no lock, so the callback never waits. When the writer
/// falls behind, the reader fades out over the samples it holds back and plays silence, then
/// fades in again where it stopped once enough has come: a late piece pauses the music without
/// a click, and nothing of it is skipped.
class SampleRing {
 public:
  static constexpr std::size_t kCapacity = 32768;  // 0.74 s at 44.1 kHz
  static constexpr std::size_t kFade = 256;        // samples of a fade out or in (6 ms)
  static constexpr std::size_t kResume = 4096;     // samples wanted before playing again

  /// Free room for the writer.
  std::size_t space() const;
  /// Appends up to `count` samples (what room allows); returns how many (writer only).
  std::size_t write(const std::int16_t* samples, std::size_t count);
  /// Fills `out` with the next `count` samples, faded where the writer fell behind (reader
  /// only). Before the first fill nothing plays: the piece starts at its first sample.
  void read(std::int16_t* out, std::size_t count);
  /// Samples the reader has taken.
  std::size_t taken() const { return read_.load(std::memory_order_acquire); }
  /// True while the reader waits for the writer (after a fade out).
  bool starved() const { return starved_.load(std::memory_order_relaxed); }

 private:
  std::int16_t buffer_[kCapacity] = {};
  std::atomic<std::size_t> written_{0};
  std::atomic<std::size_t> read_{0};
  // Reader only.
  std::size_t gain_ = kFade;  // of kFade
  bool started_ = false;
  std::atomic<bool> starved_{false};
};

/// The game's sound through ChannelMixer. Create it with open(). Clips are made on a thread of
/// their own, so opening costs no synthesis: the one-shots at once (shortest first, a few
/// milliseconds in all) and kept whole, then the music marked "preload" is prepared. Music is made
/// while it plays: each playing voice of music has its own stream that a second thread keeps a
/// fraction of a second ahead of the mixer, played by a channel like any clip. Preparing a piece
/// (its echo's state at its start, its noise) takes about one making of it and little memory; at
/// most kResidentMusic prepared pieces stay, one that no voice plays makes room for the next and is
/// prepared again when it is wanted again. A voice asked for before its clip is ready counts as
/// playing and starts on a later update() once it is.
class MixerAudio : public AudioBackend {
 public:
  static constexpr int kResidentMusic = 4;

  /// Opens the audio device (44.1 kHz stereo) and starts the sound threads on the library (which
  /// must outlive this backend). Returns null with error set when no device opens.
  static std::unique_ptr<MixerAudio> open(const ClipLibrary& clips, std::string& error);
  /// Starts the sound threads without a device: the clips are made as open() makes them, and
  /// voices wait (counting as playing) until openDevice() succeeds.
  static std::unique_ptr<MixerAudio> start(const ClipLibrary& clips);
  /// Opens the audio device; true once it is open, else false with error set.
  bool openDevice(std::string& error);
  ~MixerAudio() override;
  MixerAudio(const MixerAudio&) = delete;
  MixerAudio& operator=(const MixerAudio&) = delete;

  int play(const std::string& clip, float volume, bool loop) override;
  void stop(int voice) override;
  void setVolume(int voice, float volume) override;
  bool playing(int voice) const override;
  void suspend(bool suspended) override;
  /// Starts the voices whose clips have become ready, lets go of finished music streams.
  void update(double seconds) override;

  /// Asks for every clip, music included (tools and benchmarks).
  void prepareAll();
  /// Blocks until the sound thread has nothing left to make.
  void waitUntilIdle();
  /// True when the clip is ready to play: a one-shot's samples, a piece of music prepared.
  bool resident(const std::string& clip) const;
  /// Music streams alive (playing, or fading out).
  int streams() const;

 private:
  MixerAudio() = default;
  enum class State { Idle, Queued, Ready };
  struct Clip {
    std::string name;
    const ClipDef* def = nullptr;
    std::vector<std::int16_t> samples;     // a one-shot, mono; written by the worker while Queued
    std::unique_ptr<ClipStream> prepared;  // music at its start; written while Queued
    State state = State::Idle;             // guarded by mutex_
    std::uint64_t lastStarted = 0;         // game thread only
  };
  /// A playing voice of music: made by the feeder thread, read by the mixer's callback.
  struct Stream {
    Stream(const ClipStream& prepared, bool loop) : synth(prepared), loop(loop) {}
    ClipStream synth;  // feeder only
    bool loop;
    std::size_t made = 0;            // feeder only
    std::atomic<bool> ended{false};  // a piece played once has been made to its end
    SampleRing ring;
  };
  struct Voice {
    int clip = -1;
    int channel = -1;      // -1 while waiting for the clip, or once stopped
    bool waiting = false;  // started before its clip was ready
    float volume = 1;
    bool loop = false;
    std::shared_ptr<Stream> stream;  // music
    int streamChannel = -1;          // the channel that plays the stream, fading out included
  };
  void work();
  /// Makes the clip at the front of the queue (mutex_ held on entry and on return); false
  /// when quitting stopped it.
  bool makeNext(std::unique_lock<std::mutex>& lock);
  void feed();
  /// Tops up each stream's ring.
  void feedStreams(const std::vector<std::shared_ptr<Stream>>& streams);
  /// Where there are no threads: the next clip (every clip when asked) and the streams.
  void workInline(bool everything);
  /// Puts the clip at the front of the queue unless it is ready; true when ready (mutex_ held).
  bool wantLocked(int index);
  int channelOf(int voice) const;
  bool startOnChannel(int voice);
  bool startStream(int voice);
  void growChannels();
  /// Lets go of the streams whose channels have let go of them.
  void releaseStreams();
  /// Frees pieces of music that no voice plays while more than kResidentMusic are prepared.
  void makeRoomForMusic(int keep);
  bool clipInUse(int index) const;
  std::vector<Clip> clips_;
  std::vector<int> channelVoice_;  // the voice each channel plays, -1 for none
  std::vector<Voice> voices_;      // by voice id
  std::vector<int> streamVoices_;  // the voices that hold a music stream
  bool suspended_ = false;
  bool anyWaiting_ = false;
  std::uint64_t starts_ = 0;
  ChannelMixer mixer_;  // opened by openDevice()

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<int> queue_;          // clips to make, next first
  bool busy_ = false;              // the worker is making a clip
  std::atomic<bool> quit_{false};  // also stops a clip half made
  std::thread worker_;

  mutable std::mutex feedMutex_;
  std::condition_variable fed_;
  std::vector<std::shared_ptr<Stream>> feeding_;  // guarded by feedMutex_
  bool feedNow_ = false;                          // guarded by feedMutex_
  std::thread feeder_;
};

/// The backend a windowed game uses: MixerAudio, or SilentAudio with one log line when no
/// device opens. With silent = true (headless) no device is tried.
std::unique_ptr<AudioBackend> openAudio(const ClipLibrary& clips, Log& log, bool silent);

}  // namespace ms
