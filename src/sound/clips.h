#pragma once
// The clip library: sound clips synthesised from note lists in scenes/clips/*.json
// (synthesis.h makes their samples).
//
// A file:
//   { "clips": { NAME: CLIP, ... } }            names are unique across all files
//
// CLIP: one voice, or several voices played together:
//   { VOICE keys..., "volume": v, "loop": bool }
//   { "tracks": [VOICE, ...], "bpm": b, "volume": v, "loop": bool }
//   "volume" (0..1, default 0.5) scales the whole clip. "loop": true marks music that is
//   played looping: the tail of the last notes wraps round to the start so the seam is clean.
//   A clip-level "bpm" is the default of its tracks.
//   "preload": true prepares a piece of music as soon as the mixer opens (the menu's theme,
//   wanted a few seconds after launch) instead of when it is first played.
//   "echo": {"delay": s, "feedback": 0..0.9, "mix": 0..1} adds a feedback echo to the whole
//   clip (on a loop the echo's tail wraps round too).
//
// VOICE:
//   "wave": "square" | "triangle" | "sine" | "noise" | "saw"     (default "square")
//   "notes": [NOTE, ...]    played one after another
//   "bpm": b                lengths are beats at this tempo; without it lengths are seconds
//   "envelope": {"attack": s, "decay": s, "sustain": 0..1, "release": s} per note
//                           (default 0.005, 0.06, 0.7, 0.05); the release follows the note's
//                           length and overlaps what comes next
//   "volume": 0..1          this voice's level (default 1)
//   "duty": 0.05..0.95      square wave duty cycle (default 0.5)
//   "vibrato": [hz, semitones]   a slow pitch wobble (default none)
//   "octave": n             shifts every note by n octaves (default 0)
//   "detune": cents         a second oscillator this far above the first (a fuller tone)
//   "filter": {"cutoff": hz, "resonance": 0..0.9, "sweep": hz, "sweepTime": s}
//                           a low-pass filter per note; its cutoff starts `sweep` Hz higher
//                           and falls back to `cutoff` over about sweepTime (a "pluck")
//
// NOTE: [PITCH, LENGTH] or [PITCH, LENGTH, VELOCITY 0..1], or a group of notes:
//   {"notes": [NOTE, ...], "repeat": n, "transpose": semitones} plays its notes n times
//   (default 1), shifted by the semitones (default 0); groups nest.
//   PITCH: a name and octave, "C4".."B8", with "#" or "b" ("F#5", "Bb3"); "r" is a rest;
//   "C5>G5" slides from the first pitch to the second over the note; "C4+E4+G4" is a chord.
//   For "noise", the pitch sets how bright the noise is.
// The length of a clip is the sum of its longest voice's note lengths, plus the last
// release unless it loops.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ms {

/// A note's frequencies: up to three (a triad) held in place, more on the heap. A piece of
/// music has tens of thousands of notes, and a small vector apiece would more than double their
/// memory.
class Pitches {
 public:
  Pitches() = default;
  Pitches(const Pitches& other) { *this = other; }
  Pitches& operator=(const Pitches& other);
  Pitches(Pitches&& other) noexcept { *this = std::move(other); }
  Pitches& operator=(Pitches&& other) noexcept;

  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  const float* begin() const { return heap_ ? heap_.get() : inline_; }
  const float* end() const { return begin() + count_; }
  float* begin() { return heap_ ? heap_.get() : inline_; }
  float* end() { return begin() + count_; }
  float operator[](std::size_t i) const { return begin()[i]; }
  void push_back(float hz);
  void clear() { count_ = 0, heap_.reset(); }

 private:
  static constexpr std::uint32_t kInline = 3;
  std::uint32_t count_ = 0;
  float inline_[kInline] = {};
  std::unique_ptr<float[]> heap_;  ///< all of them once there are more than kInline
};

struct NoteDef {
  Pitches from;      ///< frequencies (Hz) at the start; empty for a rest
  Pitches to;        ///< frequencies at the end (a slide), same count as from
  float length = 0;  ///< seconds
  float velocity = 1;
};

struct VoiceDef {
  enum class Wave { Square, Triangle, Sine, Noise, Saw };
  Wave wave = Wave::Square;
  std::vector<NoteDef> notes;
  float attack = 0.005f;
  float decay = 0.06f;
  float sustain = 0.7f;
  float release = 0.05f;
  float volume = 1;
  float duty = 0.5f;
  float vibratoRate = 0;
  float vibratoDepth = 0;
  float detuneCents = 0;  ///< 0: one oscillator
  float cutoff = 0;       ///< low-pass cutoff in Hz; 0: no filter
  float resonance = 0;
  float sweep = 0;  ///< Hz above the cutoff at a note's start
  float sweepTime = 0.1f;
  /// Seconds from the first note's start to the last note's end.
  float length() const;
};

struct ClipDef {
  std::string name;
  std::vector<VoiceDef> voices;
  float volume = 0.5f;
  bool loop = false;
  bool preload = false;  ///< music made as the mixer opens, not when first played
  float echoDelay = 0;   ///< seconds; 0: no echo
  float echoFeedback = 0;
  float echoMix = 0;
  /// Seconds of sound: the longest voice, plus its release unless the clip loops.
  double duration() const;
};

class ClipLibrary {
 public:
  /// Reads every *.json file of the folder. Returns "" or an error naming file and JSON path.
  std::string loadDirectory(const std::string& dir);
  std::string loadText(const std::string& text, const std::string& fileLabel);

  const ClipDef* find(std::string_view name) const;
  std::vector<std::string> names() const;
  /// The clip's duration in seconds, or -1 for an unknown name.
  double duration(std::string_view name) const;

 private:
  std::map<std::string, ClipDef, std::less<>> clips_;
};

/// The frequency of a pitch name ("A4" is 440 Hz); false when it is not one.
bool noteFrequency(std::string_view name, float& hz);

}  // namespace ms
