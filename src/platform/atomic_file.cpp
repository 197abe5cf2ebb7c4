#include "platform/atomic_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/os_files.h"

namespace ms {
namespace {

// The folder that holds path ("." for a bare file name).
std::string folderOf(const std::string& path) {
  const std::string folder = std::filesystem::path(path).parent_path().string();
  return folder.empty() ? std::string(".") : folder;
}

// Closes a descriptor when it goes out of scope.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) os::closeFile(fd_);
  }
  int get() const { return fd_; }
  /// Closes now and reports whether the close succeeded (a failed close can lose data).
  bool close() {
    const int fd = fd_;
    fd_ = -1;
    return os::closeFile(fd);
  }

 private:
  int fd_ = -1;
};

}  // namespace

bool writeFileAtomically(const std::string& path, std::string_view data) {
  if (path.empty()) return false;
  const std::string temporary = path + ".tmp";
  FileDescriptor file(os::openForWriting(temporary));
  if (file.get() < 0) return false;
  const bool written = os::writeAll(file.get(), data) && os::syncFile(file.get());
  if (!file.close() || !written) {
    os::removeFile(temporary);
    return false;
  }
  if (!os::replaceFile(temporary, path)) {
    os::removeFile(temporary);
    return false;
  }
  return os::syncFolder(folderOf(path));
}

FileRead readWholeFile(const std::string& path, std::size_t maxBytes) {
  FileRead result;
  FileDescriptor file(os::openForReading(path));
  if (file.get() < 0) {
    if (errno == ENOENT || errno == ENOTDIR) {
      result.status = FileRead::Status::missing;
    } else {
      result.reason = std::strerror(errno);
    }
    return result;
  }
  if (!os::isRegularFile(file.get())) {
    result.reason = "not a regular file";
    return result;
  }
  char buffer[16384] = {};
  for (;;) {
    const long long got = os::readSome(file.get(), buffer, sizeof buffer);
    if (got < 0) {
      result.reason = std::strerror(errno);
      result.text.clear();
      return result;
    }
    if (got == 0) break;
    if (result.text.size() + static_cast<std::size_t>(got) > maxBytes) {
      result.reason = "larger than " + std::to_string(maxBytes) + " bytes";
      result.text.clear();
      return result;
    }
    result.text.append(buffer, static_cast<std::size_t>(got));
  }
  result.status = FileRead::Status::ok;
  return result;
}

std::string keepAside(const std::string& path) {
  // The search is bounded so that a folder full of copies cannot stall the game.
  constexpr int kMaxCopies = 10000;
  // Only a regular file is ever moved: never a folder, a device or a link.
  std::error_code notRegular;
  if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(path, notRegular))) {
    return {};
  }
  for (int n = 1; n <= kMaxCopies; ++n) {
    const std::string aside = path + ".damaged-" + std::to_string(n);
    std::error_code error;
    const auto status = std::filesystem::symlink_status(aside, error);
    if (status.type() != std::filesystem::file_type::not_found) continue;
    if (!os::moveFile(path, aside)) return {};
    os::syncFolder(folderOf(path));
    return aside;
  }
  return {};
}

bool saveFileAtomically(const std::string& path, std::string_view data) {
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (!folder.empty()) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return false;
  }
  return writeFileAtomically(path, data);
}

}  // namespace ms
