/*
 * Does the same file calls through C runtime descriptors and Win32, widening UTF-8 paths first.
 * Errors arrive by two routes: the descriptor calls set errno themselves, while the two moves pass
 * through failedWin32 to get one. Files opened by path use binary mode, so newlines and byte
 * counts stay exactly as stored.
 */
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <climits>

#include "platform/os_files.h"

namespace ms::os {
namespace {

// A UTF-8 path as Windows' wide characters.
std::wstring widen(const std::string& path) {
  if (path.empty()) return {};
  const int n =
      MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), nullptr, 0);
  // The first call only counts: "é" is two bytes in UTF-8 but one wide character, so path.size()
  // would be too long. The explicit length leaves the terminator out of n.
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), out.data(), n);
  return out;
}

// errno for the last Win32 error, so the caller names a reason as on Linux.
bool failedWin32() {
  switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      errno = ENOENT;
      break;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      errno = EACCES;
      break;
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
      errno = EEXIST;
      break;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      errno = ENOSPC;
      break;
    default:
      errno = EIO;
  }
  return false;
}

}  // namespace

int openForWriting(const std::string& path) {
  return _wopen(widen(path).c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY | _O_NOINHERIT,
                _S_IREAD | _S_IWRITE);
}

int createNewFile(const std::string& path) {
  return _wopen(widen(path).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                _S_IREAD | _S_IWRITE);
}

int openForReading(const std::string& path) {
  return _wopen(widen(path).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}

bool isRegularFile(int fd) {
  struct _stat64 info {};
  return _fstat64(fd, &info) == 0 && (info.st_mode & _S_IFMT) == _S_IFREG;
}

long long readSome(int fd, char* buffer, std::size_t size) {
  // _read returns an int, so larger requests are cut to INT_MAX; callers must accept a short
  // count.
  return _read(fd, buffer, static_cast<unsigned>(size > INT_MAX ? INT_MAX : size));
}

bool writeAll(int fd, std::string_view data) {
  while (!data.empty()) {
    // A 3 GiB buffer goes out as at most 2147483647 bytes first, then the remaining 1073741825.
    const unsigned chunk = static_cast<unsigned>(data.size() > INT_MAX ? INT_MAX : data.size());
    const int written = _write(fd, data.data(), chunk);
    if (written < 0) return false;
    data.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// _commit is the C runtime's FlushFileBuffers.
bool syncFile(int fd) {
  return _commit(fd) == 0;
}

bool closeFile(int fd) {
  return _close(fd) == 0;
}

bool replaceFile(const std::string& from, const std::string& to) {
  // Without MOVEFILE_COPY_ALLOWED a move to another volume fails instead of turning into a copy,
  // which would not be one step.
  return MoveFileExW(widen(from).c_str(), widen(to).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0 ||
         failedWin32();
}

bool moveFile(const std::string& from, const std::string& to) {
  // With no replace flag an existing target makes the move fail, and the caller sees EEXIST.
  return MoveFileExW(widen(from).c_str(), widen(to).c_str(), MOVEFILE_WRITE_THROUGH) != 0 ||
         failedWin32();
}

void removeFile(const std::string& path) {
  DeleteFileW(widen(path).c_str());
}

bool syncFolder(const std::string&) {
  return true;
}

bool markedReadOnly(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(widen(path).c_str());
  // INVALID_FILE_ATTRIBUTES has every bit set, so without the first test a missing file would look
  // read-only.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

bool canWrite(const std::string& path) {
  // Mode 2 asks for write permission; the runtime judges it by the read-only attribute, not by
  // access control lists.
  return _waccess(widen(path).c_str(), 2) == 0;
}

long long processId() {
  return static_cast<long long>(GetCurrentProcessId());
}

int silenceStderr() {
  const int saved = _dup(2);
  const int null = _open("NUL", _O_WRONLY);
  if (saved >= 0 && null >= 0) _dup2(null, 2);
  if (null >= 0) _close(null);
  return saved;
}

void restoreStderr(int saved) {
  if (saved < 0) return;
  _dup2(saved, 2);
  _close(saved);
}

std::string fontconfigFile(const char*) {
  return {};
}

}  // namespace ms::os
