#pragma once
// The data files of a folder of scenes/: every *.json file in it, read whole, in name order.

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace ms {

/// (path, text) of every .json file directly in dir, sorted by name. A missing folder gives
/// none. On a file that cannot be read returns false with "PATH: cannot be read" in error.
bool readJsonFiles(const std::string& dir, std::vector<std::pair<std::string, std::string>>& out,
                   std::string& error);

/// Hands every .json file of dir (in name order) to load(path, text), stopping at the first
/// error it returns. A missing folder is the error "DIR: not a folder". Returns "" or the error.
std::string loadJsonFolder(
    const std::string& dir,
    const std::function<std::string(const std::string& path, const std::string& text)>& load);

}  // namespace ms
