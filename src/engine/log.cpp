/*
 * Echoes a line before storing it, since the move into the list leaves nothing reliable to print.
 */
#include "engine/log.h"

#include <cstdio>

namespace ms {

void Log::write(std::string line) {
  if (echo) std::fprintf(stderr, "%s\n", line.c_str());
  lines_.push_back(std::move(line));
}

void Log::write(std::string line, std::string_view topic) {
  if (echo) {
    std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(topic.size()), topic.data(), line.c_str());
  }
  lines_.push_back(std::move(line));
}

}  // namespace ms
