#include "engine/prefs.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace ms {
namespace {

namespace fs = std::filesystem;
using Values = std::map<std::string, PreferencesStore::Value, std::less<>>;

std::string readText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeText(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Each test gets a fresh folder, removed afterwards.
class PrefsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::path(::testing::TempDir()) / "prefs-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    path_ = (dir_ / "prefs.json").string();
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  fs::path dir_;
  std::string path_;
};

TEST(PreferencesStoreValues, AbsentOrOtherTypeReadsZero) {
  PreferencesStore store;
  EXPECT_EQ(store.getInt("Keys"), 0);
  EXPECT_EQ(store.getFloat("MusicVolume"), 0.0f);

  store.setInt("Keys", 5);
  store.setFloat("MusicVolume", 0.5f);
  EXPECT_EQ(store.getInt("Keys"), 5);
  EXPECT_EQ(store.getFloat("Keys"), 0.0f);
  EXPECT_EQ(store.getFloat("MusicVolume"), 0.5f);
  EXPECT_EQ(store.getInt("MusicVolume"), 0);

  // Writing the other type replaces the value and its type.
  store.setFloat("Keys", 2.5f);
  EXPECT_EQ(store.getInt("Keys"), 0);
  EXPECT_EQ(store.getFloat("Keys"), 2.5f);
  EXPECT_EQ(store.values().size(), 2u);
}

TEST(PreferencesStoreValues, DeleteRemovesOnlyThatKey) {
  PreferencesStore store;
  store.setInt("Keys", 5);
  store.setInt("Best", 7);
  store.deleteKey("Keys");
  store.deleteKey("NeverSet");
  EXPECT_EQ(store.getInt("Keys"), 0);
  EXPECT_EQ(store.getInt("Best"), 7);
  EXPECT_EQ(store.values().count("Keys"), 0u);
  EXPECT_EQ(store.values().size(), 1u);
}

TEST(PreferencesStoreValues, StoreWithoutPathKeepsValuesInMemory) {
  PreferencesStore store;
  store.setInt("Keys", 3);
  EXPECT_FALSE(store.savedOnce());
  EXPECT_TRUE(store.save());
  EXPECT_TRUE(store.savedOnce());
  EXPECT_EQ(store.getInt("Keys"), 3);
}

TEST_F(PrefsFileTest, SaveThenLoadGivesBackEveryValueExactly) {
  PreferencesStore store(path_);
  store.setInt("Keys", 450);
  store.setInt("Min", std::numeric_limits<int>::min());
  store.setInt("Max", std::numeric_limits<int>::max());
  store.setFloat("MusicVolume", 0.2f);
  store.setFloat("Third", 1.0f / 3.0f);
  store.setFloat("Largest", std::numeric_limits<float>::max());
  store.setFloat("Lowest", std::numeric_limits<float>::lowest());
  store.setFloat("Tiny", std::numeric_limits<float>::denorm_min());
  store.setFloat("Whole", 3.0f);  // must come back a float, not an int
  store.setFloat("NegativeZero", -0.0f);
  store.setInt("quote \" back\\slash\nnewline", 1);
  store.setInt("", 2);
  store.setFloat("Grüße ⚙", 4.5f);
  store.setInt("Deleted", 9);
  store.deleteKey("Deleted");
  ASSERT_TRUE(store.save());

  PreferencesStore loaded(path_);
  EXPECT_EQ(loaded.load(), "");
  EXPECT_EQ(loaded.values(), store.values());
  EXPECT_TRUE(std::signbit(loaded.getFloat("NegativeZero")));
  EXPECT_FALSE(loaded.savedOnce());
  // Floats are written in their shortest form, so the file stays readable by hand.
  const std::string text = readText(path_);
  EXPECT_NE(text.find("\"MusicVolume\": 0.2"), std::string::npos) << text;
  EXPECT_EQ(text.find("0.2000000"), std::string::npos) << text;
}

TEST_F(PrefsFileTest, LoadOfMissingFileGivesEmptyStoreAndNoLine) {
  PreferencesStore store(path_);
  store.setInt("Keys", 1);
  EXPECT_EQ(store.load(), "");
  EXPECT_TRUE(store.values().empty());
  EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(PrefsFileTest, SaveCreatesMissingFolders) {
  const std::string nested = (dir_ / "a" / "b" / "prefs.json").string();
  PreferencesStore store(nested);
  store.setInt("Keys", 12);
  ASSERT_TRUE(store.save());
  PreferencesStore loaded(nested);
  EXPECT_EQ(loaded.load(), "");
  EXPECT_EQ(loaded.getInt("Keys"), 12);
}

TEST_F(PrefsFileTest, SaveReplacesLeftoverTemporaryFile) {
  writeText(path_ + ".tmp", "half a file from an interrupted save {\"format\"");
  PreferencesStore store(path_);
  store.setInt("Keys", 4);
  ASSERT_TRUE(store.save());
  EXPECT_FALSE(fs::exists(path_ + ".tmp"));
  PreferencesStore loaded(path_);
  EXPECT_EQ(loaded.load(), "");
  EXPECT_EQ(loaded.getInt("Keys"), 4);
}

// Ways a save can fail even for root, and what must then still hold.
TEST_F(PrefsFileTest, FailedSaveReturnsFalseAndKeepsOldFile) {
  struct Case {
    const char* name;
    void (*arrange)(const fs::path& dir, const std::string& path);
    std::string path;  // relative to dir; empty means the fixture's file
  };
  const Case cases[] = {
      {"parent is a regular file",
       [](const fs::path& dir, const std::string&) { writeText(dir / "file", "not a folder"); },
       "file/prefs.json"},
      {"ancestor is a regular file",
       [](const fs::path& dir, const std::string&) { writeText(dir / "file", "not a folder"); },
       "file/deeper/prefs.json"},
      {"temporary name taken by a folder",
       [](const fs::path&, const std::string& path) { fs::create_directory(path + ".tmp"); }, ""},
      {"file name taken by a folder",
       [](const fs::path&, const std::string& path) {
         fs::remove(path);
         fs::create_directory(path);
       },
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_);
    fs::create_directory(dir_);
    {
      PreferencesStore old(path_);
      old.setInt("Keys", 1);
      ASSERT_TRUE(old.save());
    }
    const std::string path = c.path.empty() ? path_ : (dir_ / c.path).string();
    c.arrange(dir_, path);
    const std::string before = fs::is_regular_file(path_) ? readText(path_) : "";

    PreferencesStore store(path);
    store.setInt("Keys", 2);
    EXPECT_FALSE(store.save());
    EXPECT_EQ(store.getInt("Keys"), 2);
    EXPECT_FALSE(fs::is_regular_file(path + ".tmp"));
    if (!before.empty()) {
      EXPECT_EQ(readText(path_), before);
    }
    if (fs::is_regular_file(dir_ / "file")) {
      EXPECT_EQ(readText(dir_ / "file"), "not a folder");
    }
  }
}

// Files load() must refuse, keep aside and replace by an empty store.
const std::pair<const char*, std::string> kDamagedFiles[] = {
    {"empty", ""},
    {"truncated", R"({"format": 1, "int": {"Keys": 5}, "float": {"Music)"},
    {"garbage", "\x7f\x45LF\x01\x02 not json at all"},
    {"nul bytes", std::string("{\"format\": 1\0}", 14)},
    {"not an object", "[1, 2, 3]"},
    {"int stored as text", R"({"format": 1, "int": {"Keys": "5"}})"},
    {"fraction in int", R"({"format": 1, "int": {"Keys": 5.5}})"},
    {"int above 32 bits", R"({"format": 1, "int": {"Keys": 2147483648}})"},
    {"int below 32 bits", R"({"format": 1, "int": {"Keys": -2147483649}})"},
    {"float beyond float range", R"({"format": 1, "float": {"Volume": 1e39}})"},
    {"float beyond double range", R"({"format": 1, "float": {"Volume": 1e400}})"},
    {"NaN literal", R"({"format": 1, "float": {"Volume": NaN}})"},
    {"float as bool", R"({"format": 1, "float": {"Volume": true}})"},
    {"section not an object", R"({"format": 1, "int": [5]})"},
    {"value nested", R"({"format": 1, "int": {"Keys": {"a": 1}}})"},
    {"unknown top-level key", R"({"format": 1, "int": {}, "strings": {}})"},
    {"missing format", R"({"int": {"Keys": 5}})"},
    {"future format", R"({"format": 2, "int": {"Keys": 5}})"},
    {"format as text", R"({"format": "1"})"},
    {"same key as int and float", R"({"format": 1, "int": {"A": 1}, "float": {"A": 1.5}})"},
    {"key twice in a section", R"({"format": 1, "int": {"A": 1, "A": 2}})"},
    {"section twice", R"({"format": 1, "int": {"A": 1}, "int": {"B": 2}})"},
    {"trailing text", R"({"format": 1} {"format": 1})"},
    {"deep nesting", std::string(100000, '[')},
};

TEST(PreferencesStoreParse, RejectsMalformedTextAndLeavesOutputAlone) {
  for (const auto& [name, text] : kDamagedFiles) {
    SCOPED_TRACE(name);
    Values out{{"Kept", 1}};
    EXPECT_FALSE(PreferencesStore::parse(text, out));
    EXPECT_EQ(out, (Values{{"Kept", 1}}));
  }
}

TEST(PreferencesStoreParse, AcceptsWellFormedText) {
  const std::pair<std::string, Values> cases[] = {
      {R"({"format": 1})", {}},
      {R"({"float": {"B": 0.5}, "int": {"A": -3}, "format": 1})", {{"A", -3}, {"B", 0.5f}}},
      {R"({"format": 1, "int": {"Min": -2147483648, "Max": 2147483647}})",
       {{"Min", std::numeric_limits<int>::min()}, {"Max", std::numeric_limits<int>::max()}}},
      // A whole number is a float in the float section, as a hand edit would write it.
      {R"({"format": 1, "float": {"Volume": 1}})", {{"Volume", 1.0f}}},
      {" \n{\"format\": 1, \"int\": {}, \"float\": {}}\n", {}},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    Values out{{"Stale", 1}};
    EXPECT_TRUE(PreferencesStore::parse(text, out));
    EXPECT_EQ(out, expected);
  }
}

TEST_F(PrefsFileTest, DamagedFileIsKeptAsideAndStoreStartsEmpty) {
  for (const auto& [name, text] : kDamagedFiles) {
    SCOPED_TRACE(name);
    fs::remove_all(dir_);
    fs::create_directory(dir_);
    writeText(path_, text);

    PreferencesStore store(path_);
    store.setInt("Stale", 1);
    const std::string line = store.load();
    const std::string aside = path_ + ".damaged-1";
    EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    EXPECT_NE(line.find(path_ + " could not be read"), std::string::npos) << line;
    EXPECT_NE(line.find("kept as " + aside), std::string::npos) << line;
    EXPECT_TRUE(store.values().empty());
    EXPECT_FALSE(fs::exists(path_));
    EXPECT_EQ(readText(aside), text);

    // The next save writes a fresh file and leaves the damaged copy alone.
    store.setInt("Keys", 3);
    ASSERT_TRUE(store.save());
    EXPECT_EQ(readText(aside), text);
    PreferencesStore reloaded(path_);
    EXPECT_EQ(reloaded.load(), "");
    EXPECT_EQ(reloaded.getInt("Keys"), 3);
  }
}

TEST_F(PrefsFileTest, DamagedCopiesNeverOverwriteEarlierOnes) {
  writeText(path_ + ".damaged-1", "first");
  writeText(path_ + ".damaged-2", "second");
  writeText(path_ + ".damaged-4", "fourth");
  writeText(path_, "third {");
  PreferencesStore store(path_);
  const std::string line = store.load();
  EXPECT_NE(line.find("kept as " + path_ + ".damaged-3 "), std::string::npos) << line;
  EXPECT_EQ(readText(path_ + ".damaged-1"), "first");
  EXPECT_EQ(readText(path_ + ".damaged-2"), "second");
  EXPECT_EQ(readText(path_ + ".damaged-3"), "third {");
  EXPECT_EQ(readText(path_ + ".damaged-4"), "fourth");

  writeText(path_, "fifth {");
  EXPECT_NE(store.load().find("kept as " + path_ + ".damaged-5 "), std::string::npos);
  EXPECT_EQ(readText(path_ + ".damaged-5"), "fifth {");
}

TEST_F(PrefsFileTest, FolderInPlaceOfFileIsLeftWhereItIs) {
  // Only a file of ours is ever set aside: a folder is named and left untouched.
  fs::create_directory(path_);
  writeText(fs::path(path_) / "inside", "x");
  PreferencesStore store(path_);
  const std::string line = store.load();
  EXPECT_NE(line.find("not a regular file"), std::string::npos) << line;
  EXPECT_EQ(readText(fs::path(path_) / "inside"), "x");
  EXPECT_FALSE(fs::exists(path_ + ".damaged-1"));
  store.setInt("Keys", 1);
  EXPECT_FALSE(store.save());
  EXPECT_TRUE(fs::is_directory(path_));
}

// The child process: loads the store, then saves ever larger values as fast as it can and
// reports each finished save through the pipe. Filler keys make the file grow and shrink, so a
// torn write would show as a wrong size or a truncated file.
[[noreturn]] void saveUntilKilled(const std::string& path, int reportFd) {
  PreferencesStore store(path);
  if (!store.load().empty()) ::_exit(2);
  for (int counter = store.getInt("Counter") + 1;; ++counter) {
    store.setInt("Counter", counter);
    for (int k = 0; k < 40; ++k) {
      const std::string key = "Filler" + std::to_string(k);
      if (k < counter % 40) {
        store.setFloat(key, static_cast<float>(counter) * 0.5f);
      } else {
        store.deleteKey(key);
      }
    }
    if (!store.save()) ::_exit(3);
    if (::write(reportFd, &counter, sizeof counter) != sizeof counter) ::_exit(4);
  }
}

// Kills and reaps the child however the test leaves, so no saver outlives a failed assertion.
class ChildProcess {
 public:
  explicit ChildProcess(pid_t pid) : pid_(pid) {}
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess() {
    if (pid_ > 0) killAndWait();
  }
  /// Sends SIGKILL and returns the wait status.
  int killAndWait() {
    int status = 0;
    ::kill(pid_, SIGKILL);
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    return status;
  }

 private:
  pid_t pid_ = -1;
};

// Reads the pipe to its end; the last counter the child reported, or fallback if none.
int lastReported(int readFd, int fallback) {
  int last = fallback;
  std::string bytes;
  char buffer[4096];
  for (ssize_t got = 0; (got = ::read(readFd, buffer, sizeof buffer)) != 0;) {
    if (got < 0) {
      if (errno == EINTR) continue;
      ADD_FAILURE() << "reading the pipe failed";
      break;
    }
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  if (bytes.size() >= sizeof last) {
    std::memcpy(&last, bytes.data() + (bytes.size() / sizeof last - 1) * sizeof last, sizeof last);
  }
  return last;
}

TEST_F(PrefsFileTest, SaveKilledAtRandomMomentsNeverLosesTheLastFinishedSave) {
  constexpr int kKills = 200;
  std::mt19937 random(20240611);
  std::uniform_int_distribution<int> delayMicroseconds(0, 3000);
  int known = 0;  // the newest value the file is known to hold
  for (int round = 0; round < kKills; ++round) {
    SCOPED_TRACE("kill " + std::to_string(round));
    int fds[2] = {-1, -1};
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(fds[0]);
      saveUntilKilled(path_, fds[1]);
    }
    ChildProcess child(pid);
    ::close(fds[1]);
    // Every other round waits for a first finished save, so kills land both while the child
    // starts and in the middle of its save loop.
    int first = 0;
    if (round % 2 == 1) {
      ASSERT_EQ(::read(fds[0], &first, sizeof first), ssize_t{sizeof first});
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds(random)));
    const int status = child.killAndWait();
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself with " << status;
    const int reported = lastReported(fds[0], std::max(known, first));
    ::close(fds[0]);

    PreferencesStore check(path_);
    ASSERT_EQ(check.load(), "");
    const int counter = check.getInt("Counter");
    // The save in flight may have reached the disk before its report did; nothing older may.
    ASSERT_GE(counter, reported);
    ASSERT_LE(counter, reported + 1);
    // Before the first finished save there is no file at all.
    const std::size_t keys = counter == 0 ? 0 : 1 + static_cast<std::size_t>(counter % 40);
    ASSERT_EQ(check.values().size(), keys);
    for (int k = 0; k < counter % 40; ++k) {
      ASSERT_EQ(check.getFloat("Filler" + std::to_string(k)), static_cast<float>(counter) * 0.5f);
    }
    known = counter;
  }
  EXPECT_FALSE(fs::exists(path_ + ".damaged-1"));
  // Half the rounds waited for a finished save, so the loop really saved.
  EXPECT_GE(known, kKills / 2);
}

}  // namespace
}  // namespace ms
