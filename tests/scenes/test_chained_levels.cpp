// The track blocks of levels 2 to 4: each template against its level's distance table, each
// one crossed by the autopilot (double-jump runner) in a run whose whole pool is that block,
// and the scenes' pools as the tables fill them.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "app/registry.h"
#include "engine/game.h"
#include "level_run.h"
#include "project_templates.h"
#include "track/block_chainers.h"

namespace ms::test {
namespace {

struct LevelBlock {
  int level;
  std::string name;
};

std::vector<LevelBlock> chainedBlocks() {
  std::vector<LevelBlock> out;
  for (int level = 2; level <= 4; ++level) {
    for (const BlockDistance& d : blockChainTableOfLevel(level)->distances) {
      if (d.name != "StartTiles") out.push_back({level, std::string(d.name)});
    }
  }
  return out;
}

std::string paramName(const ::testing::TestParamInfo<LevelBlock>& info) {
  return info.param.name;
}

std::string sceneOf(int level) {
  return "Level_" + std::to_string(level);
}

// The block's chainer by level.
bool chainsWithItsLevel(const GameObject& block, int level) {
  switch (level) {
    case 2:
      return block.get<NewBlock_2>() != nullptr;
    case 3:
      return block.get<NewBlock_3>() != nullptr;
    default:
      return block.get<NewBlock_4>() != nullptr;
  }
}

class ChainedTemplates : public ProjectTemplates<LevelBlock> {};

TEST_P(ChainedTemplates, SpansExactlyItsDistanceWithFlatEnds) {
  ASSERT_EQ(error_, "");
  const LevelBlock& p = GetParam();
  const TemplateRef t = game_->findTemplate(p.name);
  ASSERT_TRUE(t) << p.name;
  const GameObject& block = *t.get();
  EXPECT_TRUE(chainsWithItsLevel(block, p.level));
  EXPECT_EQ(block.tag(), "TileGround");
  const float length = *blockChainTableOfLevel(p.level)->distanceFor(p.name);
  const auto* trigger = block.get<BoxCollider2D>();
  ASSERT_TRUE(trigger && trigger->isTrigger());
  EXPECT_LE(trigger->offset().x + trigger->size().x / 2, length - 1.66f - 2.0f);

  // Solid ground pieces: from 0 to the length, level with the track at both ends.
  float left = 1e9f, right = -1e9f, firstEnd = 0, lastStart = 0, leftTop = 1, rightTop = 1;
  for (const auto& child : block.children()) {
    const auto* box = child->get<BoxCollider2D>();
    if (!box || box->isTrigger() || child->tag() != "TileGround" || child->get<Rigidbody2D>()) {
      continue;
    }
    const float cx = child->localPosition().x + box->offset().x;
    const float x0 = cx - box->size().x / 2;
    const float x1 = cx + box->size().x / 2;
    const float top = child->localPosition().y + box->offset().y + box->size().y / 2;
    if (x0 < left) {
      left = x0;
      firstEnd = x1;
      leftTop = top;
    }
    if (x1 > right) {
      right = x1;
      lastStart = x0;
      rightTop = top;
    }
  }
  EXPECT_NEAR(left, 0, 1e-3);
  EXPECT_NEAR(right, length, 1e-3);
  EXPECT_NEAR(leftTop, 0, 1e-4);
  EXPECT_NEAR(rightTop, 0, 1e-4);
  EXPECT_GE(firstEnd, 3.5f - 1e-3);
  EXPECT_LE(lastStart, length - 3.9f + 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Levels2To4, ChainedTemplates, ::testing::ValuesIn(chainedBlocks()),
                         paramName);

// --set arguments that put one block in every pool field the chained levels read.
std::vector<std::string> everySlotHolds(const std::string& block) {
  std::vector<std::string> out;
  auto slot = [&](const std::string& field) {
    out.push_back("--set");
    out.push_back("LevelInterface.LevelInterface." + field + "={\"template\":\"" + block + "\"}");
  };
  for (int n = 1; n <= 18; ++n) slot("blockA_" + std::to_string(n));
  for (int n = 1; n <= 9; ++n) slot("blockB_" + std::to_string(n));
  return out;
}

class ChainedBlockPlay : public ::testing::TestWithParam<LevelBlock> {};

TEST_P(ChainedBlockPlay, TheAutopilotCrossesRunsOfThisBlock) {
  const LevelBlock& p = GetParam();
  const BlockChainTable& table = *blockChainTableOfLevel(p.level);
  const float length = *table.distanceFor(p.name);
  std::vector<std::string> args{"--scene", sceneOf(p.level), "--seconds", "25"};
  for (const std::string& a : everySlotHolds(p.name)) args.push_back(a);
  args.insert(args.end(), {"--autoplay", "--seed", "11"});
  const LevelRun run = runHeadless(args);
  ASSERT_EQ(run.code, 0) << run.output;
  EXPECT_FALSE(run.died()) << p.name << ": the runner died at " << run.deathPlace();
  const json* runner = run.object("timen");
  ASSERT_TRUE(runner) << p.name;
  const float x = xOf(*runner);
  EXPECT_GT(x, -17 + 9.5 * 25) << p.name << ": the runner was held up";
  int chained = 0;
  for (const json& o : run.dump["objects"]) {
    const std::string n = o["name"];
    if (!o["parent"].is_null() || !table.distanceFor(n) || n == "StartTiles") continue;
    EXPECT_EQ(n, p.name);
    ++chained;
  }
  EXPECT_GE(chained, 1) << p.name;
  EXPECT_GE(static_cast<int>(x / length), 6) << p.name;
}

INSTANTIATE_TEST_SUITE_P(Levels2To4, ChainedBlockPlay, ::testing::ValuesIn(chainedBlocks()),
                         paramName);

// ---- whole levels ----

class ChainedLevelRun : public ::testing::TestWithParam<int> {};

TEST_P(ChainedLevelRun, ChainsAreSpacedAsTheTableSaysAndTheSceneStaysBounded) {
  const int level = GetParam();
  const BlockChainTable& table = *blockChainTableOfLevel(level);
  const LevelRun run =
      runHeadless({"--scene", sceneOf(level), "--seconds", "50", "--autoplay", "--seed", "3"});
  ASSERT_EQ(run.code, 0) << run.output;
  EXPECT_FALSE(run.died()) << "died at " << run.deathPlace();
  // Chained blocks still in the scene stand one after another at their table distances.
  std::vector<std::pair<float, std::string>> blocks;
  for (const json& o : run.dump["objects"]) {
    const std::string n = o["name"];
    if (o["parent"].is_null() && table.distanceFor(n)) blocks.push_back({xOf(o), n});
    if (o["parent"].is_null() && table.distanceFor(n)) {
      EXPECT_NEAR(yOf(o), *table.height, 1e-3) << n;
    }
  }
  std::sort(blocks.begin(), blocks.end());
  ASSERT_GE(blocks.size(), 2u);
  for (std::size_t i = 0; i + 1 < blocks.size(); ++i) {
    EXPECT_NEAR(blocks[i + 1].first - blocks[i].first, *table.distanceFor(blocks[i].second), 1e-2)
        << blocks[i].second;
  }
  // Clean-up keeps the scene small on a long run.
  EXPECT_LT(run.dump["objects"].size(), 900u);
}

TEST_P(ChainedLevelRun, TheFloorRowLaysOnePieceAtEachPlace) {
  // The scene's opening floor pieces lie still; only the row's last piece chains the next one
  // on. A chaining step on every opening piece laid the row twice from the first chained place.
  const LevelRun run = runHeadless({"--scene", sceneOf(GetParam()), "--seconds", "8"});
  ASSERT_EQ(run.code, 0) << run.output;
  std::vector<float> xs;
  for (const json& o : run.dump["objects"]) {
    if (o["parent"].is_null() && o["tag"] == "Footer") xs.push_back(xOf(o));
  }
  std::sort(xs.begin(), xs.end());
  ASSERT_GE(xs.size(), 5u);
  for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
    EXPECT_NEAR(xs[i + 1] - xs[i], 10.5f, 1e-2) << "after the piece at x " << xs[i];
  }
}

INSTANTIATE_TEST_SUITE_P(Levels2To4, ChainedLevelRun, ::testing::Values(2, 3, 4),
                         [](const auto& info) { return sceneOf(info.param); });

}  // namespace
}  // namespace ms::test
