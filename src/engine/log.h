#pragma once
// The diagnostic log.

#include <string>
#include <vector>

namespace ms {

/// The diagnostic log: plain lines, kept for the dump and echoed when asked.
class Log {
 public:
  void write(std::string line);
  const std::vector<std::string>& lines() const { return lines_; }
  bool echo = false;

 private:
  std::vector<std::string> lines_;
};

}  // namespace ms
