#pragma once
// The operating system's file calls the stores are made of, one step each: POSIX on Linux
// (os_files_posix.cpp), the C runtime's descriptors and Win32's MoveFileEx on Windows
// (os_files_windows.cpp). Paths are UTF-8. Each call that fails returns false (open: -1) with
// errno set, so the caller can name the system's reason.

#include <cstddef>
#include <string>
#include <string_view>

namespace ms::os {

/// Opens path for writing, created when missing and emptied: a descriptor, or -1.
int openForWriting(const std::string& path);
/// Creates path, which must not exist yet, for writing: a descriptor, or -1 (errno EEXIST when
/// it exists).
int createNewFile(const std::string& path);
/// Opens path for reading: a descriptor, or -1 (errno ENOENT or ENOTDIR when it does not exist).
int openForReading(const std::string& path);
/// Whether the open descriptor is a regular file.
bool isRegularFile(int fd);
/// Reads up to size bytes: the count (0 at the end), or -1.
long long readSome(int fd, char* buffer, std::size_t size);
/// Writes all of data.
bool writeAll(int fd, std::string_view data);
/// Flushes the file's data to the disk (fsync; FlushFileBuffers on Windows).
bool syncFile(int fd);
bool closeFile(int fd);
/// Moves from over to, replacing it in one step (rename; MoveFileEx with REPLACE_EXISTING and
/// WRITE_THROUGH on Windows).
bool replaceFile(const std::string& from, const std::string& to);
/// Moves from to the free name to (on Windows it fails when to exists; callers pick a free one).
bool moveFile(const std::string& from, const std::string& to);
void removeFile(const std::string& path);
/// Makes the names in folder (a rename) durable: fsync of the folder on Linux (a file system
/// that cannot sync a folder counts as done); on Windows the write-through move already is.
bool syncFolder(const std::string& folder);

/// Whether the file at path is marked read-only (no write permission bit; on Windows the
/// read-only attribute). False when it cannot be reached.
bool markedReadOnly(const std::string& path);
/// Whether this process may write the file at path (access W_OK).
bool canWrite(const std::string& path);
/// This process's id.
long long processId();

/// Points the process's stderr at the null device; returns the saved stderr for restoreStderr
/// (-1 when it could not be saved, and then stderr is left as it is).
int silenceStderr();
/// Puts back the stderr silenceStderr saved.
void restoreStderr(int saved);

/// The file fontconfig gives for a font pattern such as "DejaVu Sans:style=Book" (fc-match),
/// or "" when fontconfig is missing (always on Windows).
std::string fontconfigFile(const char* pattern);

}  // namespace ms::os
