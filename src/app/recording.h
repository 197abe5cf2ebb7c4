#pragma once
// Recorded runs: the seed, the first scene, the store as it was at the start, the field
// overrides, and every frame's time and input. Replaying a recording feeds the same input into
// the same start, so the run ends in the same state, in a window or headless.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/game.h"
#include "engine/game_host.h"

namespace ms {

struct Recording {
  struct Frame {
    float dt = 0;
    std::uint8_t pressed = 0;  ///< bit per Key: pressed in this frame
    std::uint8_t held = 0;     ///< bit per Key: held at the end of the frame's input
    bool hasPointer = false;
    Vec2 pointer;
  };
  std::uint64_t seed = 1;
  std::string scene;
  std::string content;  ///< contentFingerprint() of the scene files it was made with
  std::string prefs;    ///< the store's file format
  std::vector<FieldOverride> sets;
  std::vector<Frame> frames;

  /// Notes the input the frame is about to see (after all feeding, before Game::frame).
  void capture(const Input& input, float dt);
  /// Feeds frame i's recorded input (after Input::beginFrame()).
  void replay(std::size_t i, Input& input) const;

  bool save(const std::string& path, std::string& error) const;
  /// Reads a recording; on error returns false with "PATH: what is wrong" in error.
  bool load(const std::string& path, std::string& error);
};

/// A fingerprint of every file under the scenes folder (names and bytes), so a replay can tell
/// that the content changed since it was recorded: "fnv1a64:" and 16 hex digits, or "" when the
/// folder cannot be read.
std::string contentFingerprint(const std::string& scenesDir);

}  // namespace ms
