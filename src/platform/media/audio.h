#pragma once
// Sound backends. MixerAudio plays synthesised clips through SDL2_mixer: every play() takes a
// mixer channel, so many one-shots and the music sound at once. SilentAudio opens no device: it
// keeps each voice's clip, volume and playing state and ends one-shots after their duration,
// so headless runs see the same state a player would hear.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/game.h"
#include "platform/media/clips.h"

struct Mix_Chunk;

namespace ms {

/// No device: voice bookkeeping only.
class SilentAudio : public AudioBackend {
 public:
  /// Durations come from the library (which must outlive this backend).
  explicit SilentAudio(const ClipLibrary& clips);
  int play(const std::string& clip, float volume, bool loop) override;
  void stop(int voice) override;
  void setVolume(int voice, float volume) override;
  bool playing(int voice) const override;
  void suspend(bool suspended) override { suspended_ = suspended; }
  void update(double seconds) override;

  /// The voice's clip ("" for an unknown voice) and volume (test and dump use).
  std::string clip(int voice) const;
  float volume(int voice) const;
  bool looping(int voice) const;

 private:
  struct Voice {
    std::string clip;
    float volume = 1;
    bool loop = false;
    bool playing = false;
    double remaining = 0;
  };
  const Voice* find(int voice) const;
  const ClipLibrary& clips_;
  std::vector<Voice> voices_;
  bool suspended_ = false;
};

/// SDL2_mixer output. Create it with open(). Clips are synthesised on a thread of their own,
/// so opening costs no synthesis: the one-shots at once (shortest first, a few milliseconds in
/// all), then the music marked "preload", any other piece of music when it is first played. A voice
/// asked for before its clip is ready counts as playing and starts on a later update() once the
/// samples are there. At most kResidentMusic pieces of music stay in memory; one that no voice
/// plays makes room for the next and is made again when it is wanted again.
class MixerAudio : public AudioBackend {
 public:
  static constexpr int kResidentMusic = 4;

  /// Opens the audio device (44.1 kHz mono) and starts the sound thread on the library (which
  /// must outlive this backend). Returns null with error set when no device opens.
  static std::unique_ptr<MixerAudio> open(const ClipLibrary& clips, std::string& error);
  /// Starts the sound thread without a device: the clips are made as open() makes them, and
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
  /// Starts the voices whose clips have become ready.
  void update(double seconds) override;

  /// Asks for every clip, music included (tools and benchmarks).
  void prepareAll();
  /// Blocks until the sound thread has nothing left to make.
  void waitUntilIdle();
  /// True when the clip's samples are in memory.
  bool resident(const std::string& clip) const;

 private:
  MixerAudio() = default;
  enum class State { Idle, Queued, Ready };
  struct Clip {
    std::string name;
    const ClipDef* def = nullptr;
    std::vector<std::int16_t> samples;  // mono; written by the worker while Queued
    State state = State::Idle;          // guarded by mutex_
    Mix_Chunk* chunk = nullptr;         // game thread only, made once Ready
    std::uint64_t lastStarted = 0;      // game thread only
  };
  struct Voice {
    int clip = -1;
    int channel = -1;      // -1 while waiting for the clip, or once stopped
    bool waiting = false;  // started before its clip was ready
    float volume = 1;
    bool loop = false;
  };
  void work();
  /// Puts the clip at the front of the queue unless it is ready; true when ready (mutex_ held).
  bool wantLocked(int index);
  int channelOf(int voice) const;
  bool startOnChannel(int voice);
  /// Frees pieces of music that no voice plays while more than kResidentMusic are in memory.
  void makeRoomForMusic(int keep);
  bool clipInUse(int index) const;
  std::vector<Clip> clips_;
  std::vector<int> channelVoice_;  // the voice each channel plays, -1 for none
  std::vector<Voice> voices_;      // by voice id
  bool deviceOpen_ = false;
  bool suspended_ = false;
  bool anyWaiting_ = false;
  std::uint64_t starts_ = 0;

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<int> queue_;          // clips to synthesise, next first
  bool busy_ = false;              // the worker is making a clip
  std::atomic<bool> quit_{false};  // also stops a clip half made
  std::thread worker_;
};

/// The backend a windowed game uses: MixerAudio, or SilentAudio with one log line when no
/// device opens. With silent = true (headless) no device is tried.
std::unique_ptr<AudioBackend> openAudio(const ClipLibrary& clips, Log& log, bool silent);

}  // namespace ms
