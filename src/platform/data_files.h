#pragma once
// The data files of a folder of scenes/: every *.json file in it, read whole, in name order.

#include <string>
#include <utility>
#include <vector>

namespace ms {

/// (path, text) of every .json file directly in dir, sorted by name. A missing folder gives
/// none. On a file that cannot be read returns false with "PATH: cannot be read" in error.
bool readJsonFiles(const std::string& dir, std::vector<std::pair<std::string, std::string>>& out,
                   std::string& error);

}  // namespace ms
