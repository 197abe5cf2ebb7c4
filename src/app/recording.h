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
  std::string prefs;  ///< the store's file format
  std::vector<FieldOverride> sets;
  std::vector<Frame> frames;

  /// Notes the input the frame is about to see (after all feeding, before Game::frame).
  void capture(const Input& input, float dt);
  /// Feeds frame i's recorded input (after Input::beginFrame()).
  void replay(std::size_t i, Input& input) const;

  bool save(const std::string& path, std::string& error) const;
  bool load(const std::string& path, std::string& error);
};

}  // namespace ms
