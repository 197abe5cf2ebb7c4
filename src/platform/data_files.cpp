#include "platform/data_files.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace ms {

bool readJsonFiles(const std::string& dir, std::vector<std::pair<std::string, std::string>>& out,
                   std::string& error) {
  namespace fs = std::filesystem;
  out.clear();
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return true;
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    if (entry.is_regular_file() && entry.path().extension() == ".json") {
      files.push_back(entry.path());
    }
  }
  std::sort(files.begin(), files.end());
  for (const fs::path& f : files) {
    std::ifstream in(f, std::ios::binary);
    if (!in) {
      error = f.string() + ": cannot be read";
      return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    out.emplace_back(f.string(), text.str());
  }
  return true;
}

}  // namespace ms
