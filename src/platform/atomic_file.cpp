#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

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
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  /// Closes now and reports whether the close succeeded (a failed close can lose data).
  bool close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_ = -1;
};

bool writeAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t written = ::write(fd, data.data(), data.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// Makes a rename inside the folder durable. Some file systems cannot sync a folder (EINVAL);
// there the rename is as durable as the file system allows.
bool syncFolder(const std::string& folder) {
  FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() < 0) return false;
  return ::fsync(dir.get()) == 0 || errno == EINVAL;
}

}  // namespace

bool writeFileAtomically(const std::string& path, std::string_view data) {
  if (path.empty()) return false;
  const std::string temporary = path + ".tmp";
  FileDescriptor file(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (file.get() < 0) return false;
  const bool written = writeAll(file.get(), data) && ::fsync(file.get()) == 0;
  if (!file.close() || !written) {
    ::unlink(temporary.c_str());
    return false;
  }
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
#ifdef __EMSCRIPTEN__
  // In a page the files live in memory: the page copies them to the browser's storage.
  EM_ASM({
    if (Module["persistFiles"]) Module["persistFiles"]();
  });
#endif
  return syncFolder(folderOf(path));
}

FileRead readWholeFile(const std::string& path, std::size_t maxBytes) {
  FileRead result;
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) {
    if (errno == ENOENT || errno == ENOTDIR) {
      result.status = FileRead::Status::missing;
    } else {
      result.reason = std::strerror(errno);
    }
    return result;
  }
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) {
    result.reason = std::strerror(errno);
    return result;
  }
  if (!S_ISREG(info.st_mode)) {
    result.reason = "not a regular file";
    return result;
  }
  char buffer[16384] = {};
  for (;;) {
    const ssize_t got = ::read(file.get(), buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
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
    if (::rename(path.c_str(), aside.c_str()) != 0) return {};
    syncFolder(folderOf(path));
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
