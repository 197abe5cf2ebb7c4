#include "engine/prefs.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <optional>
#include <set>
#include <system_error>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/atomic_file.h"

namespace ms {
namespace {

using json = nlohmann::json;
using Values = std::map<std::string, PreferencesStore::Value, std::less<>>;

constexpr int kFormat = 1;
// A store holds a few hundred small values; anything near this size is not ours.
constexpr std::size_t kMaxFileBytes = std::size_t{16} << 20;
// The file is an object of objects: deeper nesting is always an error, and refusing it before
// parsing keeps hostile input from building a huge tree.
constexpr int kMaxDepth = 2;

// A key as it appears in a message: quoted, control characters escaped, so the line stays one.
std::string quotedKey(std::string_view key) {
  return json(std::string(key)).dump(-1, ' ', false, json::error_handler_t::replace);
}

bool nestedTooDeeply(std::string_view text) {
  int depth = 0;
  bool inString = false;
  bool escaped = false;
  for (const char c : text) {
    if (inString) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '{' || c == '[') {
      if (++depth > kMaxDepth) return true;
    } else if (c == '}' || c == ']') {
      --depth;
    }
  }
  return false;
}

// The float a JSON number stands for, rounding as the conversion would; nothing when it is not
// finite or lies beyond the float range (a plain cast would then be undefined).
std::optional<float> toFloat(double number) {
  constexpr double kMax = std::numeric_limits<float>::max();
  // Values below this bound round to the largest float; from it on they round to infinity.
  constexpr double kRoundsToInfinity = 0x1.ffffffp127;
  if (!std::isfinite(number) || std::fabs(number) >= kRoundsToInfinity) return std::nullopt;
  if (std::fabs(number) > kMax) return static_cast<float>(std::copysign(kMax, number));
  return static_cast<float>(number);
}

// The double that prints as the shortest text giving back value, so 0.2f is written "0.2"
// rather than "0.20000000298023224".
double forWriting(float value) {
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
  char text[32] = {};
  const auto printed = std::to_chars(text, text + sizeof text, value);
  double shortest = 0.0;
  const auto read = std::from_chars(text, printed.ptr, shortest);
  if (printed.ec != std::errc() || read.ec != std::errc() || toFloat(shortest) != value) {
    return static_cast<double>(value);
  }
  return shortest;
#else
  // Libraries without floating-point to_chars (the web build's): the fewest significant
  // digits that read back as value.
  for (int digits = 1; digits <= 9; ++digits) {
    char text[32] = {};
    std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
    const double shortest = std::strtod(text, nullptr);
    if (toFloat(shortest) == value) return shortest;
  }
  return static_cast<double>(value);
#endif
}

// Parses JSON text, rejecting a key repeated inside one object (the library keeps the last one
// silently, which would hide an edit). Throws json exceptions on malformed text.
json parseJson(std::string_view text, bool& repeatedKey) {
  std::vector<std::set<std::string>> keysAtDepth;
  const json::parser_callback_t noteKeys = [&](int depth, json::parse_event_t event, json& parsed) {
    const auto level = static_cast<std::size_t>(depth);
    if (event == json::parse_event_t::object_start) {
      keysAtDepth.resize(level + 1);
      keysAtDepth[level].clear();
    } else if (event == json::parse_event_t::key && level >= 1 && level <= keysAtDepth.size()) {
      if (!keysAtDepth[level - 1].insert(parsed.get<std::string>()).second) repeatedKey = true;
    }
    return true;
  };
  return json::parse(text.begin(), text.end(), noteKeys);
}

std::string readInts(const json& section, Values& out) {
  for (const auto& [key, value] : section.items()) {
    if (!value.is_number_integer()) return "int " + quotedKey(key) + " is not an integer";
    const bool inRange = value.is_number_unsigned()
                             ? value.get<std::uint64_t>() <= std::numeric_limits<int>::max()
                             : value.get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                                   value.get<std::int64_t>() <= std::numeric_limits<int>::max();
    if (!inRange) return "int " + quotedKey(key) + " is out of the 32-bit range";
    out.emplace(key, value.get<int>());
  }
  return {};
}

std::string readFloats(const json& section, Values& out) {
  for (const auto& [key, value] : section.items()) {
    if (!value.is_number()) return "float " + quotedKey(key) + " is not a number";
    const std::optional<float> number = toFloat(value.get<double>());
    if (!number) return "float " + quotedKey(key) + " is not a finite float";
    if (!out.emplace(key, *number).second) {
      return quotedKey(key) + " is stored both as an int and as a float";
    }
  }
  return {};
}

// Parses the file format; returns why it failed, or an empty string on success.
std::string parseValues(std::string_view text, Values& out) {
  if (nestedTooDeeply(text)) return "nested too deeply";
  bool repeatedKey = false;
  json document;
  try {
    document = parseJson(text, repeatedKey);
  } catch (const json::parse_error& error) {
    return "invalid JSON at byte " + std::to_string(error.byte);
  } catch (const json::exception&) {
    return "invalid JSON (a number out of range)";
  }
  if (repeatedKey) return "a key appears twice in one object";
  if (!document.is_object()) return "not a JSON object";
  for (const auto& [key, value] : document.items()) {
    if (key != "format" && key != "int" && key != "float") return "unknown key " + quotedKey(key);
    if (key != "format" && !value.is_object()) return quotedKey(key) + " is not an object";
  }
  const auto format = document.find("format");
  if (format == document.end()) return "no format number";
  if (!format->is_number_integer() || *format != kFormat) return "unsupported format";
  Values values;
  if (const auto ints = document.find("int"); ints != document.end()) {
    if (std::string reason = readInts(*ints, values); !reason.empty()) return reason;
  }
  if (const auto floats = document.find("float"); floats != document.end()) {
    if (std::string reason = readFloats(*floats, values); !reason.empty()) return reason;
  }
  out = std::move(values);
  return {};
}

}  // namespace

PreferencesStore::PreferencesStore(std::string path) : path_(std::move(path)) {}

std::string PreferencesStore::load() {
  values_.clear();
  protectDamagedFile_ = false;
  if (path_.empty()) return {};
  const FileRead file = readWholeFile(path_, kMaxFileBytes);
  if (file.status == FileRead::Status::missing) return {};
  std::string reason = file.reason;
  if (file.status == FileRead::Status::ok) {
    try {
      reason = parseValues(file.text, values_);
    } catch (const std::exception& error) {
      reason = error.what();
    }
    if (reason.empty()) return {};
  }
  values_.clear();
  const std::string aside = keepAside(path_);
  if (aside.empty()) {
    protectDamagedFile_ = true;
    return "preferences: " + path_ + " could not be read (" + reason +
           ") nor moved aside; starting with an empty store that will not be saved over it";
  }
  return "preferences: " + path_ + " could not be read (" + reason + "); kept as " + aside +
         " and starting with an empty store";
}

int PreferencesStore::getInt(std::string_view key) const {
  const auto found = values_.find(key);
  if (found == values_.end()) return 0;
  const int* value = std::get_if<int>(&found->second);
  return value ? *value : 0;
}

float PreferencesStore::getFloat(std::string_view key) const {
  const auto found = values_.find(key);
  if (found == values_.end()) return 0.0f;
  const float* value = std::get_if<float>(&found->second);
  return value ? *value : 0.0f;
}

void PreferencesStore::setInt(std::string_view key, int value) {
  values_.insert_or_assign(std::string(key), value);
}

void PreferencesStore::setFloat(std::string_view key, float value) {
  values_.insert_or_assign(std::string(key), value);
}

void PreferencesStore::deleteKey(std::string_view key) {
  const auto found = values_.find(key);
  if (found != values_.end()) values_.erase(found);
}

bool PreferencesStore::save() {
  savedOnce_ = true;
  lastSaveError_.clear();
  if (path_.empty()) return true;
  std::string why = "the damaged file could not be moved aside and is kept as it is";
  if (!protectDamagedFile_ && saveFileAtomically(path_, serialize(), &why)) return true;
  lastSaveError_ = "preferences: " + path_ + " was not saved: " + why;
  if (onSaveFailed) onSaveFailed(lastSaveError_);
  return false;
}

bool PreferencesStore::parse(std::string_view text,
                             std::map<std::string, Value, std::less<>>& out) {
  try {
    return parseValues(text, out).empty();
  } catch (...) {
    return false;
  }
}

std::string PreferencesStore::serialize() const {
  json ints = json::object();
  json floats = json::object();
  for (const auto& [key, value] : values_) {
    if (const int* number = std::get_if<int>(&value)) {
      ints[key] = *number;
    } else {
      floats[key] = forWriting(std::get<float>(value));
    }
  }
  // The format number first, then the sections, so the file reads top-down.
  const nlohmann::ordered_json document = {{"format", kFormat}, {"int", ints}, {"float", floats}};
  // Keys come from code and stay valid UTF-8; a broken one is written with U+FFFD, not thrown.
  return document.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

}  // namespace ms
