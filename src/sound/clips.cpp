#include "sound/clips.h"
#include "engine/json_reader.h"
#include "platform/data_files.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <span>
#include <sstream>
#include <string_view>

namespace ms {

using nlohmann::json;

namespace {

std::string fail(const std::string& file, const std::string& path, const std::string& message) {
  return file + ": " + path + ": " + message;
}

// Parses "C5", "F#4+A4", "C5>G5" into start and end frequencies.
bool parsePitch(std::string_view text, NoteDef& note) {
  note.from.clear();
  note.to.clear();
  if (text == "r" || text == "R" || text == "-") return true;
  std::size_t start = 0;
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

float VoiceDef::length() const {
  float sum = 0;
  for (const NoteDef& n : notes) sum += n.length;
  return sum;
}

double ClipDef::duration() const {
  double longest = 0;
  for (const VoiceDef& v : voices) {
    double d = v.length();
    if (!loop && !v.notes.empty() && !v.notes.back().from.empty()) d += v.release;
    longest = std::max(longest, d);
  }
  return longest;
}

bool noteFrequency(std::string_view name, float& hz) {
  if (name.size() < 2) return false;
  static const int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
  if (letter < 'A' || letter > 'G') return false;
  int semitone = kSemitone[letter - 'A'];
  std::size_t i = 1;
  if (name[i] == '#') {
    ++semitone, ++i;
  } else if (name[i] == 'b') {
    --semitone, ++i;
  }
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
  const int midi = 12 * (octave + 1) + semitone;
  hz = static_cast<float>(440.0 * std::pow(2.0, (midi - 69) / 12.0));
  return true;
}

// ---- loading ----

namespace {

// A number of a voice, or of its envelope or filter: the key, the range it must lie in and
// the member it sets.
struct NumberKey {
  std::string_view key;
  float lo;
  float hi;
  float VoiceDef::*member;
};
constexpr NumberKey kVoiceNumbers[] = {
    {"volume", 0, 1, &VoiceDef::volume},
    {"duty", 0.05f, 0.95f, &VoiceDef::duty},
    {"detune", 0, 100, &VoiceDef::detuneCents},
};
constexpr NumberKey kEnvelopeNumbers[] = {
    {"attack", 0, 10, &VoiceDef::attack},
    {"decay", 0, 10, &VoiceDef::decay},
    {"sustain", 0, 1, &VoiceDef::sustain},
    {"release", 0, 10, &VoiceDef::release},
};
constexpr NumberKey kFilterNumbers[] = {
    {"cutoff", 20, 20000, &VoiceDef::cutoff},
    {"resonance", 0, 0.9f, &VoiceDef::resonance},
    {"sweep", 0, 20000, &VoiceDef::sweep},
    {"sweepTime", 0.001f, 10, &VoiceDef::sweepTime},
};
// The vibrato's [hz, semitones], by position.
constexpr NumberKey kVibratoNumbers[] = {
    {"0", 0, 50, &VoiceDef::vibratoRate},
    {"1", 0, 12, &VoiceDef::vibratoDepth},
};

const NumberKey* findKey(std::span<const NumberKey> table, std::string_view key) {
  for (const NumberKey& k : table) {
    if (k.key == key) return &k;
  }
  return nullptr;
}

constexpr std::size_t kMaxNotes = 200000;

// Reads one voice of a clip file into v through the shared strict reader.
class VoiceReader {
 public:
  VoiceReader(JsonReader& reader, VoiceDef& v) : r_(reader), v_(v) {}

  bool read(const json& j, const std::string& path, float bpm);

 private:
  bool failAt(const std::string& path, const std::string& message) {
    return r_.fail(path, message);
  }
  // A number within [k.lo, k.hi] into its member.
  bool number(const json& x, const std::string& p, const NumberKey& k) {
    return r_.numberIn(x, p, k.lo, k.hi, v_.*k.member);
  }
  // An object whose every key is a number of the table.
  bool numbers(const json& x, const std::string& p, std::span<const NumberKey> table,
               const char* expected) {
    if (!x.is_object()) return failAt(p, expected);
    for (const auto& [key, value] : x.items()) {
      const NumberKey* k = findKey(table, key);
      if (!k) return failAt(p + "/" + key, "unknown key");
      if (!number(value, p + "/" + key, *k)) return false;
    }
    return true;
  }
  bool wave(const json& x, const std::string& p);
  // A list of notes and groups; groups repeat and transpose what they hold.
  bool notes(const json& list, const std::string& p, int transpose);
  bool group(const json& n, const std::string& np, int transpose);
  bool note(const json& n, const std::string& np, int transpose);

  JsonReader& r_;
  VoiceDef& v_;
  float bpm_ = 0;
  float octaveFactor_ = 1;
};

bool VoiceReader::read(const json& j, const std::string& path, float bpm) {
  if (!j.is_object()) return failAt(path, "expected a voice object");
  int octave = 0;
  if (j.contains("bpm")) {
    if (!j["bpm"].is_number() || j["bpm"].get<float>() <= 0) {
      return failAt(path + "/bpm", "expected a number > 0");
    }
    bpm = j["bpm"].get<float>();
  }
  if (j.contains("octave")) {
    if (!j["octave"].is_number_integer()) return failAt(path + "/octave", "expected an integer");
    octave = j["octave"].get<int>();
  }
  bpm_ = bpm;
  octaveFactor_ = std::pow(2.0f, static_cast<float>(octave));
  for (const auto& [key, x] : j.items()) {
    const std::string p = path + "/" + key;
    bool ok = true;
    if (const NumberKey* k = findKey(kVoiceNumbers, key)) {
      ok = number(x, p, *k);
    } else if (key == "wave") {
      ok = wave(x, p);
    } else if (key == "notes") {
      ok = notes(x, p, 0);
    } else if (key == "envelope") {
      ok = numbers(x, p, kEnvelopeNumbers, "expected {attack, decay, sustain, release}");
    } else if (key == "vibrato") {
      if (!x.is_array() || x.size() != 2) return failAt(p, "expected [hz, semitones]");
      ok = number(x[0], p + "/0", kVibratoNumbers[0]) && number(x[1], p + "/1", kVibratoNumbers[1]);
    } else if (key == "filter") {
      ok = numbers(x, p, kFilterNumbers, "expected {cutoff, resonance, sweep, sweepTime}");
      if (ok && v_.cutoff <= 0) return failAt(p + "/cutoff", "a filter needs a cutoff");
    } else if (key != "bpm" && key != "octave" && key != "comment") {
      return failAt(p, "unknown key");
    }
    if (!ok) return false;
  }
  return true;
}

bool VoiceReader::wave(const json& x, const std::string& p) {
  static const std::map<std::string, VoiceDef::Wave> waves{{"square", VoiceDef::Wave::Square},
                                                           {"triangle", VoiceDef::Wave::Triangle},
                                                           {"sine", VoiceDef::Wave::Sine},
                                                           {"noise", VoiceDef::Wave::Noise},
                                                           {"saw", VoiceDef::Wave::Saw}};
  auto it = x.is_string() ? waves.find(x.get<std::string>()) : waves.end();
  if (it == waves.end()) return failAt(p, "expected square, triangle, sine, noise or saw");
  v_.wave = it->second;
  return true;
}

bool VoiceReader::notes(const json& list, const std::string& p, int transpose) {
  if (!list.is_array()) return failAt(p, "expected a list of notes");
  for (std::size_t i = 0; i < list.size(); ++i) {
    const json& n = list[i];
    const std::string np = p + "/" + std::to_string(i);
    if (!(n.is_object() ? group(n, np, transpose) : note(n, np, transpose))) return false;
    if (v_.notes.size() > kMaxNotes) return failAt(p, "too many notes");
  }
  return true;
}

bool VoiceReader::group(const json& n, const std::string& np, int transpose) {
  int repeat = 1;
  int shift = 0;
  for (const auto& [gk, gv] : n.items()) {
    if (gk == "repeat" || gk == "transpose") {
      if (!gv.is_number_integer() || (gk == "repeat" && gv.get<int>() < 1) ||
          std::abs(gv.get<int>()) > 1000) {
        return failAt(np + "/" + gk, "expected a whole number");
      }
      (gk == "repeat" ? repeat : shift) = gv.get<int>();
    } else if (gk != "notes" && gk != "comment") {
      return failAt(np + "/" + gk, "unknown key");
    }
  }
  if (!n.contains("notes")) return failAt(np, "a group needs notes");
  for (int r = 0; r < repeat; ++r) {
    if (!notes(n["notes"], np + "/notes", transpose + shift)) return false;
  }
  return true;
}

bool VoiceReader::note(const json& n, const std::string& np, int transpose) {
  if (!n.is_array() || n.size() < 2 || n.size() > 3 || !n[0].is_string() || !n[1].is_number()) {
    return failAt(np, "expected [pitch, length] or [pitch, length, velocity]");
  }
  NoteDef note;
  if (!parsePitch(n[0].get<std::string>(), note)) {
    return failAt(np + "/0", "not a pitch (\"C5\", \"F#4\", \"r\", \"C4+E4\", \"C5>G5\")");
  }
  const float shiftBy = octaveFactor_ * std::pow(2.0f, static_cast<float>(transpose) / 12.0f);
  for (float& f : note.from) f *= shiftBy;
  for (float& f : note.to) f *= shiftBy;
  const float len = n[1].get<float>();
  if (len < 0) return failAt(np + "/1", "expected a length >= 0");
  note.length = bpm_ > 0 ? len * 60.0f / bpm_ : len;
  if (n.size() == 3 && !r_.numberIn(n[2], np + "/2", 0, 1, note.velocity)) return false;
  v_.notes.push_back(std::move(note));
  return true;
}

bool readVoice(const json& j, const std::string& file, const std::string& path, float bpm,
               VoiceDef& v, std::string& error) {
  JsonReader reader(file);
  if (VoiceReader(reader, v).read(j, path, bpm)) return true;
  error = reader.error();
  return false;
}

}  // namespace

std::string ClipLibrary::loadDirectory(const std::string& dir) {
  return loadJsonFolder(dir, [this](const std::string& path, const std::string& text) {
    return loadText(text, path);
  });
}

std::string ClipLibrary::loadText(const std::string& text, const std::string& file) {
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
        json voice = cj;
        voice.erase("volume");
        voice.erase("loop");
        voice.erase("echo");
        voice.erase("preload");
        VoiceDef v;
        if (!readVoice(voice, file, path, bpm, v, error)) return error;
        clip.voices.push_back(std::move(v));
      }
      if (clip.duration() <= 0) return fail(file, path, "the clip has no length");
      clips_.emplace(name, std::move(clip));
    }
  }
  return "";
}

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
  return c ? c->duration() : -1.0;
}

}  // namespace ms
