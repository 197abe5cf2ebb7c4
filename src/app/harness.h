#pragma once
// The command line and the two ways of running: in a window, or headless frame by frame at a
// fixed frame time, driven by an input script, the autopilot or a replay.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ms {

struct Options {
  std::string scene;  ///< empty: the first of the scene list
  bool headless = false;
  double dt = 1.0 / 60.0;
  std::optional<long> frames;
  std::optional<double> seconds;
  std::optional<std::uint64_t> seed;
  std::string prefsFile;
  std::vector<std::string> prefs;  ///< KEY=VALUE
  std::string servicesFile;
  std::string inputFile;
  bool autoplay = false;
  std::string recordFile;
  std::string replayFile;
  std::vector<std::string> sets;  ///< OBJECT.BEHAVIOUR.FIELD=VALUE
  std::string dumpFile;
  std::string screenshotFile;
  std::string window;  ///< WxH
  bool fullscreen = false;
  std::string renderer = "auto";  ///< auto, gpu or software
  std::string scenesDir;          ///< empty: the scenes/ folder next to the sources or the binary
  bool verbose = false;
};

/// Parses the command line; on error returns false with a message.
bool parseOptions(int argc, char** argv, Options& options, std::string& error, bool& helpShown);

/// Runs the game; returns the process exit code (0 normal, 2 bad arguments or files).
int run(const Options& options);

}  // namespace ms
