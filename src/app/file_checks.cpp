#include "app/file_checks.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/os_files.h"

namespace ms {

namespace {

namespace fs = std::filesystem;

// Why an existing path is not a file this run may use, or "".
std::string notAFile(fs::file_type type) {
  switch (type) {
    case fs::file_type::regular:
      return {};
    case fs::file_type::directory:
      return "is a folder, not a file";
    default:
      return "is not a regular file";
  }
}

std::string unreadable(const std::string& path) {
  const int fd = os::openForReading(path);
  if (fd < 0) return std::string("cannot be read (") + std::strerror(errno) + ")";
  os::closeFile(fd);
  return {};
}

std::string folderMissing(const std::string& path) {
  fs::path folder = fs::path(path).parent_path();
  if (folder.empty()) return {};
  std::error_code error;
  if (fs::is_directory(folder, error)) return {};
  return "its folder " + folder.string() + " does not exist";
}

}  // namespace

CheckedPath checkPath(const std::string& path, FileUse use) {
  CheckedPath out{path, {}};
  std::error_code error;
  const fs::file_status status = fs::status(path, error);  // follows links
  std::string why;
  if (status.type() == fs::file_type::not_found) {
    if (fs::is_symlink(fs::symlink_status(path, error))) why = "is a link to nothing";
    if (why.empty() && use == FileUse::Input) why = "does not exist";
    if (why.empty() && use == FileUse::Output) why = folderMissing(path);
  } else if (error) {
    why = "cannot be reached (" + error.message() + ")";
  } else {
    why = notAFile(status.type());
    if (why.empty() && use != FileUse::Output) why = unreadable(path);
    if (why.empty() && fs::is_symlink(fs::symlink_status(path, error))) {
      out.path = fs::canonical(path, error).string();
      if (error) why = "cannot be resolved (" + error.message() + ")";
    }
  }
  if (!why.empty()) out.error = path + ": " + why;
  return out;
}

}  // namespace ms
