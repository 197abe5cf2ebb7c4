#pragma once
// The peer workload: a fixed scene (scenes/Peer_Workload.json) that other runner engines can
// rebuild exactly, so frame costs compare across engines. A runner crosses 20-unit blocks of
// ground, pickups and hazards; a front marker chains a new block when it leaves one and an end
// line removes the old ones. Only the chaining step needs a behaviour of its own; the runner,
// the lines and the remover are the game's.

#include "engine/game.h"

namespace ms {

/// A block of the peer workload. When the front marker "NewLineAll" leaves its trigger, it
/// clones `next` exactly `distance` to its right at its own height. A template cannot name
/// itself, so a successor whose own `next` is empty carries on with this block's `next` and
/// `distance`. Without `next` nothing is created.
class PeerBlock final : public Behaviour {
 public:
  void describe(Fields& f) override;
  void onTriggerExit(Collider2D& other) override;

  TemplateRef next;
  float distance = 20;
  ObjectRef _successor;  ///< the block this one created
};

/// Registers PeerBlock.
void registerPeerWorkload(Registry& registry);

}  // namespace ms
