#pragma once
// The game-services client: five operations, each returning at once and calling its completion
// callback on a later frame (update()). The desktop client is local: it keeps unlocked
// achievements and reported scores in a JSON file and shows them in an overlay on request.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ms {

using Completion = std::function<void(bool success)>;

/// What every game-services client offers.
class GameServicesClient {
 public:
  virtual ~GameServicesClient() = default;
  /// Makes this client the active social platform.
  virtual void activate() = 0;
  /// Signs the local user in; done(success) comes on a later frame.
  virtual void signIn(Completion done) = 0;
  /// Reports progress (100.0 is a full unlock) of an achievement.
  virtual void reportProgress(const std::string& id, double progress, Completion done) = 0;
  /// Reports a score to a leaderboard.
  virtual void reportScore(std::int64_t score, const std::string& board, Completion done) = 0;
  /// Opens the leaderboard screen.
  virtual void showLeaderboard() = 0;
  /// Called once per frame by the engine: runs the callbacks queued on earlier frames.
  virtual void update() = 0;
};

/// The local desktop client. Reports are kept in order for the dump and in a JSON file
/// ({"achievements": [...ids unlocked...], "scores": [...]}) that survives launches.
class LocalServicesClient : public GameServicesClient {
 public:
  /// path: the JSON file; empty keeps everything in memory.
  explicit LocalServicesClient(std::string path = {});
  void activate() override;
  void signIn(Completion done) override;
  void reportProgress(const std::string& id, double progress, Completion done) override;
  void reportScore(std::int64_t score, const std::string& board, Completion done) override;
  void showLeaderboard() override;
  void update() override;

  /// Achievement ids reported as unlocked (progress >= 100) in report order during this launch
  /// (repeats included); partial progress is not listed.
  std::vector<std::string> reportedAchievements() const;
  /// Scores in report order during this launch.
  const std::vector<std::int64_t>& reportedScores() const { return scores_; }
  bool signedIn() const { return signedIn_; }
  /// True after showLeaderboard() until hideLeaderboard(); the overlay reads bestScores().
  bool leaderboardShown() const { return leaderboardShown_; }
  void hideLeaderboard() { leaderboardShown_ = false; }
  /// All scores ever stored in the file, best first (at most ten).
  std::vector<std::int64_t> bestScores() const;
  /// All achievement ids ever unlocked (file and this launch), each once.
  std::vector<std::string> unlockedAchievements() const;
  /// One log line when the file could not be read at construction (it is then renamed aside to
  /// path + ".damaged-N" and the client starts empty); empty otherwise.
  const std::string& loadNote() const { return loadNote_; }
  /// Told of every failed write of the file, when it happens, with one line naming the file
  /// and the cause; the next report writes everything again.
  std::function<void(const std::string& line)> onSaveFailed;
  /// Why the last write failed, or "" after one that succeeded (or when none was made).
  const std::string& lastSaveError() const { return lastSaveError_; }

 private:
  void load();
  /// Writes the file crash-safely; true when written (or when there is no file).
  bool save();
  /// Queues done(success) for the next update().
  void queue(Completion done, bool success);

  std::string path_;
  // The game reports the same few achievements again and again (at every key once earned):
  // each report is kept as a small index into the ids reported, so hours of play cost a few
  // bytes a report instead of a string each.
  std::vector<std::string> reportedIds_;
  std::vector<std::uint16_t> reportOrder_;
  std::vector<std::int64_t> scores_;
  std::vector<std::string> storedAchievements_;
  std::vector<std::int64_t> storedScores_;
  std::vector<std::function<void()>> due_;      // to run at the next update()
  std::vector<std::function<void()>> pending_;  // queued this frame
  std::string loadNote_;
  std::string lastSaveError_;
  bool signedIn_ = false;
  bool leaderboardShown_ = false;
  bool protectDamagedFile_ = false;  // a damaged file could not be moved aside
};

}  // namespace ms
