/*
 * Chains blocks by cloning the next one when the front marker leaves a block's trigger.
 */
#include "app/peer_workload.h"

#include "run/contract_names.h"

namespace ms {

namespace {
constexpr std::string_view kFrontMarker = names::NewLineAll;
}  // namespace

void PeerBlock::describe(Fields& f) {
  f("next", next);
  f("distance", distance);
  f.priv("_successor", _successor);
}

void PeerBlock::onTriggerExit(Collider2D& other) {
  if (other.object().name() != kFrontMarker || !next) return;
  GameObject* successor = game().instantiate(next);
  if (!successor) return;
  _successor = successor;
  const Vec3 own = object().position();
  successor->setPosition({own.x + distance, own.y, own.z});
  // Both values pass on together, so a clone with its own next also keeps its own distance. The
  // check for null covers templates without a PeerBlock.
  if (PeerBlock* chained = successor->get<PeerBlock>(); chained && !chained->next) {
    chained->next = next;
    chained->distance = distance;
  }
}

void registerPeerWorkload(Registry& registry) {
  registry.add<PeerBlock>("PeerBlock");
}

}  // namespace ms
