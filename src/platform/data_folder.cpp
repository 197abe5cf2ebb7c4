/*
 * Derives the scene and font folders from the program's location and, when one is given, the
 * source tree. Scene candidates are probed on disk, while the font path is only put together.
 */
#include "platform/data_folder.h"

#include <SDL.h>

#include <filesystem>

namespace ms {

std::string programFolder() {
  char* path = SDL_GetBasePath();
  if (!path) return {};
  std::string folder = path;
  // SDL allocates the path for the caller, so it is copied and then released with SDL's own
  // function.
  SDL_free(path);
  return folder;
}

std::string findScenesFolder(const std::string& programDir, const std::string& sourceDir) {
  namespace fs = std::filesystem;
  std::error_code error;
  const auto holdsScenes = [&](const fs::path& dir) {
    // The error-code form makes a folder that cannot be examined count as no match instead of
    // throwing.
    return fs::is_regular_file(dir / "list.json", error);
  };
  if (!sourceDir.empty()) {
    if (holdsScenes("scenes")) return "scenes";
    if (holdsScenes(fs::path(sourceDir) / "scenes"))
      return (fs::path(sourceDir) / "scenes").string();
  }
  if (!programDir.empty()) {
    const fs::path program(programDir);
    for (const fs::path& dir :
         {program / "scenes", program / ".." / "share" / "mainspring" / "scenes"}) {
      // Folds the ".." away by text alone, without asking the file system.
      if (holdsScenes(dir)) return dir.lexically_normal().string();
    }
  }
  return "scenes";
}

std::string bundledFontsFolder() {
  const std::string program = programFolder();
  if (program.empty()) return {};
  return (std::filesystem::path(program) / "fonts").string() +
         static_cast<char>(std::filesystem::path::preferred_separator);
}

}  // namespace ms
