#pragma once
// The diagnostic log.

#include <string>
#include <string_view>
#include <vector>

namespace ms {

/// The diagnostic log: plain lines, kept for the dump and echoed to stderr when asked.
class Log {
 public:
  void write(std::string line);
  /// A line whose text alone does not say what it is ("true", "0"): kept bare in the log,
  /// echoed as "topic: line" so that a reader of a window's stderr knows what it is.
  void write(std::string line, std::string_view topic);
  const std::vector<std::string>& lines() const { return lines_; }
  bool echo = false;

 private:
  std::vector<std::string> lines_;
};

}  // namespace ms
