/*
 * Turns a run's input into a file and back. capture() packs a frame's key states into bit masks
 * beside its time and pointer, and replay() turns the masks into key events again. Since replay()
 * only sends changes against the keys' present state, frames are to be fed in order from the
 * first. save() writes the whole recording as one JSON object, and load() checks the types and
 * ranges of the frames' values while reading them back. contentFingerprint() stands apart and
 * hashes the scene files into a short text.
 */
#include "app/recording.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/atomic_file.h"

namespace ms {

using nlohmann::json;

namespace {

// Recorded pointer positions lie in the world, far inside this bound.
constexpr double kMaxPointer = 1e6;
// One set bit per key: three keys would give (1 << 3) - 1 = 7. The masks are stored in eight bits,
// so this works for at most eight keys.
constexpr int kAllKeys = (1 << kKeyCount) - 1;

// Mixes the bytes into a running hash, so successive calls give the same result as one call on the
// joined bytes.
void fnv1a(std::uint64_t& hash, std::string_view bytes) {
  for (const unsigned char c : bytes) {
    hash ^= c;
    hash *= 0x100000001b3ULL;
  }
}

// A key mask of the recording: a whole number naming known keys only.
bool keyMask(const json& n, std::uint8_t& out) {
  // The range is tested on the wide integer before narrowing, since a value such as 257 would
  // otherwise become 1 in eight bits.
  if (!n.is_number_integer() || n.get<long long>() < 0 || n.get<long long>() > kAllKeys) {
    return false;
  }
  out = static_cast<std::uint8_t>(n.get<int>());
  return true;
}

bool pointerCoordinate(const json& n, float& out) {
  // The comparison is negated so that NaN, for which it is false, is refused too.
  if (!n.is_number() || !(std::fabs(n.get<double>()) <= kMaxPointer)) return false;
  out = n.get<float>();
  return true;
}

}  // namespace

std::string contentFingerprint(const std::string& scenesDir) {
  namespace fs = std::filesystem;
  std::error_code error;
  std::vector<fs::path> files;
  for (fs::recursive_directory_iterator it(scenesDir, error), end; !error && it != end;
       it.increment(error)) {
    if (it->is_regular_file(error)) files.push_back(it->path());
  }
  if (error) return {};
  // Directory iteration has no specified order, so sorting is what lets an unchanged folder give
  // the same hash again.
  std::sort(files.begin(), files.end());
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const fs::path& file : files) {
    // The name is taken relative to the scenes folder, so the folder's own location does not enter
    // the hash.
    fnv1a(hash, fs::relative(file, scenesDir, error).generic_string());
    // The zero byte marks where the name ends; without it, name ab with bytes c would hash like
    // name a with bytes bc.
    fnv1a(hash, std::string_view("\0", 1));
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    fnv1a(hash, bytes.str());
  }
  char text[40];
  std::snprintf(text, sizeof text, "fnv1a64:%016llx", static_cast<unsigned long long>(hash));
  return text;
}

// A key tapped and let go inside one frame has its pressed bit set and its held bit clear, so both
// masks are needed to rebuild it.
void Recording::capture(const Input& input, float dt) {
  Frame f;
  f.dt = dt;
  for (int k = 0; k < kKeyCount; ++k) {
    const Key key = static_cast<Key>(k);
    if (input.pressedThisFrame(key)) f.pressed |= static_cast<std::uint8_t>(1u << k);
    if (input.held(key)) f.held |= static_cast<std::uint8_t>(1u << k);
  }
  f.hasPointer = input.hasPointer();
  f.pointer = input.pointer();
  frames.push_back(f);
}

void Recording::replay(std::size_t i, Input& input) const {
  if (i >= frames.size()) return;
  const Frame& f = frames[i];
  // For one key, pressed 1 and held 0 sends keyDown and then, by the last test, keyUp: a tap
  // within the frame. Pressed 0 and held 1 sends nothing, as the key should be down since an
  // earlier frame.
  for (int k = 0; k < kKeyCount; ++k) {
    const Key key = static_cast<Key>(k);
    const bool pressed = f.pressed & (1u << k);
    const bool held = f.held & (1u << k);
    if (pressed) {
      if (input.held(key)) input.keyUp(key);  // released and pressed again within the frame
      input.keyDown(key);
    }
    if (input.held(key) && !held) input.keyUp(key);
  }
  if (f.hasPointer) input.setPointer(f.pointer);
}

bool Recording::save(const std::string& path, std::string& error) const {
  json j;
  j["format"] = 1;
  j["seed"] = seed;
  j["scene"] = scene;
  if (!content.empty()) j["content"] = content;
  j["prefs"] = json::parse(prefs, nullptr, false);
  json s = json::array();
  for (const auto& o : sets) s.push_back({o.object, o.component, o.field, o.value});
  j["sets"] = s;
  json fr = json::array();
  for (const Frame& f : frames) {
    json e = json::array({f.dt, f.pressed, f.held});
    // Without a pointer the coordinates are left out, so an entry has three or five elements and
    // load() tells the two apart by length.
    if (f.hasPointer) {
      e.push_back(f.pointer.x);
      e.push_back(f.pointer.y);
    }
    fr.push_back(std::move(e));
  }
  j["frames"] = std::move(fr);
  std::string why;
  if (!writeFileAtomically(path, j.dump(), &why)) {
    error = path + ": " + why;
    return false;
  }
  return true;
}

bool Recording::load(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot be read";
    return false;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string text = ss.str();
  auto bad = [&](const std::string& why) {
    error = path + ": not a recording (" + why + ")";
    return false;
  };
  json j;
  try {
    j = json::parse(text);
  } catch (const json::parse_error& e) {
    // An error at or past the last byte is taken as a file cut short; an earlier one is reported
    // with its position.
    if (e.byte >= text.size()) {
      return bad("it ends early, at byte " + std::to_string(text.size()) + ": cut short?");
    }
    return bad("invalid JSON at byte " + std::to_string(e.byte));
  } catch (const json::exception&) {
    return bad("invalid JSON (a number out of range)");
  }
  if (!j.is_object()) return bad("not a JSON object");
  if (!j.contains("format")) return bad("no format number");
  if (j["format"] != 1) return bad("format " + j["format"].dump() + ", expected 1");
  // A negative number or one with a fraction parses to another number type and is refused here.
  if (!j.contains("seed") || !j["seed"].is_number_unsigned()) {
    return bad("no seed, or one that is not a whole number from 0");
  }
  if (!j.contains("scene") || !j["scene"].is_string()) return bad("no scene name");
  if (!j.contains("frames") || !j["frames"].is_array()) return bad("no list of frames");
  if (j.contains("content") && !j["content"].is_string()) return bad("content is not a text");
  // From here on the members are overwritten. A bad set or frame further down leaves the recording
  // partly replaced, so its contents count only when load() returns true.
  seed = j["seed"].get<std::uint64_t>();
  scene = j["scene"].get<std::string>();
  content = j.value("content", std::string());
  prefs = j.contains("prefs") && j["prefs"].is_object() ? j["prefs"].dump() : std::string();
  sets.clear();
  if (j.contains("sets") && j["sets"].is_array()) {
    for (const auto& s : j["sets"]) {
      const auto index = std::to_string(sets.size());
      if (!s.is_array() || s.size() != 4) return bad("set " + index + " is not 4 texts");
      for (const auto& part : s) {
        if (!part.is_string()) return bad("set " + index + " is not 4 texts");
      }
      sets.push_back({s[0].get<std::string>(), s[1].get<std::string>(), s[2].get<std::string>(),
                      s[3].get<std::string>()});
    }
  }
  frames.clear();
  for (const auto& e : j["frames"]) {
    // The number of frames accepted so far is the index of this one, counted from 0.
    const std::string at = "frame " + std::to_string(frames.size());
    if (!e.is_array() || (e.size() != 3 && e.size() != 5)) {
      return bad(at + " is not [dt, pressed, held] or [dt, pressed, held, x, y]");
    }
    Frame f;
    if (!e[0].is_number()) return bad(at + ": its time is not a number");
    f.dt = e[0].get<float>();
    // Zero is accepted and 10 is not; the negated form also refuses NaN.
    if (!(f.dt >= 0 && f.dt < 10)) return bad(at + ": its time is not from 0 to 10 s");
    if (!keyMask(e[1], f.pressed) || !keyMask(e[2], f.held)) {
      return bad(at + ": a key mask is not a whole number from 0 to " + std::to_string(kAllKeys));
    }
    if (e.size() == 5) {
      f.hasPointer = true;
      if (!pointerCoordinate(e[3], f.pointer.x) || !pointerCoordinate(e[4], f.pointer.y)) {
        return bad(at + ": a pointer position is not a number within 1e6");
      }
    }
    frames.push_back(f);
  }
  return true;
}

}  // namespace ms
