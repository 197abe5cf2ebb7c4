#pragma once
// Checks of the paths a run reads, writes or moves, made before anything is touched: the game
// replaces, or sets aside when damaged, only regular files, never a folder, a device or a file
// it cannot read.

#include <string>

namespace ms {

enum class FileUse {
  Store,   ///< read at start, set aside when damaged, rewritten: missing or a readable,
           ///< writable file in a folder that takes new files (or that the save can make)
  Output,  ///< written at the end: a writable regular file or a new name in an existing
           ///< folder that takes new files
  Input,   ///< read only: a readable regular file
};

struct CheckedPath {
  std::string path;               ///< the path to use: a symbolic link resolved to its target
  std::string error;              ///< "PATH: why it cannot serve", empty when it can
  bool folderUnwritable = false;  ///< the error is that its folder takes no new files
};

/// Checks path for its use. A link to a file stands for that file, so a rewrite replaces the
/// file and leaves the link in place.
CheckedPath checkPath(const std::string& path, FileUse use);

/// True when the two paths name one file: the same file through a link or another spelling,
/// or, for names that do not exist yet, the same place.
bool sameFile(const std::string& a, const std::string& b);

}  // namespace ms
