#pragma once
// Synthesis: a clip's samples made from its notes. synthesise() makes a clip whole; ClipStream
// makes exactly the same samples piece by piece, in order, so that a piece of music never sits
// whole in memory (a minute of it is 10 MB of floats).

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "sound/clips.h"

namespace ms {

/// The clip's samples, mono, in -1..1, at `rate` samples per second; exactly
/// round(duration * rate) samples long. When `cancel` turns true the work stops early and the
/// samples are incomplete (a player closing down).
std::vector<float> synthesise(const ClipDef& clip, int rate = 44100,
                              const std::atomic<bool>* cancel = nullptr);

/// A sample in -1..1 as the mixer's 16-bit integer.
std::int16_t toInt16(float sample);

/// A clip made as it plays: every render() continues where the last one ended, and the
/// samples are the very floats synthesise() makes. A looping clip goes round and round (each
/// round the same samples); a one-shot ends after its last sample.
class ClipStream {
 public:
  /// Prepares the stream at the clip's first sample. A looping clip with an echo is made once
  /// here without keeping it (the echo of its end sounds at its start), and every noise note
  /// is followed once (the noise is one random sequence across the clip); `cancel` stops that
  /// early, leaving the stream unusable.
  explicit ClipStream(const ClipDef& clip, int rate = 44100,
                      const std::atomic<bool>* cancel = nullptr);
  ClipStream(const ClipStream& other);
  ClipStream& operator=(const ClipStream&) = delete;
  ~ClipStream();

  /// Writes the next samples into `out`: `count` of them, or fewer when a one-shot ends.
  /// Returns how many it wrote.
  std::size_t render(float* out, std::size_t count);
  /// Samples in one round of the clip.
  std::size_t length() const;
  /// The next sample's place in its round.
  std::size_t position() const;

 private:
  class Voices;
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace ms
