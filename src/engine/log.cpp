#include "engine/log.h"

#include <cstdio>

namespace ms {

void Log::write(std::string line) {
  if (echo) std::fprintf(stderr, "%s\n", line.c_str());
  lines_.push_back(std::move(line));
}

}  // namespace ms
