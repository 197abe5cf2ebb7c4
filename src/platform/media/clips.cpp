/*
 * Turns JSON clip descriptions into ClipDefs and renders them to mono float samples.
 * ClipLibrary::loadText() checks each clip, readVoice() expands its notes, groups, octave and
 * tempo into plain frequencies and seconds, and the library stores the result by name.
 * synthesise() later adds the voices into one buffer and runs the echo, the clip volume and the
 * limiter over it. Loading reports an error as text with its place in the JSON, and an empty
 * string means success. Rendering only reads the ClipDef and keeps its state in locals, so it can
 * run on another thread while the library stays unchanged.
 */
#include "platform/media/clips.h"
#include "platform/data_files.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <numbers>
#include <sstream>

namespace ms {

using nlohmann::json;

namespace {

constexpr double kTau = 2 * std::numbers::pi;
// Where the output limiter starts to bend.
constexpr double kKnee = 0.8;

// Gives messages such as "a.json: /clips/jump/bpm: expected a number > 0", with the place in the
// JSON in the middle.
std::string fail(const std::string& file, const std::string& path, const std::string& message) {
  return file + ": " + path + ": " + message;
}

// Parses "C5", "F#4+A4", "C5>G5" into start and end frequencies.
bool parsePitch(std::string_view text, NoteDef& note) {
  // Both lists get one entry per chord note, so from[k] pairs with to[k]. A rest leaves them empty
  // and still counts as parsed. "C5>G5" gives 523.25 and 783.99; a plain "A4" gives 440 in both.
  note.from.clear();
  note.to.clear();
  if (text == "r" || text == "R" || text == "-") return true;
  std::size_t start = 0;
  // The bound includes size(), so a trailing '+' yields one more, empty part, which
  // noteFrequency() refuses: "C5+" is an error.
  while (start <= text.size()) {
    const std::size_t plus = text.find('+', start);
    const std::string_view part =
        text.substr(start, plus == std::string_view::npos ? std::string_view::npos : plus - start);
    const std::size_t arrow = part.find('>');
    float a = 0;
    float b = 0;
    if (arrow == std::string_view::npos) {
      if (!noteFrequency(part, a)) return false;
      b = a;
    } else if (!noteFrequency(part.substr(0, arrow), a) ||
               !noteFrequency(part.substr(arrow + 1), b)) {
      return false;
    }
    note.from.push_back(a);
    note.to.push_back(b);
    if (plus == std::string_view::npos) break;
    start = plus + 1;
  }
  return !note.from.empty();
}

// Naive waves alias badly on high notes; this smooths each jump over one sample (polyBLEP).
double blep(double t, double dt) {
  // Just after the wrap the correction rises from -1 to 0, and in the last step before it from 0
  // to 1. A saw thus passes through 0 at its jump: at phase 0 it is -1 - (-1) = 0.
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

// Level at t seconds of a note held for length seconds. With attack 0.01, decay 0.1 and sustain
// 0.5, a note let go at 0.06 has reached 0.75, and halfway through its release it is at 0.375.
double envelope(const VoiceDef& v, double t, double length) {
  // Attack and decay while the note is held, then release from the level it reached.
  auto held = [&](double s) {
    // With no attack this test fails at once and the note starts at full level; with no decay
    // either, it starts at the sustain level.
    if (s < v.attack) return v.attack > 0 ? s / v.attack : 1.0;
    s -= v.attack;
    if (s < v.decay) return 1.0 - (1.0 - v.sustain) * (v.decay > 0 ? s / v.decay : 1.0);
    return static_cast<double>(v.sustain);
  };
  if (t < length) return held(t);
  const double r = t - length;
  // Also keeps a release of zero out of the division below.
  if (r >= v.release || v.release <= 0) return 0.0;
  return held(length) * (1.0 - r / v.release);
}

// One oscillator's sample at `phase` (0..1) advancing by `step` per sample.
double oscillator(VoiceDef::Wave wave, double phase, double step, double duty) {
  switch (wave) {
    case VoiceDef::Wave::Sine:
      return std::sin(kTau * phase);
    case VoiceDef::Wave::Triangle:
      // Runs from 1 at phase 0 to -1 at 0.5 and back. There is no jump, so no blep() is needed.
      return 4.0 * std::abs(phase - 0.5) - 1.0;
    case VoiceDef::Wave::Saw:
      return 2.0 * phase - 1.0 - blep(phase, step);
    case VoiceDef::Wave::Square: {
      double s = phase < duty ? 1.0 : -1.0;
      s += blep(phase, step);
      // The falling edge sits at duty. Adding 1 - duty to the phase moves it to 0, where blep()
      // expects the jump, and the sign is reversed because the wave falls.
      s -= blep(std::fmod(phase + 1.0 - duty, 1.0), step);
      return s;
    }
    // renderVoice() makes noise itself, because the random state has to last between samples.
    case VoiceDef::Wave::Noise:
      break;
  }
  return 0.0;
}

// A two-pole low-pass state-variable filter in its trapezoidal form, stable at any cutoff.
// The coefficients follow a falling cutoff every few samples (the tangent is not cheap).
struct LowPass {
  // The filter's memory between samples. Each pitch of each note gets a new LowPass, so nothing of
  // the note before leaks in.
  double ic1 = 0, ic2 = 0;
  double a1 = 0, a2 = 0, a3 = 0;
  int untilUpdate = 0;
  double process(double in, double cutoffHz, double damping, double rate) {
    // Counts down from 15, so the coefficients are worked out on the first sample and then on
    // every 16th.
    if (untilUpdate-- <= 0) {
      untilUpdate = 15;
      // The cap, 19845 Hz at a rate of 44100, keeps the tangent away from its pole at half the
      // rate.
      const double g = std::tan(std::numbers::pi * std::min(cutoffHz, 0.45 * rate) / rate);
      a1 = 1.0 / (1.0 + g * (g + damping));
      a2 = g * a1;
      a3 = g * a2;
    }
    const double v3 = in - ic2;
    const double v1 = a1 * ic1 + a2 * v3;
    const double v2 = ic2 + a2 * ic1 + a3 * v3;
    ic1 = 2 * v1 - ic1;
    ic2 = 2 * v2 - ic2;
    return v2;
  }
};

// Adds one voice to out without clearing it, so voices mix by being rendered in turn. Each pitch
// of a chord is a pass of its own with its own phases, filter and sweep. noiseState is a
// reference, so later notes and voices carry on the random sequence instead of repeating it.
void renderVoice(const VoiceDef& v, int rate, std::vector<float>& out, bool wrap,
                 std::uint32_t& noiseState, const std::atomic<bool>* cancel) {
  const double dt = 1.0 / rate;
  double start = 0;
  const std::size_t total = out.size();
  // Cents are hundredths of a semitone: 100 gives a ratio of about 1.0595.
  const double detune = std::pow(2.0, v.detuneCents / 1200.0);
  const bool unison = v.detuneCents > 0 && v.wave != VoiceDef::Wave::Noise;
  // Halving two oscillators keeps their sum in the range of one.
  const double oscGain = unison ? 0.5 : 1.0;
  // Resonance 0 gives damping 2 and 0.9 gives 0.2; the clamp keeps the damping above zero.
  const double damping = 2.0 * (1.0 - std::clamp(static_cast<double>(v.resonance), 0.0, 0.9));
  // Applied once per sample, this leaves about 37% of the sweep after sweepTime seconds. Without a
  // time the sweep is gone after the first sample.
  const double sweepFall = v.sweepTime > 0 ? std::exp(-dt / v.sweepTime) : 0.0;
  for (const NoteDef& note : v.notes) {
    // Tested per note, which keeps the test out of the sample loop. Relaxed order is enough, since
    // the flag only says stop and no data is read on the strength of it.
    if (cancel && cancel->load(std::memory_order_relaxed)) return;
    const double length = note.length;
    if (!note.from.empty()) {
      // Rounded from the running time in seconds, so rounding does not add up from note to note: a
      // start of 0.5 s is sample 22050 at 44100.
      const std::size_t first = static_cast<std::size_t>(std::llround(start * rate));
      // The release sounds beyond the held time and overlaps the next note, since start moves on
      // by length alone.
      const std::size_t count = static_cast<std::size_t>(std::ceil((length + v.release) * rate));
      for (std::size_t k = 0; k < note.from.size(); ++k) {
        double phase = 0;
        double phase2 = 0.25;  // the second oscillator starts out of step with the first
        double noiseValue = 0;
        LowPass filter;
        double sweep = v.sweep;
        const double f0 = note.from[k];
        const double f1 = note.to[k];
        const bool slide = f0 != f1;
        for (std::size_t i = 0; i < count; ++i) {
          const double t = static_cast<double>(i) * dt;
          const double env = envelope(v, t, length);
          // The second test is needed because the envelope is also 0 at the first sample of an
          // attack, and during a held note whose sustain is 0.
          if (env <= 0 && t > length) break;
          double f = f0;
          // Equal times give equal ratios, so the pitch glides evenly to the ear: 440 to 880
          // passes about 622 Hz halfway. The release stays on the end pitch, and a note of no
          // length takes it at once.
          if (slide) f = f0 * std::pow(f1 / f0, length > 0 ? std::min(1.0, t / length) : 1.0);
          if (v.vibratoRate > 0) {
            // The depth is in semitones to either side: 12 swings between half and double the
            // frequency.
            f *= std::pow(2.0, v.vibratoDepth / 12.0 * std::sin(kTau * v.vibratoRate * t));
          }
          // At most half a cycle per sample, which also keeps the two zones in blep() from
          // overlapping.
          const double step = std::min(0.5, f * dt);
          double s = 0;
          const double next = phase + step;
          if (v.wave == VoiceDef::Wave::Noise) {
            // A new random level every period of the pitch: higher pitches sound brighter.
            if (next >= 1.0 || i == 0) {
              noiseState = noiseState * 1664525u + 1013904223u;
              // Drops the low 8 bits and scales the other 24 to the range from -1 to just under 1.
              noiseValue =
                  static_cast<double>(noiseState >> 8) / static_cast<double>(1u << 24) * 2 - 1;
            }
            s = noiseValue;
          } else {
            s = oscillator(v.wave, phase, step, v.duty);
            if (unison) {
              const double step2 = std::min(0.5, step * detune);
              s += oscillator(v.wave, phase2, step2, v.duty);
              const double next2 = phase2 + step2;
              phase2 = next2 - std::floor(next2);
            }
            s *= oscGain;
          }
          phase = next - std::floor(next);
          if (v.cutoff > 0) {
            s = filter.process(s, v.cutoff + sweep, damping, rate);
            // Shrinks after use, so the first sample gets the full sweep on top of the cutoff.
            sweep *= sweepFall;
          }
          std::size_t at = first + i;
          // In a loop, a release that runs past the end is folded onto the start, where the next
          // round plays it: with 1000 samples, 1005 lands on 5. In a one-shot the rest is cut off.
          if (at >= total) {
            if (!wrap || total == 0) break;
            at %= total;
          }
          out[at] += static_cast<float>(s * env * note.velocity * v.volume);
        }
      }
    }
    // Done for rests too: they render nothing but take their time.
    start += length;
  }
}

// A feedback echo over the whole mix. A loop runs it twice round so that the echoes of its
// end sound again at its start.
void addEcho(const ClipDef& clip, int rate, std::vector<float>& mix) {
  // The line is a ring of exactly this many samples, so the slot about to be overwritten holds
  // what went in one delay ago. With feedback 0.5 and mix 0.4, a lone 1.0 comes back as 0.4 after
  // one delay and as 0.2 after two.
  const std::size_t delay = static_cast<std::size_t>(std::llround(clip.echoDelay * rate));
  // A ring of no samples would make the modulo below divide by zero.
  if (delay == 0 || mix.empty()) return;
  std::vector<double> line(delay, 0.0);
  std::size_t at = 0;
  // Each sample is read (dry) before it is written (wet), and the line keeps the dry samples it
  // needs: no copy of the whole mix.
  for (int pass = clip.loop ? 0 : 1; pass < 2; ++pass) {
    // Pass 0, for loops only, fills the ring and leaves the mix unchanged. The ring position
    // carries over into pass 1, so the end flows into the start. A one-shot begins with a silent
    // ring, and its echoes past the end are lost because the mix does not grow.
    for (std::size_t i = 0; i < mix.size(); ++i) {
      const double dry = mix[i];
      const double echoed = line[at];
      line[at] = dry + echoed * clip.echoFeedback;
      at = (at + 1) % delay;
      if (pass == 1) mix[i] = static_cast<float>(dry + echoed * clip.echoMix);
    }
  }
}

}  // namespace

// Held time only, rests included; duration() adds the release where it counts.
float VoiceDef::length() const {
  float sum = 0;
  for (const NoteDef& n : notes) sum += n.length;
  return sum;
}

double ClipDef::duration() const {
  double longest = 0;
  for (const VoiceDef& v : voices) {
    double d = v.length();
    // A one-shot needs room for its last note to fade. A loop folds that tail onto its start
    // instead, and a final rest has no tail. Notes of 0.5 and 0.25 s with a release of 0.1 last
    // 0.85 s, or 0.75 s as a loop.
    if (!loop && !v.notes.empty() && !v.notes.back().from.empty()) d += v.release;
    longest = std::max(longest, d);
  }
  return longest;
}

// Reads a letter, an optional # or b, and an octave that may be negative. "F#4" is semitone 6, so
// MIDI note 12 * 5 + 6 = 66, about 369.99 Hz. hz is written only on success.
bool noteFrequency(std::string_view name, float& hz) {
  if (name.size() < 2) return false;
  // Semitones count from C, where an octave begins, although the table starts at A.
  static const int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
  if (letter < 'A' || letter > 'G') return false;
  int semitone = kSemitone[letter - 'A'];
  std::size_t i = 1;
  if (name[i] == '#') {
    ++semitone, ++i;
  } else if (name[i] == 'b') {
    // The result may leave 0..11 and still be right: "Cb4" gives -1 and so MIDI 59, the same as
    // "B3".
    --semitone, ++i;
  }
  if (i >= name.size()) return false;
  int octave = 0;
  bool negative = false;
  if (name[i] == '-') negative = true, ++i;
  // Refuses a name that ends at the minus sign, such as "C-".
  if (i >= name.size()) return false;
  for (; i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return false;
    octave = octave * 10 + (name[i] - '0');
  }
  if (negative) octave = -octave;
  if (octave > 10) return false;
  const int midi = 12 * (octave + 1) + semitone;
  hz = static_cast<float>(440.0 * std::pow(2.0, (midi - 69) / 12.0));
  return true;
}

// The limiter comes last, so it acts on the final sum of voices and echo. The result holds
// duration() * rate samples, rounded, or none if the cancel flag is seen.
std::vector<float> synthesise(const ClipDef& clip, int rate, const std::atomic<bool>* cancel) {
  const std::size_t total = static_cast<std::size_t>(std::llround(clip.duration() * rate));
  // One buffer of floats from the first voice to the finished clip: a minute of music is
  // 10 MB, and the clips are made while the game plays.
  std::vector<float> mix(total, 0.0f);
  // A fixed start for each call, so music that MixerAudio has freed and makes again gets the same
  // samples as before.
  std::uint32_t noiseState = 0x1234567u;
  auto cancelled = [cancel] { return cancel && cancel->load(std::memory_order_relaxed); };
  for (const VoiceDef& v : clip.voices) renderVoice(v, rate, mix, clip.loop, noiseState, cancel);
  // The echo and the knee run over the whole clip: a clip cancelled by now is not finished.
  if (cancelled()) return {};
  if (clip.echoDelay > 0) addEcho(clip, rate, mix);
  if (cancelled()) return {};
  for (float& sample : mix) {
    // A soft knee keeps loud chords from clipping harshly: straight up to kKnee, then a curve
    // that meets the straight part smoothly and never reaches 1.
    const double x = static_cast<double>(sample) * clip.volume;
    const double a = std::abs(x);
    // 0.5 stays 0.5, while 1.0 comes out at about 0.952. Dividing by 1 - kKnee inside tanh gives
    // the curve a slope of 1 at the knee.
    const double y = a <= kKnee ? a : kKnee + (1 - kKnee) * std::tanh((a - kKnee) / (1 - kKnee));
    sample = static_cast<float>(std::copysign(y, x));
  }
  return mix;
}

// ---- loading ----

namespace {

// Fills v from one voice object, or returns false with error set. The bpm passed in is the clip's,
// which the voice may replace; 0 means that lengths are in seconds.
bool readVoice(const json& j, const std::string& file, const std::string& path, float bpm,
               VoiceDef& v, std::string& error) {
  if (!j.is_object()) return error = fail(file, path, "expected a voice object"), false;
  // bpm and octave are read ahead of the key loop, because notes are converted as they are met and
  // need both.
  int octave = 0;
  if (j.contains("bpm")) {
    if (!j["bpm"].is_number() || j["bpm"].get<float>() <= 0) {
      return error = fail(file, path + "/bpm", "expected a number > 0"), false;
    }
    bpm = j["bpm"].get<float>();
  }
  if (j.contains("octave")) {
    if (!j["octave"].is_number_integer()) {
      return error = fail(file, path + "/octave", "expected an integer"), false;
    }
    octave = j["octave"].get<int>();
  }
  // The limits are inclusive, and out is written only when the value lies within them.
  auto number = [&](const json& x, const std::string& p, float lo, float hi, float& out) {
    if (!x.is_number() || x.get<float>() < lo || x.get<float>() > hi) {
      error = fail(file, p,
                   "expected a number from " + std::to_string(lo) + " to " + std::to_string(hi));
      return false;
    }
    out = x.get<float>();
    return true;
  };
  const float factor = std::pow(2.0f, static_cast<float>(octave));
  // A list of notes and groups; groups repeat and transpose what they hold.
  std::function<bool(const json&, const std::string&, int)> readNotes = [&](const json& list,
                                                                            const std::string& p,
                                                                            int transpose) {
    // readNotes is a std::function because it calls itself by name for nested groups. Notes are
    // appended to v in playing order.
    if (!list.is_array()) return error = fail(file, p, "expected a list of notes"), false;
    for (std::size_t i = 0; i < list.size(); ++i) {
      const json& n = list[i];
      const std::string np = p + "/" + std::to_string(i);
      if (n.is_object()) {
        int repeat = 1;
        int shift = 0;
        // Goes through all keys before any note is read, so repeat and transpose apply wherever
        // they stand in the group.
        for (const auto& [gk, gv] : n.items()) {
          if (gk == "repeat" || gk == "transpose") {
            if (!gv.is_number_integer() || (gk == "repeat" && gv.get<int>() < 1) ||
                std::abs(gv.get<int>()) > 1000) {
              return error = fail(file, np + "/" + gk, "expected a whole number"), false;
            }
            (gk == "repeat" ? repeat : shift) = gv.get<int>();
          } else if (gk != "notes" && gk != "comment") {
            return error = fail(file, np + "/" + gk, "unknown key"), false;
          }
        }
        if (!n.contains("notes")) return error = fail(file, np, "a group needs notes"), false;
        // The notes are read afresh in each round. Nested transposes add up: 12 outside and -5
        // inside give 7 semitones.
        for (int r = 0; r < repeat; ++r) {
          if (!readNotes(n["notes"], np + "/notes", transpose + shift)) return false;
        }
        continue;
      }
      if (!n.is_array() || n.size() < 2 || n.size() > 3 || !n[0].is_string() || !n[1].is_number()) {
        return error = fail(file, np, "expected [pitch, length] or [pitch, length, velocity]"),
               false;
      }
      NoteDef note;
      if (!parsePitch(n[0].get<std::string>(), note)) {
        return error = fail(file, np + "/0",
                            "not a pitch (\"C5\", \"F#4\", \"r\", \"C4+E4\", \"C5>G5\")"),
               false;
      }
      // Both shifts are ratios, so they multiply: octave 1 with transpose 12 gives 4. The two ends
      // of a slide get the same factor, which keeps its interval.
      const float shiftBy = factor * std::pow(2.0f, static_cast<float>(transpose) / 12.0f);
      for (float& f : note.from) f *= shiftBy;
      for (float& f : note.to) f *= shiftBy;
      const float len = n[1].get<float>();
      if (len < 0) return error = fail(file, np + "/1", "expected a length >= 0"), false;
      // With a tempo, lengths are in beats: 0.5 at 120 bpm is 0.25 s.
      note.length = bpm > 0 ? len * 60.0f / bpm : len;
      if (n.size() == 3 && !number(n[2], np + "/2", 0, 1, note.velocity)) return false;
      v.notes.push_back(std::move(note));
      // Needed because nested repeats multiply: two levels of 1000 already ask for a million
      // notes.
      if (v.notes.size() > 200000) return error = fail(file, p, "too many notes"), false;
    }
    return true;
  };
  for (const auto& [key, x] : j.items()) {
    const std::string p = path + "/" + key;
    if (key == "wave") {
      static const std::map<std::string, VoiceDef::Wave> waves{
          {"square", VoiceDef::Wave::Square},
          {"triangle", VoiceDef::Wave::Triangle},
          {"sine", VoiceDef::Wave::Sine},
          {"noise", VoiceDef::Wave::Noise},
          {"saw", VoiceDef::Wave::Saw}};
      // Anything but a string is treated as an unknown wave, so get<std::string>() cannot throw on
      // it.
      auto it = x.is_string() ? waves.find(x.get<std::string>()) : waves.end();
      if (it == waves.end())
        return error = fail(file, p, "expected square, triangle, sine, noise or saw"), false;
      v.wave = it->second;
    } else if (key == "notes") {
      if (!readNotes(x, p, 0)) return false;
    } else if (key == "envelope") {
      if (!x.is_object())
        return error = fail(file, p, "expected {attack, decay, sustain, release}"), false;
      for (const auto& [ek, ev] : x.items()) {
        const std::string ep = p + "/" + ek;
        bool ok = true;
        if (ek == "attack") {
          ok = number(ev, ep, 0, 10, v.attack);
        } else if (ek == "decay") {
          ok = number(ev, ep, 0, 10, v.decay);
        } else if (ek == "sustain") {
          ok = number(ev, ep, 0, 1, v.sustain);
        } else if (ek == "release") {
          ok = number(ev, ep, 0, 10, v.release);
        } else {
          return error = fail(file, ep, "unknown key"), false;
        }
        if (!ok) return false;
      }
    } else if (key == "volume") {
      if (!number(x, p, 0, 1, v.volume)) return false;
    } else if (key == "duty") {
      if (!number(x, p, 0.05f, 0.95f, v.duty)) return false;
    } else if (key == "vibrato") {
      if (!x.is_array() || x.size() != 2)
        return error = fail(file, p, "expected [hz, semitones]"), false;
      if (!number(x[0], p + "/0", 0, 50, v.vibratoRate) ||
          !number(x[1], p + "/1", 0, 12, v.vibratoDepth)) {
        return false;
      }
    } else if (key == "detune") {
      if (!number(x, p, 0, 100, v.detuneCents)) return false;
    } else if (key == "filter") {
      if (!x.is_object())
        return error = fail(file, p, "expected {cutoff, resonance, sweep, sweepTime}"), false;
      for (const auto& [fk, fv] : x.items()) {
        const std::string fp = p + "/" + fk;
        bool ok = true;
        if (fk == "cutoff") {
          ok = number(fv, fp, 20, 20000, v.cutoff);
        } else if (fk == "resonance") {
          ok = number(fv, fp, 0, 0.9f, v.resonance);
        } else if (fk == "sweep") {
          ok = number(fv, fp, 0, 20000, v.sweep);
        } else if (fk == "sweepTime") {
          ok = number(fv, fp, 0.001f, 10, v.sweepTime);
        } else {
          return error = fail(file, fp, "unknown key"), false;
        }
        if (!ok) return false;
      }
      // Tested after the loop, when all keys have been seen. renderVoice() filters only for a
      // cutoff above 0, so the other settings would have no effect alone.
      if (v.cutoff <= 0) return error = fail(file, p + "/cutoff", "a filter needs a cutoff"), false;
    } else if (key != "bpm" && key != "octave" && key != "comment") {
      // Refusing other keys means a misspelt setting is reported and not silently ignored.
      return error = fail(file, p, "unknown key"), false;
    }
  }
  return true;
}

}  // namespace

std::string ClipLibrary::loadDirectory(const std::string& dir) {
  // The callback gets the path first, while loadText() takes the text first.
  return loadJsonFolder(dir, [this](const std::string& path, const std::string& text) {
    return loadText(text, path);
  });
}

// Each clip is stored as soon as it passes its checks, so the clips before an error stay in the
// library.
std::string ClipLibrary::loadText(const std::string& text, const std::string& file) {
  // The false turns exceptions off: bad JSON comes back as a discarded value.
  json root = json::parse(text, nullptr, false);
  if (root.is_discarded()) return file + ": not valid JSON";
  if (!root.is_object()) return file + ": expected an object";
  std::string error;
  for (const auto& [key, clips] : root.items()) {
    if (key == "comment") continue;
    if (key != "clips") return fail(file, "/" + key, "unknown key");
    if (!clips.is_object()) return fail(file, "/clips", "expected an object of clips");
    for (const auto& [name, cj] : clips.items()) {
      const std::string path = "/clips/" + name;
      // Clips from earlier calls are still in clips_, so a name has to be unique over everything
      // loaded.
      if (clips_.count(name)) return fail(file, path, "clip defined twice");
      if (!cj.is_object()) return fail(file, path, "expected a clip object");
      ClipDef clip;
      clip.name = name;
      float bpm = 0;
      if (cj.contains("bpm")) {
        if (!cj["bpm"].is_number() || cj["bpm"].get<float>() <= 0)
          return fail(file, path + "/bpm", "expected a number > 0");
        bpm = cj["bpm"].get<float>();
      }
      if (cj.contains("volume")) {
        if (!cj["volume"].is_number() || cj["volume"].get<float>() < 0 ||
            cj["volume"].get<float>() > 1) {
          return fail(file, path + "/volume", "expected a number from 0 to 1");
        }
        clip.volume = cj["volume"].get<float>();
      }
      if (cj.contains("echo")) {
        const json& e = cj["echo"];
        const std::string ep = path + "/echo";
        if (!e.is_object()) return fail(file, ep, "expected {delay, feedback, mix}");
        for (const auto& [ek, ev] : e.items()) {
          struct Range {
            const char* key;
            float lo, hi;
            float* out;
          };
          // Ties each key to its limits and the field it fills, so one check serves all three.
          const Range ranges[] = {{"delay", 0.01f, 2, &clip.echoDelay},
                                  {"feedback", 0, 0.9f, &clip.echoFeedback},
                                  {"mix", 0, 1, &clip.echoMix}};
          const Range* range = nullptr;
          for (const Range& r : ranges) {
            if (ek == r.key) range = &r;
          }
          if (!range) return fail(file, ep + "/" + ek, "unknown key");
          if (!ev.is_number() || ev.get<float>() < range->lo || ev.get<float>() > range->hi) {
            return fail(file, ep + "/" + ek,
                        "expected a number from " + std::to_string(range->lo) + " to " +
                            std::to_string(range->hi));
          }
          *range->out = ev.get<float>();
        }
        // synthesise() runs the echo only for a delay above 0, so feedback and mix alone would do
        // nothing.
        if (clip.echoDelay <= 0) return fail(file, ep + "/delay", "an echo needs a delay");
      }
      if (cj.contains("preload")) {
        if (!cj["preload"].is_boolean())
          return fail(file, path + "/preload", "expected true or false");
        clip.preload = cj["preload"].get<bool>();
      }
      if (cj.contains("loop")) {
        if (!cj["loop"].is_boolean()) return fail(file, path + "/loop", "expected true or false");
        clip.loop = cj["loop"].get<bool>();
      }
      if (cj.contains("tracks")) {
        const json& tracks = cj["tracks"];
        if (!tracks.is_array() || tracks.empty())
          return fail(file, path + "/tracks", "expected a list of voices");
        // readVoice() sees only the tracks, so the clip's own keys are checked here. Voice
        // settings such as wave belong inside a track.
        for (const auto& [key, x] : cj.items()) {
          if (key != "tracks" && key != "bpm" && key != "volume" && key != "loop" &&
              key != "echo" && key != "preload" && key != "comment") {
            return fail(file, path + "/" + key,
                        "unknown key (a clip with tracks takes bpm, volume, loop, echo, preload)");
          }
        }
        for (std::size_t i = 0; i < tracks.size(); ++i) {
          VoiceDef v;
          if (!readVoice(tracks[i], file, path + "/tracks/" + std::to_string(i), bpm, v, error))
            return error;
          clip.voices.push_back(std::move(v));
        }
      } else {
        // In the short form the clip object is itself the only voice. Clip-level keys are taken
        // out of a copy, as readVoice() refuses keys it does not know; bpm may stay, since
        // readVoice() accepts it.
        json voice = cj;
        voice.erase("volume");
        voice.erase("loop");
        voice.erase("echo");
        voice.erase("preload");
        VoiceDef v;
        if (!readVoice(voice, file, path, bpm, v, error)) return error;
        clip.voices.push_back(std::move(v));
      }
      // Refuses, for example, a clip without notes, so each stored clip has a duration above 0.
      if (clip.duration() <= 0) return fail(file, path, "the clip has no length");
      clips_.emplace(name, std::move(clip));
    }
  }
  return "";
}

// Null for an unknown name, otherwise a pointer to the library's own entry and not a copy.
// MixerAudio keeps such pointers for as long as it lives.
const ClipDef* ClipLibrary::find(std::string_view name) const {
  auto it = clips_.find(name);
  return it == clips_.end() ? nullptr : &it->second;
}

std::vector<std::string> ClipLibrary::names() const {
  std::vector<std::string> out;
  for (const auto& [name, c] : clips_) out.push_back(name);
  return out;
}

double ClipLibrary::duration(std::string_view name) const {
  const ClipDef* c = find(name);
  // -1 cannot be mistaken for a stored clip's duration; SilentAudio::play() relies on this to
  // refuse unknown names.
  return c ? c->duration() : -1.0;
}

}  // namespace ms
