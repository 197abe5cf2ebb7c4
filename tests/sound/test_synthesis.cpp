// Music made as it plays: a clip streamed piece by piece is sample for sample the clip made
// whole, the shipped clips sound as they always have, and the ring between the sound thread
// and the mixer fades rather than clicks when the sound thread falls behind.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <numbers>

#include "sound/audio.h"

namespace ms {
namespace {

std::vector<float> streamed(const ClipDef& clip, int rate, std::size_t piece, std::size_t count) {
  ClipStream stream(clip, rate);
  std::vector<float> out;
  std::vector<float> buffer(piece);
  while (out.size() < count) {
    const std::size_t n = stream.render(buffer.data(), std::min(piece, count - out.size()));
    if (n == 0) break;
    out.insert(out.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(n));
  }
  return out;
}

// Clips that test what carries across pieces: notes and chords that overlap their neighbours
// and wrap round a loop's seam, noise (one random sequence across the clip), echoes (at a loop's
// start the echo of its end), filters, slides, vibrato, a note that starts at a loop's very end,
// and a loop shorter than a note's release (made whole).
constexpr const char* kStreamClips = R"({"clips": {
  "loop": {"loop": true, "bpm": 240, "echo": {"delay": 0.03, "feedback": 0.5, "mix": 0.4},
    "tracks": [
      {"wave": "saw", "detune": 9, "filter": {"cutoff": 900, "sweep": 3000, "resonance": 0.4},
       "envelope": {"release": 0.2}, "notes": [["C4+E4+G4", 1], ["A3>C4", 1], ["F4+A4", 2]]},
      {"wave": "noise", "envelope": {"release": 0.05},
       "notes": [["C8", 0.5], ["r", 0.5], ["G7", 0.5], ["C6", 1], ["C8", 1.5]]},
      {"wave": "square", "duty": 0.3, "vibrato": [6, 0.5], "envelope": {"release": 0.3},
       "notes": [["r", 2], ["E5", 2], ["C5", 0]]}]},
  "shot": {"wave": "triangle", "echo": {"delay": 0.05, "feedback": 0.6, "mix": 0.5},
    "notes": [["C5", 0.1], ["r", 0.2], ["G5", 0.1]]},
  "drums": {"tracks": [{"wave": "noise", "notes": [["C7", 0.05], ["r", 0.05], ["C8", 0.1]]},
                       {"wave": "noise", "notes": [["G6", 0.2]]}]},
  "tight": {"loop": true, "wave": "sine", "envelope": {"release": 0.5},
    "notes": [["A4", 0.1], ["E5", 0.1]]}}})";

ClipLibrary streamClips() {
  ClipLibrary lib;
  EXPECT_EQ(lib.loadText(kStreamClips, "test.json"), "");
  return lib;
}

TEST(ClipStream, PiecesOfAnySizeAreTheClipMadeWholeRoundAfterRound) {
  const ClipLibrary lib = streamClips();
  constexpr int kRate = 8000;
  for (const std::string& name : lib.names()) {
    SCOPED_TRACE(name);
    const ClipDef& clip = *lib.find(name);
    const std::vector<float> whole = synthesise(clip, kRate);
    ASSERT_FALSE(whole.empty());
    // Two rounds and a bit of a loop; a one-shot stops at its end.
    std::vector<float> expected = whole;
    if (clip.loop) {
      expected.insert(expected.end(), whole.begin(), whole.end());
      expected.insert(expected.end(), whole.begin(), whole.begin() + 100);
    }
    for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{1000},
                                    std::size_t{4096}, whole.size() + 13}) {
      SCOPED_TRACE(piece);
      const std::vector<float> got = streamed(clip, kRate, piece, 2 * whole.size() + 100);
      ASSERT_EQ(got.size(), expected.size());
      std::size_t differ = 0;
      for (std::size_t i = 0; i < got.size(); ++i) differ += got[i] != expected[i];
      EXPECT_EQ(differ, 0u);
    }
  }
}

// A stream copied from a prepared one (as each voice of music is) starts at the first sample
// and goes its own way.
TEST(ClipStream, ACopyStartsWhereItsOriginalStood) {
  const ClipLibrary lib = streamClips();
  const ClipDef& clip = *lib.find("loop");
  ClipStream prepared(clip, 8000);
  ClipStream first(prepared);
  std::vector<float> a(3000), b(3000);
  first.render(a.data(), a.size());
  ClipStream second(prepared);
  second.render(b.data(), b.size());
  EXPECT_EQ(a, b);
  EXPECT_EQ(first.position(), 3000u);
  EXPECT_EQ(prepared.position(), 0u);
}

// The 16-bit samples of every shipped clip (FNV-1a of the samples at 44.1 kHz): whole or
// streamed, the game sounds the same, and a change of any clip's sound is seen here.
TEST(ClipStream, ShippedClipsSoundAsTheyAlwaysHave) {
  const std::map<std::string, std::uint64_t> kHashes = {
      {"click", 0xf296836bf8426ed1ull},          {"defeat", 0x6ac930f82c7f6fabull},
      {"element", 0x21716b4234cac9b8ull},        {"hover", 0x7748b6bf93eb3a78ull},
      {"jump", 0x026027ca3aaa6b26ull},           {"key", 0xe23875bdc6ec15b7ull},
      {"music_city", 0x2bfbafcd201f3fd2ull},     {"music_dump", 0xe12173f6c5327fa6ull},
      {"music_factory", 0xa8c2925e08540a16ull},  {"music_great_clock", 0x7dff2bec7b3e0ba8ull},
      {"music_level_1", 0x40b61b09ef6b07b8ull},  {"music_level_1b", 0xd297f9b4bbb880bfull},
      {"music_level_1c", 0x5e3fd9e0f30c63b2ull}, {"music_menu", 0x251631dd741243f7ull},
      {"music_ocean", 0x12e778a6e9a2d1deull},    {"music_watches", 0x949e6ff60b5afd02ull},
      {"refuse", 0x3b18b2e9dd95c2d7ull},         {"set_complete", 0x5970499409e99e94ull},
      {"unlock", 0x84b1ead5f676da80ull}};
  ClipLibrary lib;
  ASSERT_EQ(lib.loadDirectory(MS_SOURCE_DIR "/scenes/clips"), "");
  ASSERT_EQ(lib.names().size(), kHashes.size());
  auto hash = [](const std::vector<float>& samples) {
    std::uint64_t h = 1469598103934665603ull;
    for (float s : samples) h = (h ^ static_cast<std::uint16_t>(toInt16(s))) * 1099511628211ull;
    return h;
  };
  for (const auto& [name, expected] : kHashes) {
    SCOPED_TRACE(name);
    const ClipDef* clip = lib.find(name);
    ASSERT_NE(clip, nullptr);
    const std::vector<float> whole = synthesise(*clip, 44100);
    EXPECT_EQ(hash(whole), expected);
    if (clip->loop) {
      EXPECT_EQ(hash(streamed(*clip, 44100, 2048, whole.size())), expected);
    }
  }
}

// ---- the ring between the feeder and the mixer ----

// A full-scale 200 Hz sine: its steps are at most about 940 of 32767.
std::vector<std::int16_t> sine(std::size_t count) {
  std::vector<std::int16_t> out(count);
  for (std::size_t i = 0; i < count; ++i) {
    out[i] = static_cast<std::int16_t>(
        std::lround(32000 * std::sin(2 * std::numbers::pi * 200 * static_cast<double>(i) / 44100)));
  }
  return out;
}

int biggestStep(const std::vector<std::int16_t>& s) {
  int step = 0;
  for (std::size_t i = 1; i < s.size(); ++i) step = std::max(step, std::abs(s[i] - s[i - 1]));
  return step;
}

TEST(SampleRing, PlaysNothingUntilFilledThenTheSamplesAsWritten) {
  SampleRing ring;
  std::vector<std::int16_t> out(1024, 7);
  ring.read(out.data(), out.size());  // nothing written: silence at once, no waiting
  EXPECT_EQ(out, std::vector<std::int16_t>(1024, 0));
  const std::vector<std::int16_t> in = sine(SampleRing::kCapacity);
  EXPECT_EQ(ring.write(in.data(), in.size()), SampleRing::kCapacity);
  EXPECT_EQ(ring.space(), 0u);
  EXPECT_EQ(ring.write(in.data(), 10), 0u);  // full: the writer waits for room, nothing lost
  ring.read(out.data(), out.size());
  EXPECT_EQ(out, std::vector<std::int16_t>(in.begin(), in.begin() + 1024));  // from its start
  EXPECT_EQ(ring.space(), 1024u);
}

// The writer stalls again and again: the reader never waits, fades out instead of cutting the
// wave, fades in where it stopped, and every sample written is played once, in order.
TEST(SampleRing, AWriterFallingBehindPausesTheMusicWithoutAClick) {
  const std::vector<std::int16_t> in = sine(400000);
  SampleRing ring;
  std::size_t written = ring.write(in.data(), 8192);
  std::vector<std::int16_t> played;
  std::vector<std::int16_t> out(1024);
  int starvations = 0;
  bool wasStarved = false;
  std::size_t full = 0;  // samples played at their full level
  for (int call = 0; call < 400; ++call) {
    const std::size_t from = ring.taken();
    ring.read(out.data(), out.size());
    const std::size_t took = ring.taken() - from;
    ASSERT_LE(took, out.size());
    // What it took is the next written samples, each at most as loud as written, then silence.
    for (std::size_t i = 0; i < out.size(); ++i) {
      const int written_ = i < took ? in[from + i] : 0;
      ASSERT_LE(std::abs(out[i]), std::abs(written_)) << call << " " << i;
      ASSERT_GE(out[i] * written_, 0) << call << " " << i;
      full += i < took && out[i] == written_;
    }
    played.insert(played.end(), out.begin(), out.end());
    starvations += ring.starved() && !wasStarved;
    wasStarved = ring.starved();
    // The writer keeps up for a while, then gives too little, then catches up.
    const std::size_t give =
        std::min<std::size_t>((call / 40) % 2 == 0 ? 1200 : 300, in.size() - written);
    written += ring.write(in.data() + written, give);
  }
  EXPECT_GE(starvations, 3);
  EXPECT_GT(full, ring.taken() * 9 / 10);
  // No click: no step bigger than the wave's own plus a fade's (32000 / kFade).
  EXPECT_LE(biggestStep(played), biggestStep(in) + 32000 / static_cast<int>(SampleRing::kFade));
}

}  // namespace
}  // namespace ms
