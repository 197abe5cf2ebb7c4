// Mainspring: the game in a window, or headless for tests, benchmarks and replays.

#include <iostream>

#include "app/harness.h"

int main(int argc, char** argv) {
  ms::Options options;
  std::string error;
  bool help = false;
  if (!ms::parseOptions(argc, argv, options, error, help)) {
    std::cerr << "mainspring: " << error << "\n";
    return 2;
  }
  if (help) return 0;
  return ms::run(options);
}
