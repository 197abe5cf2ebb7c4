/*
 * Checks a JSON value's type before converting it and writes the result only once the whole value
 * has passed, so a failed read leaves out as it was. Each reader returns false through fail, which
 * keeps the first message, so a caller may read on after a fault and test failed() at the end.
 */
#include "engine/json_reader.h"

namespace ms {

namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool parseHexColor(std::string_view s, Color& out) {
  if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
  float c[4] = {1, 1, 1, 1};
  // Takes one pair of digits per turn, i / 2 being the channel: "#FF8000" gives i = 0, 2, 4 and so
  // 1, 128 / 255 and 0, while alpha keeps its 1.
  for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
    const int hi = hexDigit(s[i + 1]);
    const int lo = i + 2 < s.size() ? hexDigit(s[i + 2]) : -1;
    if (hi < 0 || lo < 0) return false;
    c[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
  }
  out = {c[0], c[1], c[2], c[3]};
  return true;
}

bool JsonReader::fail(const std::string& path, const std::string& message) {
  if (error_.empty()) error_ = file_ + ": " + path + ": " + message;
  return false;
}

bool JsonReader::number(const json& j, const std::string& path, float& out) {
  if (!j.is_number()) return fail(path, "expected a number");
  out = j.get<float>();
  return true;
}

bool JsonReader::numberIn(const json& j, const std::string& path, float lo, float hi, float& out) {
  // The type test must come first, since get would throw on a string; both bounds themselves are
  // accepted.
  if (!j.is_number() || j.get<float>() < lo || j.get<float>() > hi) {
    return fail(path, "expected a number from " + std::to_string(lo) + " to " + std::to_string(hi));
  }
  out = j.get<float>();
  return true;
}

bool JsonReader::integer(const json& j, const std::string& path, int& out) {
  // A number written as 3.0 is refused too, because the library stores it as a float.
  if (!j.is_number_integer()) return fail(path, "expected an integer");
  out = j.get<int>();
  return true;
}

bool JsonReader::boolean(const json& j, const std::string& path, bool& out) {
  if (!j.is_boolean()) return fail(path, "expected true or false");
  out = j.get<bool>();
  return true;
}

bool JsonReader::string(const json& j, const std::string& path, std::string& out) {
  if (!j.is_string()) return fail(path, "expected a string");
  out = j.get<std::string>();
  return true;
}

bool JsonReader::vec2(const json& j, const std::string& path, Vec2& out) {
  if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) {
    return fail(path, "expected [x, y]");
  }
  out = {j[0].get<float>(), j[1].get<float>()};
  return true;
}

bool JsonReader::color(const json& j, const std::string& path, Color& out) {
  if (j.is_string()) {
    if (parseHexColor(j.get<std::string>(), out)) return true;
    return fail(path, "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
  }
  if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
    // Three channels leave alpha at 1, and collecting them here keeps out unchanged when a later
    // one is bad.
    float c[4] = {1, 1, 1, 1};
    for (std::size_t i = 0; i < j.size(); ++i) {
      if (!j[i].is_number()) return fail(path, "expected colour channels 0..1");
      c[i] = j[i].get<float>();
    }
    out = {c[0], c[1], c[2], c[3]};
    return true;
  }
  return fail(path, "expected a colour \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a]");
}

}  // namespace ms
