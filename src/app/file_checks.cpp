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

// A file the user marked read-only is theirs to keep: the game never replaces it (a rename
// would, whatever the file's own mode, and root may write it anyway).
std::string readOnly(const std::string& path) {
  if (os::markedReadOnly(path)) {
    return "is read-only; the game does not replace it (make it writable, or name another file)";
  }
  if (!os::canWrite(path)) {
    return std::string("cannot be written (") + std::strerror(errno) + ")";
  }
  return {};
}

// The folder a written file is made in (the nearest one that exists, for a store whose folder
// the save creates) must take new files: every write goes through a new file renamed in place.
std::string folderUnwritable(const std::string& path, FileUse use) {
  fs::path folder = fs::absolute(fs::path(path)).parent_path();
  std::error_code error;
  while (use == FileUse::Store && !folder.empty() && !fs::exists(folder, error) &&
         folder != folder.parent_path()) {
    folder = folder.parent_path();
  }
  // A new file made and removed at once says what the write will meet (permissions, a
  // read-only mount, a system folder), for root too.
  const fs::path probe = folder / (".mainspring-check-" + std::to_string(os::processId()));
  const int fd = os::createNewFile(probe.string());
  if (fd >= 0) {
    os::closeFile(fd);
    os::removeFile(probe.string());
    return {};
  }
  if (errno == EEXIST) return {};
  return "its folder " + folder.string() + " cannot be written (" + std::strerror(errno) + ")";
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
    if (why.empty() && use != FileUse::Input) {
      why = folderUnwritable(path, use);
      out.folderUnwritable = !why.empty();
    }
  } else if (error) {
    why = "cannot be reached (" + error.message() + ")";
  } else {
    why = notAFile(status.type());
    if (why.empty() && use != FileUse::Output) why = unreadable(path);
    if (why.empty() && use != FileUse::Input) why = readOnly(path);
    if (why.empty() && use != FileUse::Input) {
      why = folderUnwritable(path, use);
      out.folderUnwritable = !why.empty();
    }
    if (why.empty() && fs::is_symlink(fs::symlink_status(path, error))) {
      out.path = fs::canonical(path, error).string();
      if (error) why = "cannot be resolved (" + error.message() + ")";
    }
  }
  if (!why.empty()) out.error = path + ": " + why;
  return out;
}

bool sameFile(const std::string& a, const std::string& b) {
  std::error_code error;
  if (fs::equivalent(a, b, error) && !error) return true;  // one file, by link or by name
  const fs::path left = fs::weakly_canonical(fs::absolute(a), error);
  if (error) return false;
  const fs::path right = fs::weakly_canonical(fs::absolute(b), error);
  return !error && left == right;
}

}  // namespace ms
