/*
 * Holds two records of the same reports: lists for this launch, which keep repeats, and stored
 * lists that mirror one JSON file. The constructor loads the stored lists, and save() later writes
 * them out whole. A file that cannot be read is moved aside or, if that fails, left untouched
 * while reports stay in memory. Completions pass from pending_ to due_ and run in update(), so a
 * caller is answered only after its own call has returned.
 */
#include "engine/services.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/atomic_file.h"

namespace ms {
namespace {

using json = nlohmann::json;

// Years of play stay far below this; a larger file is not ours.
constexpr std::size_t kMaxFileBytes = std::size_t{16} << 20;
constexpr std::size_t kBestScoresShown = 10;
// The file is an object of two flat arrays.
constexpr int kMaxDepth = 2;

struct StoredReports {
  std::vector<std::string> achievements;
  std::vector<std::int64_t> scores;
};

// A key as it appears in a message: quoted, control characters escaped, so the line stays one.
std::string quotedKey(const std::string& key) {
  return json(key).dump(-1, ' ', false, json::error_handler_t::replace);
}

// Parses the file; returns why it failed, or an empty string on success.
std::string parseReports(std::string_view text, StoredReports& out) {
  // Refusing deep nesting while parsing keeps a hostile file from building a huge tree.
  const json::parser_callback_t limitDepth = [](int depth, json::parse_event_t, json&) {
    // The root object opens at depth 0, its arrays at depth 1 and their elements sit at depth 2.
    // {"scores": [[1]]} therefore stops at the inner 1, which is at depth 3.
    if (depth > kMaxDepth) throw std::length_error("nested too deeply");
    return true;
  };
  json document;
  // parse_error derives from json::exception, so it has to be caught first or its byte position
  // would be lost.
  try {
    document = json::parse(text.begin(), text.end(), limitDepth);
  } catch (const json::parse_error& error) {
    return "invalid JSON at byte " + std::to_string(error.byte);
  } catch (const json::exception&) {
    return "invalid JSON (a number out of range)";
  } catch (const std::length_error& error) {
    return error.what();
  }
  if (!document.is_object()) return "not a JSON object";
  // Filled locally and moved to out only at the end, so a file refused halfway leaves out
  // unchanged.
  StoredReports reports;
  for (const auto& [key, value] : document.items()) {
    if (key != "achievements" && key != "scores") return "unknown key " + quotedKey(key);
    if (!value.is_array()) return quotedKey(key) + " is not an array";
  }
  // A missing key counts as an empty array, so {} is a valid file with no reports.
  for (const json& id : document.value("achievements", json::array())) {
    if (!id.is_string()) return "an achievement id is not a string";
    const std::string& text = id.get_ref<const std::string&>();
    const auto& ids = reports.achievements;
    if (std::find(ids.begin(), ids.end(), text) == ids.end()) reports.achievements.push_back(text);
  }
  for (const json& score : document.value("scores", json::array())) {
    // The parser stores non-negative integers as unsigned. Without the range test
    // 9223372036854775808 would pass as an integer and turn negative in the conversion below.
    const bool fits = score.is_number_integer() &&
                      (!score.is_number_unsigned() ||
                       score.get<std::uint64_t>() <= std::numeric_limits<std::int64_t>::max());
    if (!fits) return "a score is not a 64-bit integer";
    reports.scores.push_back(score.get<std::int64_t>());
  }
  out = std::move(reports);
  return {};
}

}  // namespace

LocalServicesClient::LocalServicesClient(std::string path) : path_(std::move(path)) {
  load();
}

// The local client is the only platform on the desktop: there is nothing to switch on.
void LocalServicesClient::activate() {}

void LocalServicesClient::signIn(Completion done) {
  signedIn_ = true;
  queue(std::move(done), true);
}

// Progress below 100 is not recorded and completes with success. A full unlock goes into this
// launch's order every time, but into the file only when its id is new there.
void LocalServicesClient::reportProgress(const std::string& id, double progress, Completion done) {
  bool success = true;
  if (progress >= 100.0) {
    auto known = std::find(reportedIds_.begin(), reportedIds_.end(), id);
    // An index must fit 16 bits: the last id accepted gets index 65535. Beyond that, a new id is
    // left out of the launch order but still reaches the stored list.
    if (known == reportedIds_.end() &&
        reportedIds_.size() <= std::numeric_limits<std::uint16_t>::max()) {
      known = reportedIds_.insert(reportedIds_.end(), id);
    }
    if (known != reportedIds_.end()) {
      // Reports of a, b, a give reportedIds_ {a, b} and reportOrder_ {0, 1, 0}.
      reportOrder_.push_back(static_cast<std::uint16_t>(known - reportedIds_.begin()));
    }
    const auto& ids = storedAchievements_;
    if (std::find(ids.begin(), ids.end(), id) == ids.end()) {
      storedAchievements_.push_back(id);
      success = save();
    }
  }
  queue(std::move(done), success);
}

void LocalServicesClient::reportScore(std::int64_t score, const std::string& /*board*/,
                                      Completion done) {
  // The file keeps one list: the game has a single leaderboard.
  scores_.push_back(score);
  storedScores_.push_back(score);
  queue(std::move(done), save());
}

void LocalServicesClient::showLeaderboard() {
  leaderboardShown_ = true;
}

void LocalServicesClient::update() {
  // Taking the list out leaves due_ empty, so what is appended below never mixes with calls that
  // have already run. A completion queued before the fifth update() is moved to due_ by the fifth
  // and runs in the sixth.
  std::vector<std::function<void()>> due = std::exchange(due_, {});
  for (const auto& call : due) call();
  // Whatever was queued since the last update, these callbacks included, runs at the next one.
  due_.insert(due_.end(), std::make_move_iterator(pending_.begin()),
              std::make_move_iterator(pending_.end()));
  pending_.clear();
}

std::vector<std::string> LocalServicesClient::reportedAchievements() const {
  std::vector<std::string> out;
  out.reserve(reportOrder_.size());
  for (const std::uint16_t index : reportOrder_) out.push_back(reportedIds_[index]);
  return out;
}

std::vector<std::int64_t> LocalServicesClient::bestScores() const {
  // Sorts a copy, since storedScores_ has to keep the report order in which it is saved. Only the
  // leading part is put in order; with three scores stored, shown is 3.
  std::vector<std::int64_t> best = storedScores_;
  const std::size_t shown = std::min(best.size(), kBestScoresShown);
  std::partial_sort(best.begin(), best.begin() + static_cast<std::ptrdiff_t>(shown), best.end(),
                    std::greater<>());
  best.resize(shown);
  return best;
}

std::vector<std::string> LocalServicesClient::unlockedAchievements() const {
  return storedAchievements_;
}

void LocalServicesClient::load() {
  if (path_.empty()) return;
  const FileRead file = readWholeFile(path_, kMaxFileBytes);
  // No file yet is the normal first launch: nothing is noted and both lists stay empty.
  if (file.status == FileRead::Status::missing) return;
  std::string reason = file.reason;
  if (file.status == FileRead::Status::ok) {
    StoredReports reports;
    try {
      reason = parseReports(file.text, reports);
    } catch (const std::exception& error) {
      reason = error.what();
    }
    if (reason.empty()) {
      storedAchievements_ = std::move(reports.achievements);
      storedScores_ = std::move(reports.scores);
      return;
    }
  }
  const std::string aside = keepAside(path_);
  if (aside.empty()) {
    // From here on save() refuses to write, so the damaged file is not replaced during this
    // launch.
    protectDamagedFile_ = true;
    loadNote_ = "game services: " + path_ + " could not be read (" + reason +
                ") nor moved aside; reports stay in memory only";
    return;
  }
  loadNote_ = "game services: " + path_ + " could not be read (" + reason + "); kept as " + aside +
              " and starting empty";
}

bool LocalServicesClient::save() {
  lastSaveError_.clear();
  if (path_.empty()) return true;
  std::string why = "the damaged file could not be moved aside and is kept as it is";
  const json document = {{"achievements", storedAchievements_}, {"scores", storedScores_}};
  // The flag is tested first, so a protected file is never touched and why keeps its preset text.
  // Replace mode matters because ids come straight from callers: dump() would otherwise throw on
  // invalid UTF-8.
  if (!protectDamagedFile_ &&
      saveFileAtomically(path_, document.dump(2, ' ', false, json::error_handler_t::replace) + "\n",
                         &why)) {
    return true;
  }
  lastSaveError_ = "game services: " + path_ + " was not saved: " + why;
  // Runs inside the report call itself, before that report's completion is queued with false.
  if (onSaveFailed) onSaveFailed(lastSaveError_);
  return false;
}

void LocalServicesClient::queue(Completion done, bool success) {
  // An empty std::function throws when called, so a report made without a callback queues nothing.
  if (!done) return;
  pending_.push_back([done = std::move(done), success] { done(success); });
}

}  // namespace ms
