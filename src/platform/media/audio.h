#pragma once
// Sound backends. MixerAudio plays synthesised clips through SDL2_mixer: every play() takes a
// mixer channel, so many one-shots and the music sound at once. SilentAudio opens no device: it
// keeps each voice's clip, volume and playing state and ends one-shots after their duration,
// so headless runs see the same state a player would hear.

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

/// SDL2_mixer output. Create it with open(). The clips are synthesised on a thread of their
/// own, shortest first, so opening costs no synthesis: a clip asked for before it is ready
/// moves to the front of the queue, and its voice counts as playing and starts (on a later
/// update) as soon as its samples are there.
class MixerAudio : public AudioBackend {
 public:
  /// Opens the audio device (44.1 kHz mono) and starts synthesising every clip of the library
  /// (which must outlive this backend). Returns null with error set when no device opens.
  static std::unique_ptr<MixerAudio> open(const ClipLibrary& clips, std::string& error);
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

  /// True once every clip has been synthesised.
  bool allReady() const;
  /// Blocks until every clip is synthesised (tools and tests).
  void waitUntilReady();

 private:
  MixerAudio() = default;
  struct Clip {
    std::string name;
    const ClipDef* def = nullptr;
    std::vector<std::int16_t> samples;  // mono; written once by the worker, then read only
    bool ready = false;                 // guarded by mutex_
    Mix_Chunk* chunk = nullptr;         // made on the game thread once ready
  };
  struct Voice {
    int clip = -1;
    int channel = -1;      // -1 while waiting for the clip, or once stopped
    bool waiting = false;  // started before its clip was ready
    float volume = 1;
    bool loop = false;
  };
  void synthesiseAll();
  int channelOf(int voice) const;
  bool startOnChannel(int voice);
  std::vector<Clip> clips_;
  std::vector<int> channelVoice_;  // the voice each channel plays, -1 for none
  std::vector<Voice> voices_;      // by voice id
  bool suspended_ = false;
  bool anyWaiting_ = false;

  mutable std::mutex mutex_;
  std::condition_variable readyChanged_;
  std::deque<int> queue_;  // clips still to synthesise, next first
  bool quit_ = false;
  std::thread worker_;
};

/// The backend a windowed game uses: MixerAudio, or SilentAudio with one log line when no
/// device opens. With silent = true (headless) no device is tried.
std::unique_ptr<AudioBackend> openAudio(const ClipLibrary& clips, Log& log, bool silent);

}  // namespace ms
