#pragma once
// Portals to the bonus run. Once the run controller's portal delay has run out, the first
// portal spawn point (PortalThis) created after that places the portal; a runner entering the
// portal (PortalIn) carries the run's score and keys into the bonus level "BonusPortalLevel_1",
// which loads 0.4 s later. Both find the run controller as the LevelInterface behaviour of the
// scene object "LevelInterface".

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/game.h"

namespace ms {

/// The scene the portal leads to.
inline constexpr const char* kBonusScene = "BonusPortalLevel_1";

/// A portal spawn point inside a track block. It decides once, when it starts: when the portal
/// delay has run out and no portal has been placed in this run yet, it clones the controller's
/// openPortal at its own position and clears the controller's timenToScene.
class PortalThis : public Behaviour {
 public:
  void describe(Fields& f) override;
  void onStart() override;

  TemplateRef _portalThis;
  ObjectRef _portalOpen;
  bool _portOpenTime = false;
  bool _timeToScene = false;
};

/// The portal. When the runner (tag "Player") enters: stores "Score" and "Keys" from the run
/// controller (no save), unlocks achievement_portal, shows a clone of the controller's
/// portalWindow and, 0.4 s of game time after the first entry, stores them once more (so that
/// nothing the run gains meanwhile is lost) and loads the bonus level.
class PortalIn : public Behaviour {
 public:
  void describe(Fields& f) override;
  void onStart() override;
  void onFrame() override;
  void onTriggerEnter(Collider2D& other) override;
  void onTriggerExit(Collider2D& other) override;

  TemplateRef _portalWindow;
  ObjectRef _windowPortalOn;
  bool _portalOpen = false;
  float _timeOpen = 0.4f;

 private:
  /// Clones the window template at the template's own placement.
  void createPortalWindow();
  /// Stores the run controller's "Score" and "Keys" (no save).
  void carryRun();

  // How many colliders of each object tagged "Player" overlap the portal now. A runner carries
  // more than one collider: it enters when the first of them comes in, not once per collider.
  std::vector<std::pair<std::uint64_t, int>> inside_;
};

}  // namespace ms
