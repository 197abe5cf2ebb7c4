/*
 * Wraps the POSIX calls one step at a time, leaving the order to the caller. Descriptors from the
 * open functions belong to the caller until closeFile. A replacement that must survive a power cut
 * needs writeAll, syncFile, replaceFile and then syncFolder, because the new name is stored in the
 * folder, not in the file.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/os_files.h"

namespace ms::os {

int openForWriting(const std::string& path) {
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}

int createNewFile(const std::string& path) {
  // O_EXCL makes the existence check and the creation one step, so two processes cannot both
  // create the file.
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
}

int openForReading(const std::string& path) {
  // O_NONBLOCK keeps the open from hanging on a FIFO that has no writer; isRegularFile can then
  // turn it down.
  return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
}

bool isRegularFile(int fd) {
  struct stat info {};
  return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

long long readSome(int fd, char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t got = ::read(fd, buffer, size);
    // A signal can interrupt the read before any byte arrives, which is no failure, so it is tried
    // again.
    if (got >= 0 || errno != EINTR) return got;
  }
}

bool writeAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t written = ::write(fd, data.data(), data.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // A write may take only part: 4 of 10 bytes written leaves 6 for the next pass.
    data.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

bool syncFile(int fd) {
  return ::fsync(fd) == 0;
}

bool closeFile(int fd) {
  return ::close(fd) == 0;
}

bool replaceFile(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0;
}

bool moveFile(const std::string& from, const std::string& to) {
  return replaceFile(from, to);
}

void removeFile(const std::string& path) {
  ::unlink(path.c_str());
}

bool markedReadOnly(const std::string& path) {
  struct stat info {};
  // One write bit is enough to count as writable: mode 0444 gives true, 0644 false.
  return ::stat(path.c_str(), &info) == 0 && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

bool canWrite(const std::string& path) {
  return ::access(path.c_str(), W_OK) == 0;
}

long long processId() {
  return ::getpid();
}

int silenceStderr() {
  const int saved = ::dup(STDERR_FILENO);
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (saved >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
  if (null >= 0) ::close(null);
  return saved;
}

void restoreStderr(int saved) {
  if (saved < 0) return;
  ::dup2(saved, STDERR_FILENO);
  ::close(saved);
}

std::string fontconfigFile(const char* pattern) {
  std::string out;
  // The pattern is one of the renderer's fixed font names: nothing from outside reaches the
  // shell.
  const std::string command = std::string("fc-match -f '%{file}' '") + pattern + "' 2>/dev/null";
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[512];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    ::pclose(pipe);
  }
  return out;
}

bool syncFolder(const std::string& folder) {
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return false;
  // EINVAL is how a file system says it cannot sync a folder.
  const bool synced = ::fsync(dir) == 0 || errno == EINVAL;
  ::close(dir);
  return synced;
}

}  // namespace ms::os
