#pragma once
// Small file helpers shared by the stores of the platform layer (preferences, game services):
// a crash-safe whole-file write, a bounded whole-file read, and keeping a damaged file aside.

#include <cstddef>
#include <string>
#include <string_view>

namespace ms {

/// The system calls a store's write makes, one step each, so that a test can stand in for the
/// file system (and, say, lose every write not yet synced). Each returns false (open: -1) with
/// errno set on failure.
class FileSystemCalls {
 public:
  virtual ~FileSystemCalls() = default;
  /// Opens path for writing, created when missing and emptied; a descriptor or -1.
  virtual int openForWriting(const std::string& path) = 0;
  virtual bool write(int fd, std::string_view data) = 0;
  virtual bool sync(int fd) = 0;
  virtual bool close(int fd) = 0;
  virtual bool rename(const std::string& from, const std::string& to) = 0;
  virtual void remove(const std::string& path) = 0;
  /// Makes the names in folder (a rename) durable.
  virtual bool syncFolder(const std::string& folder) = 0;
};

/// The real file system.
FileSystemCalls& systemFileCalls();

/// Replaces the file at path with data so that a crash or power loss at any moment leaves
/// either the old file or the complete new one: writes path + ".tmp", fsyncs it, renames it over
/// path and fsyncs the folder (on Windows: flushes it and moves it over path with MoveFileEx,
/// replacing and writing through). The folder must exist. Returns false on any failure, with why
/// (when given) set to the step and the system's reason, e.g. "cannot write prefs.json.tmp (No
/// space left on device)": before the rename the old file is untouched; only a failed sync of
/// the folder comes after it, when the new file is in place but may not yet be durable. A
/// leftover ".tmp" is replaced by the next write.
bool writeFileAtomically(const std::string& path, std::string_view data, std::string* why = nullptr,
                         FileSystemCalls& calls = systemFileCalls());

/// A store's save: writeFileAtomically after making the file's folder (and its parents) when
/// missing. Returns false when the folder cannot be made or the write fails.
bool saveFileAtomically(const std::string& path, std::string_view data, std::string* why = nullptr);

/// The outcome of readWholeFile.
struct FileRead {
  enum class Status { ok, missing, failed };
  Status status = Status::failed;
  std::string text;    ///< the content when ok
  std::string reason;  ///< why it failed, e.g. "not a regular file", when failed
};

/// Reads the whole file at path. A file that does not exist (nor its folder) is `missing`; one that
/// cannot be opened or read, is not a regular file or is longer than maxBytes is `failed`.
FileRead readWholeFile(const std::string& path, std::size_t maxBytes);

/// Renames path to path + ".damaged-N", N the smallest number from 1 whose name is free, so no
/// earlier damaged copy is ever overwritten. Returns the new name, or an empty string when the
/// path is not a regular file (a folder, a device, a link) or the rename failed.
std::string keepAside(const std::string& path);

}  // namespace ms
