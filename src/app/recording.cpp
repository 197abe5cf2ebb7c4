#include "app/recording.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/atomic_file.h"

namespace ms {

using nlohmann::json;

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
  j["prefs"] = json::parse(prefs, nullptr, false);
  json s = json::array();
  for (const auto& o : sets) s.push_back({o.object, o.component, o.field, o.value});
  j["sets"] = s;
  json fr = json::array();
  for (const Frame& f : frames) {
    json e = json::array({f.dt, f.pressed, f.held});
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
  const json j = json::parse(ss.str(), nullptr, false);
  auto bad = [&](const std::string& why) {
    error = path + ": not a recording (" + why + ")";
    return false;
  };
  if (!j.is_object() || j.value("format", 0) != 1) return bad("format");
  if (!j.contains("seed") || !j["seed"].is_number_unsigned()) return bad("seed");
  if (!j.contains("scene") || !j["scene"].is_string()) return bad("scene");
  if (!j.contains("frames") || !j["frames"].is_array()) return bad("frames");
  seed = j["seed"].get<std::uint64_t>();
  scene = j["scene"].get<std::string>();
  prefs = j.contains("prefs") && j["prefs"].is_object() ? j["prefs"].dump() : std::string();
  sets.clear();
  if (j.contains("sets") && j["sets"].is_array()) {
    for (const auto& s : j["sets"]) {
      if (!s.is_array() || s.size() != 4) return bad("sets");
      for (const auto& part : s) {
        if (!part.is_string()) return bad("sets");
      }
      sets.push_back({s[0].get<std::string>(), s[1].get<std::string>(), s[2].get<std::string>(),
                      s[3].get<std::string>()});
    }
  }
  frames.clear();
  for (const auto& e : j["frames"]) {
    if (!e.is_array() || (e.size() != 3 && e.size() != 5)) return bad("frame");
    for (const auto& n : e) {
      if (!n.is_number()) return bad("frame");
    }
    Frame f;
    f.dt = e[0].get<float>();
    if (!(f.dt >= 0 && f.dt < 10)) return bad("frame time");
    f.pressed = static_cast<std::uint8_t>(e[1].get<int>());
    f.held = static_cast<std::uint8_t>(e[2].get<int>());
    if (e.size() == 5) {
      f.hasPointer = true;
      f.pointer = {e[3].get<float>(), e[4].get<float>()};
    }
    frames.push_back(f);
  }
  return true;
}

}  // namespace ms
