// The store writer under a file system that can lose power: every write not yet synced is
// dropped, at each step of a save; what is left is the old store or the new one, whole.

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <optional>
#include <string>

#include "platform/atomic_file.h"

namespace ms {
namespace {

// Files in memory, each with what is on the disk (synced) and what the page cache holds; the
// folder's names likewise. A power loss throws the page cache away.
class PowerLossFiles : public FileSystemCalls {
 public:
  struct Content {
    std::string cached;
    std::string durable;
  };

  explicit PowerLossFiles(int stepsBeforeTheLoss) : stepsLeft_(stepsBeforeTheLoss) {}

  /// A file on disk, synced and named durably.
  void place(const std::string& name, const std::string& text) {
    const int id = nextId_++;
    contents_[id] = {text, text};
    names_[name] = id;
    durableNames_[name] = id;
  }

  /// What the disk shows after the power comes back.
  std::optional<std::string> afterTheLoss(const std::string& name) const {
    const auto found = durableNames_.find(name);
    if (found == durableNames_.end()) return std::nullopt;
    return contents_.at(found->second).durable;
  }

  int steps() const { return steps_; }

  int openForWriting(const std::string& path) override {
    if (!step()) return -1;
    auto found = names_.find(path);
    if (found == names_.end()) found = names_.emplace(path, nextId_++).first;
    contents_[found->second].cached.clear();
    open_[nextFd_] = found->second;
    return nextFd_++;
  }
  bool write(int fd, std::string_view data) override {
    if (!step()) return false;
    // A write may land in two pieces.
    contents_[open_.at(fd)].cached.append(data.substr(0, data.size() / 2));
    contents_[open_.at(fd)].cached.append(data.substr(data.size() / 2));
    return true;
  }
  bool sync(int fd) override {
    if (!step()) return false;
    Content& c = contents_[open_.at(fd)];
    c.durable = c.cached;
    return true;
  }
  bool close(int fd) override {
    open_.erase(fd);
    return step();
  }
  bool rename(const std::string& from, const std::string& to) override {
    if (!step()) return false;
    names_[to] = names_.at(from);
    names_.erase(from);
    return true;
  }
  void remove(const std::string& path) override {
    if (step()) names_.erase(path);
  }
  bool syncFolder(const std::string&) override {
    if (!step()) return false;
    durableNames_ = names_;
    return true;
  }

 private:
  // One system call; false, the power gone, once the steps are used up.
  bool step() {
    ++steps_;
    if (stepsLeft_-- > 0) return true;
    errno = EIO;
    return false;
  }

  int stepsLeft_;
  int steps_ = 0;
  int nextId_ = 1;
  int nextFd_ = 3;
  std::map<int, Content> contents_;
  std::map<std::string, int> names_;
  std::map<std::string, int> durableNames_;
  std::map<int, int> open_;
};

TEST(StoreWrites, APowerLossAtEveryStepLeavesTheOldOrTheNewStore) {
  const std::string oldStore = "{\"format\": 1, \"int\": {\"Keys\": 500}}\n";
  const std::string newStore = "{\"format\": 1, \"int\": {\"Keys\": 512}}\n";
  // A whole save, counted once; then a loss after each of its steps.
  PowerLossFiles whole(1000);
  whole.place("prefs.json", oldStore);
  ASSERT_TRUE(writeFileAtomically("prefs.json", newStore, nullptr, whole));
  ASSERT_EQ(whole.afterTheLoss("prefs.json"), newStore);
  bool sawOld = false;
  for (int k = 0; k < whole.steps(); ++k) {
    PowerLossFiles files(k);
    files.place("prefs.json", oldStore);
    std::string why;
    const bool saved = writeFileAtomically("prefs.json", newStore, &why, files);
    const std::optional<std::string> left = files.afterTheLoss("prefs.json");
    ASSERT_TRUE(left.has_value()) << "the store is gone after step " << k;
    EXPECT_TRUE(*left == oldStore || *left == newStore) << "after step " << k << ": " << *left;
    if (saved) {
      EXPECT_EQ(*left, newStore) << "a save told as done is on the disk";
    } else {
      EXPECT_NE(why.find("(Input/output error)"), std::string::npos) << why;
    }
    sawOld = sawOld || *left == oldStore;
  }
  EXPECT_TRUE(sawOld);
}

TEST(StoreWrites, AFirstSaveCutShortLeavesNoStoreOrAWholeOne) {
  const std::string store = "{\"format\": 1}\n";
  for (int k = 0; k < 8; ++k) {
    PowerLossFiles files(k);
    writeFileAtomically("prefs.json", store, nullptr, files);
    const std::optional<std::string> left = files.afterTheLoss("prefs.json");
    if (left) {
      EXPECT_EQ(*left, store) << "after step " << k;
    }
  }
}

struct StepFailure {
  const char* name;
  int stepsBefore;
  const char* why;
};

class FailedStep : public ::testing::TestWithParam<StepFailure> {};

TEST_P(FailedStep, NamesTheStepTheFileAndTheSystemsReason) {
  PowerLossFiles files(GetParam().stepsBefore);
  std::string why;
  EXPECT_FALSE(writeFileAtomically("dir/prefs.json", "{}", &why, files));
  EXPECT_EQ(why, GetParam().why);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, FailedStep,
    ::testing::Values(
        StepFailure{"open", 0, "cannot create dir/prefs.json.tmp (Input/output error)"},
        StepFailure{"write", 1, "cannot write dir/prefs.json.tmp (Input/output error)"},
        StepFailure{"sync", 2, "cannot sync dir/prefs.json.tmp (Input/output error)"},
        StepFailure{"close", 3, "cannot close dir/prefs.json.tmp (Input/output error)"},
        StepFailure{"rename", 4,
                    "cannot rename dir/prefs.json.tmp to dir/prefs.json (Input/output error)"},
        StepFailure{"folder", 5, "cannot sync the folder of dir/prefs.json (Input/output error)"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ms
