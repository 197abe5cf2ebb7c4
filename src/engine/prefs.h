#pragma once
// The preferences store: integers and floats under string keys, kept in memory at once and
// written to one file by save(). The write is crash-safe: a save interrupted at any point
// leaves either the old or the new file, never a broken one.

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace ms {

class PreferencesStore {
 public:
  using Value = std::variant<int, float>;

  /// A store backed by the file at path (nothing is read until load()). An empty path gives a
  /// store that lives in memory only and whose save() does nothing but succeed.
  explicit PreferencesStore(std::string path = {});

  /// Reads the file. A missing file gives an empty store and returns an empty string. A file
  /// that cannot be read or parsed is renamed aside (path + ".damaged-N"), the store starts
  /// empty, and the returned string is one log line saying so. Should that rename fail too,
  /// the line says so and save() refuses to write over the damaged file.
  std::string load();

  /// The integer under key; 0 when absent or stored as a float.
  int getInt(std::string_view key) const;
  /// The float under key; 0.0 when absent or stored as an integer.
  float getFloat(std::string_view key) const;
  void setInt(std::string_view key, int value);
  void setFloat(std::string_view key, float value);
  void deleteKey(std::string_view key);
  /// Replaces every value at once (a replay restores the store it was recorded with).
  void replaceAll(std::map<std::string, Value, std::less<>> values) { values_ = std::move(values); }

  /// Writes the file crash-safely (temporary file, fsync, rename, fsync of the folder; the
  /// folder is created when missing). Returns false when it cannot be written (the old file is
  /// then kept); the values stay in memory either way and the next save tries again. A failed
  /// save calls onSaveFailed, when set, with one line naming the file and the cause.
  bool save();
  /// Told of every failed save, when it happens.
  std::function<void(const std::string& line)> onSaveFailed;
  /// Why the last save failed ("preferences: FILE was not saved: CAUSE"), or "" after one that
  /// succeeded.
  const std::string& lastSaveError() const { return lastSaveError_; }

  /// Every value, by key (for the dump).
  const std::map<std::string, Value, std::less<>>& values() const { return values_; }
  /// True once save() has been called at least once.
  bool savedOnce() const { return savedOnce_; }
  const std::string& path() const { return path_; }

  /// Parses the file format into out (replacing its content); false on any error, out then
  /// unchanged. Never throws (used by load() and by the fuzz target).
  static bool parse(std::string_view text, std::map<std::string, Value, std::less<>>& out);
  /// The file format of the current values.
  std::string serialize() const;

 private:
  std::string path_;
  std::map<std::string, Value, std::less<>> values_;
  std::string lastSaveError_;
  bool savedOnce_ = false;
  bool protectDamagedFile_ = false;  // a damaged file could not be moved aside
};

}  // namespace ms
