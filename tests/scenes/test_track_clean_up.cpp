// The clean-up behind the runner never shows: the tile end line runs 36.45 behind the runner
// and removes a block piece (with everything under it) when the piece's collider reaches it,
// so no piece of any level's blocks may be drawn more than 25 past the left end of its
// collider; it is then at least 11.45 behind the runner, out of view even in a 21:9 window.

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "engine/components.h"
#include "project_templates.h"
#include "track/block_chainers.h"
#include "track/marker_lines.h"

namespace ms::test {
namespace {

constexpr float kMostDrawnPastTheLine = 25.0f;

struct Placed {
  float x = 0;      // world x of the object's origin, the block at 0
  float scale = 1;  // world x scale
};

Placed place(const GameObject& o, Placed parent) {
  return {parent.x + o.localPosition().x * parent.scale, parent.scale * o.localScale().x};
}

/// The right end of everything drawn by this object and below it (sized sprites).
float drawnTo(const GameObject& o, Placed parent) {
  const Placed at = place(o, parent);
  float right = -std::numeric_limits<float>::infinity();
  if (const auto* sr = o.get<SpriteRenderer>(); sr && sr->size.x > 0) {
    right = at.x + sr->size.x * std::abs(at.scale) / 2;
  }
  for (const auto& child : o.children()) right = std::max(right, drawnTo(*child, at));
  return right;
}

/// The left end of the object's own collider, or +infinity without one.
float colliderFrom(const GameObject& o, Placed at) {
  const auto* col = o.get<Collider2D>();
  if (!col) return std::numeric_limits<float>::infinity();
  const auto* box = dynamic_cast<const BoxCollider2D*>(col);
  const auto* circle = dynamic_cast<const CircleCollider2D*>(col);
  const float half = box ? box->size().x / 2 : circle ? circle->radius() : 0;
  return at.x + (col->offset().x - half) * std::abs(at.scale);
}

void checkPieces(const GameObject& o, Placed parent, const std::string& path,
                 std::vector<std::string>& shown) {
  const Placed at = place(o, parent);
  const float from = colliderFrom(o, at);
  if (removedByTileEndLine(o) && from < std::numeric_limits<float>::infinity()) {
    const float past = drawnTo(o, parent) - from;
    if (past > kMostDrawnPastTheLine + 1e-3f) {
      shown.push_back(path + " is drawn " + std::to_string(past) + " past its collider's start");
    }
  }
  for (const auto& child : o.children()) checkPieces(*child, at, path + "/" + child->name(), shown);
}

class TrackCleanUp : public ProjectTemplates<int> {};

TEST_P(TrackCleanUp, NoBlockPieceVanishesInView) {
  ASSERT_EQ(error_, "");
  const BlockChainTable* table = blockChainTableOfLevel(GetParam());
  ASSERT_TRUE(table);
  for (const BlockDistance& row : table->distances) {
    const TemplateRef t = game_->findTemplate(std::string(row.name));
    if (!t) continue;  // a row without a template (the starting block stands in the scene)
    std::vector<std::string> shown;
    checkPieces(*t.get(), {}, std::string(row.name), shown);
    EXPECT_TRUE(shown.empty()) << ::testing::PrintToString(shown);
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, TrackCleanUp, ::testing::Range(1, 7),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "Level_" + std::to_string(info.param);
                         });

}  // namespace
}  // namespace ms::test
