/*
 * Gathers the .json files of a folder in sorted order and hands their text to a loader. All of
 * them are read into memory before the first load call, so an unreadable file ends the work before
 * anything is loaded.
 */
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
  // Directory iteration has no set order; sorting makes the load order repeatable.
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

std::string loadJsonFolder(
    const std::string& dir,
    const std::function<std::string(const std::string& path, const std::string& text)>& load) {
  std::error_code ec;
  // readJsonFiles treats a missing folder as an empty one, so it is turned into an error here.
  if (!std::filesystem::is_directory(dir, ec)) return dir + ": not a folder";
  std::vector<std::pair<std::string, std::string>> files;
  std::string error;
  if (!readJsonFiles(dir, files, error)) return error;
  for (const auto& [path, text] : files) {
    // An empty string means success; files loaded before an error stay loaded.
    error = load(path, text);
    if (!error.empty()) return error;
  }
  return {};
}

}  // namespace ms
