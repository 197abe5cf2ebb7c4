#pragma once
// The host's side of the game context: what the program that runs the game (the app, the
// harness, the tests) plugs in before the first frame. Behaviours never need it; they read
// game.h.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/backends.h"
#include "engine/services.h"

namespace ms {

class Game;

/// A field override given on the command line: OBJECT.BEHAVIOUR.FIELD=VALUE.
struct FieldOverride {
  std::string object, component, field, value;
};

/// Reached through Game::host().
class GameHost {
 public:
  explicit GameHost(Game& game) : game_(game) {}
  GameHost(const GameHost&) = delete;
  GameHost& operator=(const GameHost&) = delete;

  /// Reads scenes/list.json (scene list and layer table), the templates and the asset names.
  /// Returns an error message naming the file and JSON path, or "" on success.
  std::string loadProject();
  /// Replaces the game-services client (the local store by default).
  void setServices(std::unique_ptr<GameServicesClient> client);
  /// Replaces the sound player (null keeps the current one).
  void setAudio(std::unique_ptr<AudioBackend> audio);
  /// Draws each frame (null: none); not owned.
  void setRenderer(FrameRenderer* renderer) { renderer_ = renderer; }
  FrameRenderer* renderer() const { return renderer_; }

  /// Set by the window: opens URLs for real (without it Game::openUrl only logs).
  std::function<void(const std::string&)> urlOpener;
  /// Field overrides applied to every scene after creation and before any start step.
  std::vector<FieldOverride> overrides;

 private:
  Game& game_;
  FrameRenderer* renderer_ = nullptr;
};

}  // namespace ms
