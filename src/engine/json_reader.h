#pragma once
// The strict JSON reader that the file readers share (clips, sprites): every read checks the
// value's type and range, and the first fault wins and names the file and the JSON path.

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "engine/math.h"

namespace ms {

/// Parses "#RRGGBB" or "#RRGGBBAA"; false on anything else.
bool parseHexColor(std::string_view text, Color& out);

class JsonReader {
 public:
  using json = nlohmann::json;

  explicit JsonReader(std::string file) : file_(std::move(file)) {}
  bool failed() const { return !error_.empty(); }
  /// "FILE: PATH: MESSAGE" of the first fault, or "".
  const std::string& error() const { return error_; }
  /// Keeps the first fault only; returns false.
  bool fail(const std::string& path, const std::string& message);

  bool number(const json& j, const std::string& path, float& out);
  /// A number from lo to hi.
  bool numberIn(const json& j, const std::string& path, float lo, float hi, float& out);
  bool integer(const json& j, const std::string& path, int& out);
  bool boolean(const json& j, const std::string& path, bool& out);
  bool string(const json& j, const std::string& path, std::string& out);
  /// [x, y].
  bool vec2(const json& j, const std::string& path, Vec2& out);
  /// "#RRGGBB", "#RRGGBBAA" or [r, g, b] / [r, g, b, a] with channels from 0 to 1.
  bool color(const json& j, const std::string& path, Color& out);

 private:
  std::string file_;
  std::string error_;
};

}  // namespace ms
