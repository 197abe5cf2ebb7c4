/*
 * Turns JSON text into clip definitions whose notes are already in Hz and seconds, and looks them
 * up by name. loadText lets the JSON parser call back at the end of each clip object; readClip
 * takes the clip-level keys and readVoice the voice keys, expanding note groups into one flat
 * list. Finished clips wait in a local map and join the library only when the whole file has been
 * accepted, so a rejected file adds nothing. Errors travel back as text, with an empty string for
 * success.
 */
#include "sound/clips.h"
#include "platform/data_files.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>

namespace ms {

using nlohmann::json;

namespace {

// Gives messages such as "a.json: /clips/jump/bpm: expected a number > 0", so the faulty value can
// be found by its JSON path.
std::string fail(const std::string& file, const std::string& path, const std::string& message) {
  return file + ": " + path + ": " + message;
}

// Parses "C5", "F#4+A4", "C5>G5" into start and end frequencies.
bool parsePitch(std::string_view text, NoteDef& note) {
  // Both lists grow in step: "C4+E4>G4" gives from = C4, E4 and to = C4, G4. A part without a
  // slide gets the same frequency at both ends.
  note.from.clear();
  note.to.clear();
  // A rest succeeds with both lists empty; duration relies on that to recognise it.
  if (text == "r" || text == "R" || text == "-") return true;
  std::size_t start = 0;
  // The bound includes the end of the text, so "C4+" yields one more, empty part, which
  // noteFrequency rejects.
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

}  // namespace

Pitches& Pitches::operator=(const Pitches& other) {
  // Without this check, clear would empty the source before it is copied.
  if (this == &other) return *this;
  clear();
  for (float hz : other) push_back(hz);
  return *this;
}

Pitches& Pitches::operator=(Pitches&& other) noexcept {
  if (this == &other) return *this;
  // The inline values have to be copied, while a heap array just changes owner. The source ends
  // with count 0 and no heap array, which is a valid empty list.
  count_ = other.count_;
  std::copy(other.inline_, other.inline_ + kInline, inline_);
  heap_ = std::move(other.heap_);
  other.count_ = 0;
  return *this;
}

void Pitches::push_back(float hz) {
  // Below kInline there is no heap array: one is made only for the fourth value, and clear drops
  // it together with the count.
  if (count_ < kInline) {
    inline_[count_++] = hz;
    return;
  }
  // Past the inline room every push reallocates: chords of four or more are rare and short.
  auto grown = std::make_unique<float[]>(count_ + 1);
  // For the fourth value begin() is still the inline array, so its three values move to the heap
  // here. The count is raised only afterwards, because end() depends on it.
  std::copy(begin(), end(), grown.get());
  grown[count_++] = hz;
  heap_ = std::move(grown);
}

float VoiceDef::length() const {
  float sum = 0;
  // Rests count with their full length, like sounding notes.
  for (const NoteDef& n : notes) sum += n.length;
  return sum;
}

double ClipDef::duration() const {
  double longest = 0;
  for (const VoiceDef& v : voices) {
    double d = v.length();
    // A voice with 2 s of notes and a release of 0.05 lasts 2.05 s, but 2 s if it ends in a rest.
    // The release is added before voices are compared, so a shorter voice with a long release can
    // decide the length.
    if (!loop && !v.notes.empty() && !v.notes.back().from.empty()) d += v.release;
    longest = std::max(longest, d);
  }
  return longest;
}

bool noteFrequency(std::string_view name, float& hz) {
  // The shortest name is a letter and a digit; this also makes reading name[1] below valid.
  if (name.size() < 2) return false;
  // Semitones above C within one octave, indexed from the letter A, hence 9 first.
  static const int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
  if (letter < 'A' || letter > 'G') return false;
  int semitone = kSemitone[letter - 'A'];
  std::size_t i = 1;
  // Only the second character is read as an accidental, so in "bb3" the first b is the note and
  // the second the flat.
  if (name[i] == '#') {
    ++semitone, ++i;
  } else if (name[i] == 'b') {
    --semitone, ++i;
  }
  // Rejects a name with no octave, such as "C#"; the same test after the minus sign rejects "C-".
  if (i >= name.size()) return false;
  int octave = 0;
  bool negative = false;
  if (name[i] == '-') negative = true, ++i;
  if (i >= name.size()) return false;
  for (; i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return false;
    octave = octave * 10 + (name[i] - '0');
  }
  if (negative) octave = -octave;
  if (octave > 10) return false;
  // A4 gives 12 * 5 + 9 = 69, which is 440 Hz. Accidentals may cross the octave: Cb4 has semitone
  // -1 and gives 59, the same as B3. hz is written only on success.
  const int midi = 12 * (octave + 1) + semitone;
  hz = static_cast<float>(440.0 * std::pow(2.0, (midi - 69) / 12.0));
  return true;
}

// ---- loading ----

namespace {

// Applies to one voice, counted after its groups are repeated.
constexpr std::size_t kMaxNotes = 200000;

// How many notes a note list plays, groups repeated, counting no further than `limit`; what is
// not a note or a group counts for nothing (readVoice reports it). The note list is reserved at
// this size, so it is allocated once and exactly.
std::size_t countNotes(const json& list, std::size_t limit) {
  if (!list.is_array()) return 0;
  std::size_t count = 0;
  for (const json& n : list) {
    if (n.is_array()) {
      ++count;
    } else if (n.is_object()) {
      const auto notes = n.find("notes");
      const auto repeat = n.find("repeat");
      if (notes == n.end()) continue;
      std::size_t times = 1;
      // The cap of 1000 matches the largest repeat readNotes accepts; an unusable repeat counts as
      // 1 here.
      if (repeat != n.end() && repeat->is_number_integer() && repeat->get<int>() > 1)
        times = static_cast<std::size_t>(std::min(repeat->get<int>(), 1000));
      const std::size_t inner = countNotes(*notes, limit);
      // Dividing avoids a product that could overflow: with limit 200001, count 0 and inner 300,
      // the quotient is 666, so 1000 repeats return the limit at once. count is below the limit
      // here, so the subtraction cannot wrap.
      if (inner > 0 && times > (limit - count) / inner) return limit;
      count += inner * times;
    }
    if (count >= limit) return limit;
  }
  return count;
}

bool readVoice(const json& j, const std::string& file, const std::string& path, float bpm,
               VoiceDef& v, std::string& error) {
  // The comma expression stores the message and then returns false. On failure v may be partly
  // filled, and the caller drops it.
  if (!j.is_object()) return error = fail(file, path, "expected a voice object"), false;
  // bpm and octave are read ahead of the key loop because the notes need both, and the JSON object
  // hands out its keys in sorted order, where "octave" comes after "notes".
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
  auto number = [&](const json& x, const std::string& p, float lo, float hi, float& out) {
    // Both bounds are allowed values, and out keeps its default when the check fails.
    if (!x.is_number() || x.get<float>() < lo || x.get<float>() > hi) {
      error = fail(file, p,
                   "expected a number from " + std::to_string(lo) + " to " + std::to_string(hi));
      return false;
    }
    out = x.get<float>();
    return true;
  };
  const float factor = std::pow(2.0f, static_cast<float>(octave));
  // One more than the allowed number, because readNotes adds a note before it checks the size.
  if (j.contains("notes")) v.notes.reserve(countNotes(j["notes"], kMaxNotes + 1));
  // A list of notes and groups; groups repeat and transpose what they hold.
  std::function<bool(const json&, const std::string&, int)> readNotes = [&](const json& list,
                                                                            const std::string& p,
                                                                            int transpose) {
    // readNotes is a std::function so that it can call itself for nested groups; transpose is the
    // sum of the shifts of the groups around this list.
    if (!list.is_array()) return error = fail(file, p, "expected a list of notes"), false;
    for (std::size_t i = 0; i < list.size(); ++i) {
      const json& n = list[i];
      const std::string np = p + "/" + std::to_string(i);
      if (n.is_object()) {
        int repeat = 1;
        int shift = 0;
        for (const auto& [gk, gv] : n.items()) {
          if (gk == "repeat" || gk == "transpose") {
            // A transpose may be negative or 0, a repeat must be at least 1, and neither may
            // exceed 1000 in size.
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
        for (int r = 0; r < repeat; ++r) {
          // Shifts add up through the nesting: a group at -5 inside one at 12 plays 7 semitones
          // up. Each pass reads the JSON again and appends its own copies of the notes.
          if (!readNotes(n["notes"], np + "/notes", transpose + shift)) return false;
        }
        continue;
      }
      // The shape is settled first, so the elements can be read by index below.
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
      // Twelve semitones double the frequency, and an octave of -1 halves it. Both ends of a slide
      // are scaled alike, and a rest has nothing to scale.
      const float shiftBy = factor * std::pow(2.0f, static_cast<float>(transpose) / 12.0f);
      for (float& f : note.from) f *= shiftBy;
      for (float& f : note.to) f *= shiftBy;
      const float len = n[1].get<float>();
      if (len < 0) return error = fail(file, np + "/1", "expected a length >= 0"), false;
      // At 120 bpm a length of 1 becomes 0.5 s. A bpm of 0 can only mean that none was given,
      // since a given one must be above 0; the length is then already in seconds.
      note.length = bpm > 0 ? len * 60.0f / bpm : len;
      if (n.size() == 3 && !number(n[2], np + "/2", 0, 1, note.velocity)) return false;
      v.notes.push_back(std::move(note));
      // Tested after each note, so nested repeats stop at the limit instead of expanding in full
      // first.
      if (v.notes.size() > kMaxNotes) return error = fail(file, p, "too many notes"), false;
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
      // A value that is not a string takes the same path as an unknown name and gets the same
      // message.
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
      // Checked after the loop, when all keys have been seen. A cutoff of 0 stands for no filter,
      // so a filter object without one would leave its other settings without effect.
      if (v.cutoff <= 0) return error = fail(file, p + "/cutoff", "a filter needs a cutoff"), false;
    } else if (key != "bpm" && key != "octave" && key != "comment") {
      // bpm and octave were handled before the loop; anything else unknown is an error, so a
      // misspelt key is reported rather than ignored.
      return error = fail(file, p, "unknown key"), false;
    }
  }
  return true;
}

// Reads one clip object into `clip`; returns "" or the error. A single-voice clip loses its
// clip-level keys on the way (the object is the parser's own and dropped afterwards).
std::string readClip(json& cj, const std::string& file, const std::string& path, ClipDef& clip) {
  std::string error;
  // 0 means no clip tempo, so note lengths are in seconds unless a voice sets its own bpm.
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
      // The table points into this clip's fields, so it is built locally and not static; one
      // bounds check then serves all three keys.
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
    // A given delay is at least 0.01, so this catches an echo object that leaves the delay out.
    if (clip.echoDelay <= 0) return fail(file, ep + "/delay", "an echo needs a delay");
  }
  if (cj.contains("preload")) {
    if (!cj["preload"].is_boolean()) return fail(file, path + "/preload", "expected true or false");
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
    // Voice keys such as "wave" belong inside the tracks; next to "tracks" they would have no
    // effect, so they are refused.
    for (const auto& [key, x] : cj.items()) {
      if (key != "tracks" && key != "bpm" && key != "volume" && key != "loop" && key != "echo" &&
          key != "preload" && key != "comment") {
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
    // The same object is read next as a voice. "loop", "echo" and "preload" would be unknown keys
    // there, and "volume" would set the voice's level as well as the clip's. "bpm" stays, as
    // readVoice accepts it.
    for (const char* key : {"volume", "loop", "echo", "preload"}) cj.erase(key);
    VoiceDef v;
    if (!readVoice(cj, file, path, bpm, v, error)) return error;
    clip.voices.push_back(std::move(v));
  }
  // Comes last because the duration depends on the voices and on loop. It turns away a clip
  // without notes, for instance.
  if (clip.duration() <= 0) return fail(file, path, "the clip has no length");
  return "";
}

}  // namespace

std::string ClipLibrary::loadDirectory(const std::string& dir) {
  // The callback receives path and text, while loadText takes the text first and uses the path as
  // the label in its errors.
  return loadJsonFolder(dir, [this](const std::string& path, const std::string& text) {
    return loadText(text, path);
  });
}

// Each clip is turned into its note lists as soon as the parser has read it, and its part of
// the document is dropped there and then: the whole file never sits in memory as JSON next to
// every clip's notes (the music is hundreds of KB of text).
std::string ClipLibrary::loadText(const std::string& text, const std::string& file) {
  // Holds this file's clips until the end, so an error halfway leaves clips_ as it was.
  std::map<std::string, ClipDef, std::less<>> read;
  std::string error;
  std::string rootKey;  // the top-level key being read
  std::string name;     // the clip being read
  const json::parser_callback_t onEvent = [&](int depth, json::parse_event_t event, json& parsed) {
    if (event == json::parse_event_t::key) {
      // Top-level keys arrive at depth 1 and clip names at depth 2. Keys within a clip are deeper,
      // so name still belongs to the clip when its object ends.
      if (depth == 1) rootKey = parsed.get<std::string>();
      if (depth == 2) name = parsed.get<std::string>();
      return true;
    }
    if (event != json::parse_event_t::object_end || depth != 2 || rootKey != "clips") return true;
    // After the first error later clips are dropped unread, which keeps the first message.
    if (!error.empty()) return false;
    const std::string path = "/clips/" + name;
    // Looks in the library for names from earlier files and in read for names from this one.
    if (clips_.count(name) || read.count(name)) {
      error = fail(file, path, "clip defined twice");
      return false;
    }
    ClipDef clip;
    clip.name = name;
    error = readClip(parsed, file, path, clip);
    if (error.empty()) read.emplace(name, std::move(clip));
    // False makes the parser discard the clip's JSON, whether it was read or refused.
    return false;
  };
  // With exceptions turned off, a syntax error comes back as a discarded value. It is reported
  // ahead of any clip error found on the way.
  json root = json::parse(text, onEvent, false);
  if (root.is_discarded()) return file + ": not valid JSON";
  if (!root.is_object()) return file + ": expected an object";
  // What is left: everything but the clip objects read above.
  for (const auto& [key, clips] : root.items()) {
    if (key == "comment") continue;
    if (key != "clips") return fail(file, "/" + key, "unknown key");
    if (!clips.is_object()) return fail(file, "/clips", "expected an object of clips");
    // Clip objects have been dropped by now, so an entry still here has some other value, such as
    // "jump": 5. The first one ends the load.
    for (const auto& [clipName, cj] : clips.items()) {
      const std::string path = "/clips/" + clipName;
      if (clips_.count(clipName) || read.count(clipName))
        return fail(file, path, "clip defined twice");
      return fail(file, path, "expected a clip object");
    }
  }
  if (!error.empty()) return error;
  // merge moves the map nodes without copying the clips. No name can collide, as each was checked
  // against clips_ when it was read.
  clips_.merge(read);
  return "";
}

const ClipDef* ClipLibrary::find(std::string_view name) const {
  // The map's std::less<> lets a string_view be looked up without building a string. Loading more
  // files does not move existing entries, so the returned pointer stays valid through it.
  auto it = clips_.find(name);
  return it == clips_.end() ? nullptr : &it->second;
}

std::vector<std::string> ClipLibrary::names() const {
  std::vector<std::string> out;
  // The names come out sorted, in the map's order.
  for (const auto& [name, c] : clips_) out.push_back(name);
  return out;
}

double ClipLibrary::duration(std::string_view name) const {
  const ClipDef* c = find(name);
  // -1 cannot be mistaken for a real length, because readClip refuses clips whose duration is not
  // above 0.
  return c ? c->duration() : -1.0;
}

}  // namespace ms
