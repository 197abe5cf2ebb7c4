#include "sound/synthesis.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ms {

namespace {

constexpr double kTau = 2 * std::numbers::pi;
// Where the output limiter starts to bend.
constexpr double kKnee = 0.8;
constexpr std::uint32_t kNoiseSeed = 0x1234567u;

// Naive waves alias badly on high notes; this smooths each jump over one sample (polyBLEP).
double blep(double t, double dt) {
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

double envelope(const VoiceDef& v, double t, double length) {
  // Attack and decay while the note is held, then release from the level it reached.
  auto held = [&](double s) {
    if (s < v.attack) return v.attack > 0 ? s / v.attack : 1.0;
    s -= v.attack;
    if (s < v.decay) return 1.0 - (1.0 - v.sustain) * (v.decay > 0 ? s / v.decay : 1.0);
    return static_cast<double>(v.sustain);
  };
  if (t < length) return held(t);
  const double r = t - length;
  if (r >= v.release || v.release <= 0) return 0.0;
  return held(length) * (1.0 - r / v.release);
}

// One oscillator's sample at `phase` (0..1) advancing by `step` per sample.
double oscillator(VoiceDef::Wave wave, double phase, double step, double duty) {
  switch (wave) {
    case VoiceDef::Wave::Sine:
      return std::sin(kTau * phase);
    case VoiceDef::Wave::Triangle:
      return 4.0 * std::abs(phase - 0.5) - 1.0;
    case VoiceDef::Wave::Saw:
      return 2.0 * phase - 1.0 - blep(phase, step);
    case VoiceDef::Wave::Square: {
      double s = phase < duty ? 1.0 : -1.0;
      s += blep(phase, step);
      s -= blep(std::fmod(phase + 1.0 - duty, 1.0), step);
      // A narrow pulse is mostly low: its mean (2 duty - 1) taken off, it swings round zero.
      return s - (2.0 * duty - 1.0);
    }
    case VoiceDef::Wave::Noise:
      break;
  }
  return 0.0;
}

// A two-pole low-pass state-variable filter in its trapezoidal form, stable at any cutoff.
// The coefficients follow a falling cutoff every few samples (the tangent is not cheap).
struct LowPass {
  double ic1 = 0, ic2 = 0;
  double a1 = 0, a2 = 0, a3 = 0;
  int untilUpdate = 0;
  double process(double in, double cutoffHz, double damping, double rate) {
    if (untilUpdate-- <= 0) {
      untilUpdate = 15;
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

// Where a sounding note starts, in samples from the clip's start.
struct NoteStart {
  std::size_t first = 0;
  std::size_t note = 0;  // index in the voice's notes
};

std::vector<NoteStart> noteStarts(const VoiceDef& v, int rate) {
  std::vector<NoteStart> out;
  double start = 0;
  for (std::size_t n = 0; n < v.notes.size(); ++n) {
    if (!v.notes[n].from.empty()) {
      out.push_back({static_cast<std::size_t>(std::llround(start * rate)), n});
    }
    start += v.notes[n].length;
  }
  return out;
}

// One pitch of one note, sample after sample: its oscillators, filter and envelope. The clip
// adds what it gives at at(), wrapped round the clip's length when the clip loops.
class NoteCursor {
 public:
  NoteCursor(const VoiceDef& v, const NoteDef& note, std::size_t pitch, std::size_t first, int rate,
             std::size_t total, bool wrap, std::uint32_t noise)
      : voice_(&v),
        note_(&note),
        rate_(rate),
        dt_(1.0 / rate),
        length_(note.length),
        f0_(note.from[pitch]),
        f1_(note.to[pitch]),
        sweep_(v.sweep),
        first_(first),
        count_(static_cast<std::size_t>(std::ceil((length_ + v.release) * rate))),
        total_(total),
        wrap_(wrap),
        noise_(noise) {
    detune_ = std::pow(2.0, v.detuneCents / 1200.0);
    unison_ = v.detuneCents > 0 && v.wave != VoiceDef::Wave::Noise;
    damping_ = 2.0 * (1.0 - std::clamp(static_cast<double>(v.resonance), 0.0, 0.9));
    sweepFall_ = v.sweepTime > 0 ? std::exp(-dt_ / v.sweepTime) : 0.0;
  }

  /// Where the next sample goes, counted from the clip's start without wrapping.
  std::size_t at() const { return first_ + i_; }
  /// The last sample this note can reach, plus one (the envelope may end it sooner).
  std::size_t end() const { return first_ + count_; }
  std::uint32_t noise() const { return noise_; }

  /// The next sample's part; false once the note is over (nothing more to add).
  bool next(double& out) {
    if (done_ || i_ >= count_) return over();
    const VoiceDef& v = *voice_;
    const double t = static_cast<double>(i_) * dt_;
    const double env = envelope(v, t, length_);
    if (env <= 0 && t > length_) return over();
    double f = f0_;
    if (f0_ != f1_) f = f0_ * std::pow(f1_ / f0_, length_ > 0 ? std::min(1.0, t / length_) : 1.0);
    if (v.vibratoRate > 0) {
      f *= std::pow(2.0, v.vibratoDepth / 12.0 * std::sin(kTau * v.vibratoRate * t));
    }
    const double step = std::min(0.5, f * dt_);
    double s = 0;
    const double nextPhase = phase_ + step;
    if (v.wave == VoiceDef::Wave::Noise) {
      // A new random level every period of the pitch: higher pitches sound brighter.
      if (nextPhase >= 1.0 || i_ == 0) {
        noise_ = noise_ * 1664525u + 1013904223u;
        noiseValue_ = static_cast<double>(noise_ >> 8) / static_cast<double>(1u << 24) * 2 - 1;
      }
      s = noiseValue_;
    } else {
      s = oscillator(v.wave, phase_, step, v.duty);
      if (unison_) {
        const double step2 = std::min(0.5, step * detune_);
        s += oscillator(v.wave, phase2_, step2, v.duty);
        const double next2 = phase2_ + step2;
        phase2_ = next2 - std::floor(next2);
      }
      s *= unison_ ? 0.5 : 1.0;
    }
    phase_ = nextPhase - std::floor(nextPhase);
    if (v.cutoff > 0) {
      s = filter_.process(s, v.cutoff + sweep_, damping_, rate_);
      sweep_ *= sweepFall_;
    }
    const std::size_t at = first_ + i_;
    ++i_;
    // A one-shot ends with its clip (the sample past the end is made, as the noise counts it).
    if (at >= total_ && (!wrap_ || total_ == 0)) return over();
    out = s * env * note_->velocity * v.volume;
    return true;
  }

 private:
  bool over() {
    done_ = true;
    return false;
  }
  const VoiceDef* voice_;
  const NoteDef* note_;
  int rate_;
  double dt_;
  double length_;
  double f0_, f1_;
  double detune_ = 1;
  bool unison_ = false;
  double damping_ = 2;
  double sweepFall_ = 0;
  double sweep_;
  std::size_t first_;
  std::size_t count_;
  std::size_t total_;
  bool wrap_;
  std::size_t i_ = 0;
  double phase_ = 0;
  double phase2_ = 0.25;  // the second oscillator starts out of step with the first
  double noiseValue_ = 0;
  LowPass filter_;
  std::uint32_t noise_;
  bool done_ = false;
};

// A feedback echo, one sample at a time. Each sample is read (dry) before it is written (wet),
// and the line keeps the dry samples it needs.
class Echo {
 public:
  Echo(const ClipDef& clip, int rate)
      : line_(static_cast<std::size_t>(std::llround(clip.echoDelay * rate)), 0.0),
        feedback_(clip.echoFeedback),
        mix_(clip.echoMix) {}
  bool active() const { return !line_.empty(); }
  /// The dry sample with its echo.
  double process(double dry) {
    const double echoed = line_[at_];
    line_[at_] = dry + echoed * feedback_;
    at_ = (at_ + 1) % line_.size();
    return dry + echoed * mix_;
  }

 private:
  std::vector<double> line_;
  std::size_t at_ = 0;
  double feedback_;
  double mix_;
};

// A soft knee keeps loud chords from clipping harshly: straight up to kKnee, then a curve that
// meets the straight part smoothly and never reaches 1.
float limit(float sample, float volume) {
  const double x = static_cast<double>(sample) * volume;
  const double a = std::abs(x);
  const double y = a <= kKnee ? a : kKnee + (1 - kKnee) * std::tanh((a - kKnee) / (1 - kKnee));
  return static_cast<float>(std::copysign(y, x));
}

// A one-shot with an echo fades to silence over its last samples: the echo still sounds when
// the clip ends, and a cut wave clicks.
constexpr double kEndFadeSeconds = 0.04;

std::size_t endFadeLength(const ClipDef& clip, int rate, std::size_t total) {
  if (clip.loop || clip.echoDelay <= 0) return 0;
  return std::min(static_cast<std::size_t>(std::llround(kEndFadeSeconds * rate)), total / 4);
}

/// The gain of the sample at `at` of a clip `total` long whose last `fade` samples fade out.
double endGain(std::size_t at, std::size_t total, std::size_t fade) {
  if (fade == 0 || at + fade < total) return 1.0;
  return static_cast<double>(total - 1 - std::min(at, total - 1)) / static_cast<double>(fade);
}

std::size_t clipLength(const ClipDef& clip, int rate) {
  return static_cast<std::size_t>(std::llround(clip.duration() * rate));
}

bool cancelled(const std::atomic<bool>* cancel) {
  return cancel && cancel->load(std::memory_order_relaxed);
}

// The noise every pitch of every noise note starts from, in the order the whole clip is made:
// voice after voice, note after note. Noise voices only; the others leave the noise as it is.
std::vector<std::vector<std::uint32_t>> noiseStarts(const ClipDef& clip, int rate,
                                                    std::size_t total,
                                                    const std::atomic<bool>* cancel) {
  std::vector<std::vector<std::uint32_t>> out(clip.voices.size());
  std::uint32_t noise = kNoiseSeed;
  for (std::size_t vi = 0; vi < clip.voices.size(); ++vi) {
    const VoiceDef& v = clip.voices[vi];
    if (v.wave != VoiceDef::Wave::Noise) continue;
    for (const NoteStart& start : noteStarts(v, rate)) {
      if (cancelled(cancel)) return out;
      const NoteDef& note = v.notes[start.note];
      for (std::size_t k = 0; k < note.from.size(); ++k) {
        out[vi].push_back(noise);
        NoteCursor cursor(v, note, k, start.first, rate, total, clip.loop, noise);
        double ignored = 0;
        while (cursor.next(ignored)) {
        }
        noise = cursor.noise();
      }
    }
  }
  return out;
}

}  // namespace

std::int16_t toInt16(float sample) {
  return static_cast<std::int16_t>(std::lround(std::clamp(sample, -1.0f, 1.0f) * 32767.0f));
}

std::vector<float> synthesise(const ClipDef& clip, int rate, const std::atomic<bool>* cancel) {
  const std::size_t total = clipLength(clip, rate);
  // One buffer of floats from the first voice to the finished clip.
  std::vector<float> mix(total, 0.0f);
  std::uint32_t noise = kNoiseSeed;
  for (const VoiceDef& v : clip.voices) {
    for (const NoteStart& start : noteStarts(v, rate)) {
      if (cancelled(cancel)) return mix;
      const NoteDef& note = v.notes[start.note];
      for (std::size_t k = 0; k < note.from.size(); ++k) {
        NoteCursor cursor(v, note, k, start.first, rate, total, clip.loop, noise);
        for (;;) {
          const std::size_t at = cursor.at();
          double part = 0;
          if (!cursor.next(part)) break;
          mix[at < total ? at : at % total] += static_cast<float>(part);
        }
        noise = cursor.noise();
      }
    }
  }
  // The echo and the knee run over the whole clip: a clip cancelled by now is not finished.
  if (cancelled(cancel)) return {};
  if (clip.echoDelay > 0 && total > 0) {
    Echo echo(clip, rate);
    // A loop runs the echo twice round so that the echoes of its end sound again at its start.
    if (echo.active() && clip.loop) {
      for (float sample : mix) echo.process(sample);
    }
    if (echo.active()) {
      for (float& sample : mix) sample = static_cast<float>(echo.process(sample));
    }
  }
  const std::size_t fade = endFadeLength(clip, rate, total);
  for (std::size_t i = total - std::min(fade, total); i < total; ++i) {
    mix[i] = static_cast<float>(mix[i] * endGain(i, total, fade));
  }
  for (float& sample : mix) sample = limit(sample, clip.volume);
  return mix;
}

// ---- ClipStream ----

// The voices' sum, a stretch at a time. Every note sounding in the stretch is a cursor that
// carries its state to the next stretch; each voice keeps its cursors in note order, so each
// sample adds up its parts in the same order as the whole clip does (the same float).
class ClipStream::Voices {
 public:
  Voices(const ClipDef& clip, int rate, std::size_t total, const std::atomic<bool>* cancel)
      : clip_(&clip), rate_(rate), total_(total) {
    const std::vector<std::vector<std::uint32_t>> noise = noiseStarts(clip, rate, total, cancel);
    for (std::size_t vi = 0; vi < clip.voices.size(); ++vi) {
      Voice voice;
      voice.def = &clip.voices[vi];
      voice.starts = noteStarts(*voice.def, rate);
      std::size_t pitches = 0;
      for (const NoteStart& s : voice.starts) {
        voice.firstPitch.push_back(pitches);
        pitches += voice.def->notes[s.note].from.size();
      }
      voice.noise = noise[vi];
      voice.noise.resize(pitches, kNoiseSeed);  // cancelled early, or not noise at all
      voices_.push_back(std::move(voice));
    }
    if (!clip.loop) return;
    // The tails of the last notes wrap round to the start: at the first round they come from a
    // round before it, so they are followed from their start up to the clip's end.
    for (Voice& voice : voices_) {
      for (std::size_t j = 0; j < voice.starts.size(); ++j) {
        const NoteDef& note = voice.def->notes[voice.starts[j].note];
        for (std::size_t k = 0; k < note.from.size(); ++k) {
          Active a{j, k, total_, cursor(voice, j, k)};
          if (a.cursor.end() <= total_) continue;
          double ignored = 0;
          bool alive = true;
          while (alive && a.cursor.at() < total_) alive = a.cursor.next(ignored);
          if (alive) voice.active.push_back(std::move(a));
        }
      }
    }
  }

  /// True when a looping clip has a note longer than the clip itself (its tail would meet its
  /// own start): such a clip is made whole instead.
  bool overlapsItself() const {
    if (!clip_->loop) return false;
    for (const Voice& voice : voices_) {
      for (const NoteStart& s : voice.starts) {
        const NoteDef& note = voice.def->notes[s.note];
        const auto count = static_cast<std::size_t>(
            std::ceil((static_cast<double>(note.length) + voice.def->release) * rate_));
        if (count > total_) return true;
      }
    }
    return false;
  }

  std::size_t position() const { return position_; }

  /// Writes the dry sum of the next `count` samples (at most up to the round's end).
  void render(float* out, std::size_t count) {
    std::fill(out, out + count, 0.0f);
    const std::size_t end = position_ + count;
    for (Voice& voice : voices_) {
      while (voice.next < voice.starts.size() && voice.starts[voice.next].first < end) {
        start(voice, voice.next, 0);
        ++voice.next;
      }
      for (auto it = voice.active.begin(); it != voice.active.end();) {
        bool alive = true;
        while (alive && it->cursor.at() - it->shift < end) {
          const std::size_t at = it->cursor.at() - it->shift;
          double part = 0;
          alive = it->cursor.next(part);
          if (alive) out[at - position_] += static_cast<float>(part);
        }
        it = alive ? it + 1 : voice.active.erase(it);
      }
    }
    position_ = end;
  }

  /// Starts the next round (a looping clip at its end): the notes still sounding go on into it.
  void nextRound() {
    for (Voice& voice : voices_) {
      // A note that starts at the very end sounds wholly in the next round.
      for (; voice.next < voice.starts.size(); ++voice.next) start(voice, voice.next, 0);
      for (Active& a : voice.active) a.shift += total_;
      voice.next = 0;
    }
    position_ = 0;
  }

 private:
  struct Active {
    std::size_t start;  // index in the voice's starts
    std::size_t pitch;
    std::size_t shift;  // rounds gone by since the note started, in samples
    NoteCursor cursor;
  };
  struct Voice {
    const VoiceDef* def = nullptr;
    std::vector<NoteStart> starts;
    std::vector<std::size_t> firstPitch;  // per start, its first pitch's index in noise
    std::vector<std::uint32_t> noise;     // per pitch of every start
    std::size_t next = 0;                 // the next start not yet sounding this round
    std::vector<Active> active;           // in note order
  };

  NoteCursor cursor(const Voice& voice, std::size_t j, std::size_t k) const {
    const NoteStart& s = voice.starts[j];
    return NoteCursor(*voice.def, voice.def->notes[s.note], k, s.first, rate_, total_, clip_->loop,
                      voice.noise[voice.firstPitch[j] + k]);
  }

  void start(Voice& voice, std::size_t j, std::size_t shift) {
    const std::size_t pitches = voice.def->notes[voice.starts[j].note].from.size();
    for (std::size_t k = 0; k < pitches; ++k) {
      // In note order: after the notes before it, before the wrapped tails of later ones.
      auto at = std::find_if(voice.active.begin(), voice.active.end(), [&](const Active& a) {
        return std::pair(a.start, a.pitch) > std::pair(j, k);
      });
      voice.active.insert(at, Active{j, k, shift, cursor(voice, j, k)});
    }
  }

  const ClipDef* clip_;
  int rate_;
  std::size_t total_;
  std::size_t position_ = 0;
  std::vector<Voice> voices_;
};

struct ClipStream::State {
  const ClipDef* clip = nullptr;
  std::size_t total = 0;
  std::unique_ptr<Voices> voices;  // null when made whole
  std::vector<float> whole;        // a clip that cannot be made in stretches
  std::size_t wholeAt = 0;
  std::unique_ptr<Echo> echo;
  std::unique_ptr<Echo> echoAtStart;  // the echo as each round begins
  std::size_t endFade = 0;            // samples of a one-shot's fade to silence
};

ClipStream::ClipStream(const ClipDef& clip, int rate, const std::atomic<bool>* cancel)
    : state_(std::make_unique<State>()) {
  State& s = *state_;
  s.clip = &clip;
  s.total = clipLength(clip, rate);
  s.endFade = endFadeLength(clip, rate, s.total);
  s.voices = std::make_unique<Voices>(clip, rate, s.total, cancel);
  if (s.voices->overlapsItself()) {
    s.voices.reset();
    s.whole = synthesise(clip, rate, cancel);
    return;
  }
  if (clip.echoDelay <= 0 || s.total == 0) return;
  s.echo = std::make_unique<Echo>(clip, rate);
  if (!s.echo->active()) {
    s.echo.reset();
    return;
  }
  if (clip.loop) {
    // Once round without keeping the samples: the echo then holds the end of the clip.
    Voices once(*s.voices);
    std::vector<float> piece(4096);
    while (once.position() < s.total && !cancelled(cancel)) {
      const std::size_t n = std::min(piece.size(), s.total - once.position());
      once.render(piece.data(), n);
      for (std::size_t i = 0; i < n; ++i) s.echo->process(piece[i]);
    }
  }
  s.echoAtStart = std::make_unique<Echo>(*s.echo);
}

ClipStream::ClipStream(const ClipStream& other) : state_(std::make_unique<State>()) {
  const State& o = *other.state_;
  State& s = *state_;
  s.clip = o.clip;
  s.total = o.total;
  s.endFade = o.endFade;
  if (o.voices) s.voices = std::make_unique<Voices>(*o.voices);
  s.whole = o.whole;
  s.wholeAt = o.wholeAt;
  if (o.echo) s.echo = std::make_unique<Echo>(*o.echo);
  if (o.echoAtStart) s.echoAtStart = std::make_unique<Echo>(*o.echoAtStart);
}

ClipStream::~ClipStream() = default;

std::size_t ClipStream::length() const {
  return state_->total;
}

std::size_t ClipStream::position() const {
  return state_->voices ? state_->voices->position() : state_->wholeAt;
}

std::size_t ClipStream::render(float* out, std::size_t count) {
  State& s = *state_;
  std::size_t made = 0;
  while (made < count && s.total > 0) {
    if (position() == s.total) {
      if (!s.clip->loop) break;
      if (s.voices) s.voices->nextRound();
      s.wholeAt = 0;
      if (s.echo) *s.echo = *s.echoAtStart;  // every round sounds the same
    }
    const std::size_t n = std::min(count - made, s.total - position());
    float* piece = out + made;
    if (!s.voices) {
      std::copy_n(s.whole.begin() + static_cast<std::ptrdiff_t>(s.wholeAt), n, piece);
      s.wholeAt += n;
      made += n;
      continue;
    }
    const std::size_t first = position();
    s.voices->render(piece, n);
    for (std::size_t i = 0; i < n; ++i) {
      float sample = piece[i];
      if (s.echo) sample = static_cast<float>(s.echo->process(sample));
      if (s.endFade > 0)
        sample = static_cast<float>(sample * endGain(first + i, s.total, s.endFade));
      piece[i] = limit(sample, s.clip->volume);
    }
    made += n;
  }
  return made;
}

}  // namespace ms
