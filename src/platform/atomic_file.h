#pragma once
// Small file helpers shared by the stores of the platform layer (preferences, game services):
// a crash-safe whole-file write, a bounded whole-file read, and keeping a damaged file aside.

#include <cstddef>
#include <string>
#include <string_view>

namespace ms {

/// Replaces the file at path with data so that a crash or power loss at any moment leaves
/// either the old file or the complete new one: writes path + ".tmp", fsyncs it, renames it over
/// path and fsyncs the folder (on Windows: flushes it and moves it over path with MoveFileEx,
/// replacing and writing through). The folder must exist. Returns false on any failure: before the
/// rename the old file is untouched; only a failed sync of the folder comes after it, when the
/// new file is in place but may not yet be durable. A leftover ".tmp" is replaced by the next
/// write.
bool writeFileAtomically(const std::string& path, std::string_view data);

/// A store's save: writeFileAtomically after making the file's folder (and its parents) when
/// missing. Returns false when the folder cannot be made or the write fails.
bool saveFileAtomically(const std::string& path, std::string_view data);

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
