/*
 * Replaces, reads and sets aside whole files for the platform's stores. A save makes the folder,
 * writes a temporary file beside the target, syncs and closes it, renames it over the target and
 * syncs the folder; that order is what keeps a half-written file from taking the target's name.
 * The write steps go through a FileSystemCalls object, while reading and setting aside call the os
 * functions directly. Reasons for failure travel in errno, so a message has to be built before a
 * later call changes it.
 */
#include "platform/atomic_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/os_files.h"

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
  // A copy would close the same descriptor twice, and by then the number may belong to another
  // file.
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

class SystemFileCalls : public FileSystemCalls {
 public:
  int openForWriting(const std::string& path) override { return os::openForWriting(path); }
  bool write(int fd, std::string_view data) override { return os::writeAll(fd, data); }
  bool sync(int fd) override { return os::syncFile(fd); }
  bool close(int fd) override { return os::closeFile(fd); }
  bool rename(const std::string& from, const std::string& to) override {
    return os::replaceFile(from, to);
  }
  void remove(const std::string& path) override { os::removeFile(path); }
  bool syncFolder(const std::string& folder) override { return os::syncFolder(folder); }
};

// "STEP NAME (the system's reason)", kept when asked for.
bool failed(std::string* why, const std::string& step, const std::string& name) {
  // Read before the message is joined, since the allocations may change errno. The result is
  // always false, so a caller can return it directly.
  const std::string reason = std::strerror(errno);
  if (why) *why = step + " " + name + " (" + reason + ")";
  return false;
}

}  // namespace

FileSystemCalls& systemFileCalls() {
  // Built on first use and shared by all callers; the class has no fields, so they share no state.
  static SystemFileCalls calls;
  return calls;
}

bool writeFileAtomically(const std::string& path, std::string_view data, std::string* why,
                         FileSystemCalls& calls) {
  if (path.empty()) {
    // No system call has failed yet, so errno is set by hand to give failed() a reason to print.
    errno = ENOENT;
    return failed(why, "cannot write", "an unnamed file");
  }
  // The temporary file lies in the target's own folder, so the rename does not have to cross file
  // systems.
  const std::string temporary = path + ".tmp";
  const int fd = calls.openForWriting(temporary);
  if (fd < 0) return failed(why, "cannot create", temporary);
  const bool written = calls.write(fd, data);
  // Skipped after a failed write, so errno still holds the write's reason.
  const bool synced = written && calls.sync(fd);
  // The close below may change errno. The saved value is put back only when the write or sync
  // failed; when the close alone failed, its own errno is the reason wanted.
  const int writeError = errno;
  // Runs after a failed write too, or the descriptor would leak.
  const bool closed = calls.close(fd);
  if (!written || !synced || !closed) {
    if (!written || !synced) errno = writeError;
    // Built before remove(), which may change errno.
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
#ifdef __EMSCRIPTEN__
  // In a page the files live in memory: the page copies them to the browser's storage.
  EM_ASM({
    if (Module["persistFiles"]) Module["persistFiles"]();
  });
#endif
  if (!calls.syncFolder(folderOf(path))) return failed(why, "cannot sync the folder of", path);
  return true;
}

FileRead readWholeFile(const std::string& path, std::size_t maxBytes) {
  FileRead result;
  FileDescriptor file(os::openForReading(path));
  if (file.get() < 0) {
    // ENOTDIR means that a part of the path is not a folder, so the file cannot exist either.
    // Other errors keep the default status, failed.
    if (errno == ENOENT || errno == ENOTDIR) {
      result.status = FileRead::Status::missing;
    } else {
      result.reason = std::strerror(errno);
    }
    return result;
  }
  // Asks about the open descriptor and not the path, so the file checked is the very one read
  // below.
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
    // Checked before appending, so text never grows past the limit. With maxBytes 20000, a file of
    // exactly 20000 bytes is accepted and one of 20001 fails.
    if (result.text.size() + static_cast<std::size_t>(got) > maxBytes) {
      result.reason = "larger than " + std::to_string(maxBytes) + " bytes";
      result.text.clear();
      return result;
    }
    result.text.append(buffer, static_cast<std::size_t>(got));
  }
  // The status is failed until this point, so the early returns for errors need to set only a
  // reason.
  result.status = FileRead::Status::ok;
  return result;
}

std::string keepAside(const std::string& path) {
  // The search is bounded so that a folder full of copies cannot stall the game.
  constexpr int kMaxCopies = 10000;
  // Only a regular file is ever moved: never a folder, a device or a link.
  std::error_code notRegular;
  // symlink_status does not follow links, so a link to a regular file is refused as well.
  if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(path, notRegular))) {
    return {};
  }
  for (int n = 1; n <= kMaxCopies; ++n) {
    const std::string aside = path + ".damaged-" + std::to_string(n);
    std::error_code error;
    const auto status = std::filesystem::symlink_status(aside, error);
    // Only a definite not_found counts as free: a dangling link or a name whose status cannot be
    // read is passed over. With copies 1 and 2 present, the new one is number 3.
    if (status.type() != std::filesystem::file_type::not_found) continue;
    if (!os::moveFile(path, aside)) return {};
    // The move is already done, so the new name is returned whether or not this sync succeeds.
    os::syncFolder(folderOf(path));
    return aside;
  }
  return {};
}

bool saveFileAtomically(const std::string& path, std::string_view data, std::string* why) {
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  // A bare file name has no parent, and there is no folder to make.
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
