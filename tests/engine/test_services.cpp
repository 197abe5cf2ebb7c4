/*
 * Checks a local services client that takes achievement progress and scores, and answers through
 * completions run by update(). Tests without a path look at the timing of completions and at the
 * lists kept in memory. Tests with a path follow the JSON file: a report writes it, and the next
 * client built on the same path reads it back, with loadNote() empty when nothing went wrong.
 * Reported lists cover one client's lifetime, while unlocked achievements and best scores carry
 * over between launches.
 */
#include "engine/services.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace ms {
namespace {

namespace fs = std::filesystem;
using Ids = std::vector<std::string>;
using Scores = std::vector<std::int64_t>;

// Reads in binary so that damaged files compare byte for byte. A file that cannot be opened reads
// as an empty string.
std::string readText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces any earlier contents. The temporary stream closes at the end of the statement, so the
// text is on file before the next line runs.
void writeText(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Records which completions ran, in order, with their results.
struct CallLog {
  std::vector<std::pair<std::string, bool>> calls;
  // The completion keeps a pointer to this log, so the log must still exist, at the same address,
  // when update() runs it.
  Completion note(std::string name) {
    return [this, name = std::move(name)](bool success) { calls.emplace_back(name, success); };
  }
};

class ServicesFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp() replaces the six X characters in place, which is why it needs a writable string,
    // and dir_ takes the result only after it succeeded.
    std::string pattern = (fs::path(::testing::TempDir()) / "services-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    path_ = (dir_ / "services.json").string();
  }
  void TearDown() override {
    // With an error code, remove_all() reports a failed removal instead of throwing out of
    // TearDown().
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  fs::path dir_;
  std::string path_;
};

// The first update() belongs to the frame that made the reports and must run nothing; the second
// runs all three in the order they were queued. signedIn() is true at once, before its completion
// has run.
TEST(LocalServicesCallbacks, RunOnTheUpdateAfterTheOneOfTheirFrame) {
  LocalServicesClient client;
  CallLog log;
  client.signIn(log.note("signIn"));
  client.reportProgress("first_gear", 100.0, log.note("progress"));
  client.reportScore(42, "main", log.note("score"));
  EXPECT_TRUE(log.calls.empty()) << "a completion ran inside the call that queued it";
  EXPECT_TRUE(client.signedIn());

  client.update();
  EXPECT_TRUE(log.calls.empty()) << "a completion ran in the frame that queued it";
  client.update();
  const std::vector<std::pair<std::string, bool>> expected = {
      {"signIn", true}, {"progress", true}, {"score", true}};
  EXPECT_EQ(log.calls, expected);

  client.update();
  EXPECT_EQ(log.calls, expected) << "a completion ran twice";
}

TEST(LocalServicesCallbacks, CompletionQueuedByACompletionWaitsForTheNextUpdate) {
  LocalServicesClient client;
  CallLog log;
  // This runs inside the second update(), so the score it queues must wait for the third. Running
  // it in the same pass would make the size check below see two calls.
  client.signIn([&](bool) {
    log.calls.emplace_back("signIn", true);
    client.reportScore(7, "main", log.note("score"));
  });
  client.update();
  client.update();
  ASSERT_EQ(log.calls.size(), 1u);
  client.update();
  ASSERT_EQ(log.calls.size(), 2u);
  EXPECT_EQ(log.calls[1].first, "score");
}

// There is nothing to call, so update() has to pass over it, and the score still counts.
TEST(LocalServicesCallbacks, EmptyCompletionIsAccepted) {
  LocalServicesClient client;
  client.reportScore(1, "main", Completion());
  client.update();
  client.update();
  EXPECT_EQ(client.reportedScores(), Scores{1});
}

// Reported lists keep duplicates and order of arrival, while the derived ones do not: "b" is
// unlocked once, at its first place, and scores sort from high to low. Progress counts from 100
// upwards, so 250 unlocks and 99.999 does not.
TEST(LocalServicesReports, KeptInReportOrderAndOnlyFullProgressUnlocks) {
  LocalServicesClient client;
  client.reportProgress("b", 100.0, {});
  client.reportProgress("a", 250.0, {});
  client.reportProgress("half", 50.0, {});
  client.reportProgress("almost", 99.999, {});
  // NaN compares false with every number, so a test for "not below 100" would wrongly unlock this
  // one.
  client.reportProgress("nan", std::nan(""), {});
  client.reportProgress("b", 100.0, {});
  client.reportScore(30, "main", {});
  client.reportScore(10, "main", {});
  // The smallest 64-bit value has no positive counterpart, so sorting by negating or subtracting
  // scores would overflow on it.
  client.reportScore(std::numeric_limits<std::int64_t>::min(), "main", {});
  client.reportScore(20, "main", {});

  EXPECT_EQ(client.reportedAchievements(), (Ids{"b", "a", "b"}));
  EXPECT_EQ(client.unlockedAchievements(), (Ids{"b", "a"}));
  EXPECT_EQ(client.reportedScores(),
            (Scores{30, 10, std::numeric_limits<std::int64_t>::min(), 20}));
  EXPECT_EQ(client.bestScores(), (Scores{30, 20, 10, std::numeric_limits<std::int64_t>::min()}));
}

TEST_F(ServicesFileTest, ReportsSurviveIntoTheNextLaunch) {
  // Neither folder exists yet, so the first client starts without a note and its reports must
  // create them.
  const std::string nested = (dir_ / "missing" / "folder" / "services.json").string();
  {
    LocalServicesClient first(nested);
    EXPECT_EQ(first.loadNote(), "");
    first.reportProgress("first_gear", 100.0, {});
    first.reportProgress("first_gear", 100.0, {});
    // Twelve scores from 10 to 120 go in, but only the best ten are kept, so the second launch
    // finds 120 down to 30.
    for (std::int64_t score = 1; score <= 12; ++score) first.reportScore(score * 10, "main", {});
  }
  {
    LocalServicesClient second(nested);
    EXPECT_EQ(second.loadNote(), "");
    EXPECT_TRUE(second.reportedAchievements().empty());
    EXPECT_TRUE(second.reportedScores().empty());
    EXPECT_EQ(second.unlockedAchievements(), Ids{"first_gear"});
    EXPECT_EQ(second.bestScores(), (Scores{120, 110, 100, 90, 80, 70, 60, 50, 40, 30}));
    second.reportProgress("spring", 100.0, {});
    second.reportScore(1000, "main", {});
  }
  LocalServicesClient third(nested);
  EXPECT_EQ(third.unlockedAchievements(), (Ids{"first_gear", "spring"}));
  EXPECT_EQ(third.bestScores().front(), 1000);
  // The 1000 took first place and pushed out the 30, so the length stays at ten.
  EXPECT_EQ(third.bestScores().size(), 10u);
}

TEST_F(ServicesFileTest, DamagedFileIsKeptAsideAndClientStartsEmpty) {
  // Besides broken JSON, this holds valid JSON of the wrong shape. The large score is one above
  // the biggest signed 64-bit value, and the deep nesting would exhaust the stack of a parser that
  // recurses without a limit.
  const std::pair<const char*, std::string> cases[] = {
      {"empty", ""},
      {"truncated", R"({"achievements": ["first_gear"], "scores": [1)"},
      {"garbage", "\x89PNG\r\n\x1a\n not json"},
      {"not an object", R"(["first_gear"])"},
      {"id not a string", R"({"achievements": [7], "scores": []})"},
      {"score as text", R"({"achievements": [], "scores": ["100"]})"},
      {"score with fraction", R"({"achievements": [], "scores": [1.5]})"},
      {"score above 64 bits", R"({"achievements": [], "scores": [9223372036854775808]})"},
      {"list not an array", R"({"achievements": "first_gear"})"},
      {"unknown key", R"({"achievements": [], "scores": [], "boards": {}})"},
      {"deep nesting", std::string(100000, '[')},
  };
  for (const auto& [name, text] : cases) {
    SCOPED_TRACE(name);
    fs::remove_all(dir_);
    fs::create_directory(dir_);
    // The first name is already taken, so the damaged file must move to ".damaged-2" and leave
    // this copy alone.
    writeText(path_ + ".damaged-1", "earlier");
    writeText(path_, text);

    LocalServicesClient client(path_);
    const std::string aside = path_ + ".damaged-2";
    const std::string& note = client.loadNote();
    EXPECT_EQ(note.find('\n'), std::string::npos) << note;
    EXPECT_NE(note.find(path_ + " could not be read"), std::string::npos) << note;
    EXPECT_NE(note.find("kept as " + aside), std::string::npos) << note;
    EXPECT_TRUE(client.unlockedAchievements().empty());
    EXPECT_TRUE(client.bestScores().empty());
    EXPECT_EQ(readText(aside), text);
    EXPECT_EQ(readText(path_ + ".damaged-1"), "earlier");

    // The next report writes a fresh file; the damaged copies stay as they were.
    CallLog log;
    client.reportScore(5, "main", log.note("score"));
    client.update();
    client.update();
    EXPECT_EQ(log.calls, (std::vector<std::pair<std::string, bool>>{{"score", true}}));
    EXPECT_EQ(readText(aside), text);
    // The earlier client is still alive here, so the score must have been written by the report or
    // its updates and not by a destructor.
    LocalServicesClient next(path_);
    EXPECT_EQ(next.loadNote(), "");
    EXPECT_EQ(next.bestScores(), Scores{5});
  }
}

TEST_F(ServicesFileTest, UnwritableFileFailsTheReportButKeepsItForThisLaunch) {
  // A regular file stands where a folder is needed, which makes the save fail even for root,
  // unlike a permission change.
  writeText(dir_ / "file", "not a folder");
  LocalServicesClient client((dir_ / "file" / "services.json").string());
  CallLog log;
  client.reportScore(9, "main", log.note("score"));
  client.reportProgress("first_gear", 100.0, log.note("progress"));
  client.update();
  client.update();
  // Both completions still run, in order, but with false. The lists below show that a failed write
  // does not undo the report in memory.
  EXPECT_EQ(log.calls,
            (std::vector<std::pair<std::string, bool>>{{"score", false}, {"progress", false}}));
  EXPECT_EQ(client.reportedScores(), Scores{9});
  EXPECT_EQ(client.unlockedAchievements(), Ids{"first_gear"});
  EXPECT_EQ(readText(dir_ / "file"), "not a folder");
}

}  // namespace
}  // namespace ms
