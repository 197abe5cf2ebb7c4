#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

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

class SystemFileCalls : public FileSystemCalls {
 public:
  int openForWriting(const std::string& path) override {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  }
  bool write(int fd, std::string_view data) override { return writeAll(fd, data); }
  bool sync(int fd) override { return ::fsync(fd) == 0; }
  bool close(int fd) override { return ::close(fd) == 0; }
  bool rename(const std::string& from, const std::string& to) override {
    return ::rename(from.c_str(), to.c_str()) == 0;
  }
  void remove(const std::string& path) override { ::unlink(path.c_str()); }
  bool syncFolder(const std::string& folder) override { return ms::syncFolder(folder); }
};

// "STEP NAME (the system's reason)", kept when asked for.
bool failed(std::string* why, const std::string& step, const std::string& name) {
  const std::string reason = std::strerror(errno);
  if (why) *why = step + " " + name + " (" + reason + ")";
  return false;
}

}  // namespace

FileSystemCalls& systemFileCalls() {
  static SystemFileCalls calls;
  return calls;
}

bool writeFileAtomically(const std::string& path, std::string_view data, std::string* why,
                         FileSystemCalls& calls) {
  if (path.empty()) {
    errno = ENOENT;
    return failed(why, "cannot write", "an unnamed file");
  }
  const std::string temporary = path + ".tmp";
  const int fd = calls.openForWriting(temporary);
  if (fd < 0) return failed(why, "cannot create", temporary);
  const bool written = calls.write(fd, data);
  const bool synced = written && calls.sync(fd);
  const int writeError = errno;
  const bool closed = calls.close(fd);
  if (!written || !synced || !closed) {
    if (!written || !synced) errno = writeError;
    failed(why,
           written && synced ? "cannot close"
           : written         ? "cannot sync"
                             : "cannot write",
           temporary);
    calls.remove(temporary);
    return false;
  }
  if (!calls.rename(temporary, path)) {
    failed(why, "cannot rename " + temporary + " to", path);
    calls.remove(temporary);
    return false;
  }
  if (!calls.syncFolder(folderOf(path))) return failed(why, "cannot sync the folder of", path);
  return true;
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

bool saveFileAtomically(const std::string& path, std::string_view data, std::string* why) {
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (!folder.empty()) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
      if (why) *why = "cannot make the folder " + folder.string() + " (" + error.message() + ")";
      return false;
    }
  }
  return writeFileAtomically(path, data, why);
}

}  // namespace ms
