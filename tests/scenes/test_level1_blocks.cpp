// The level-1 track blocks: each template's shape against the distance table, and each one
// crossed by the autopilot in a run whose whole pool is that block.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "app/registry.h"
#include "engine/game.h"
#include "engine/game_host.h"
#include "level_run.h"
#include "project_templates.h"
#include "track/block_chainers.h"

namespace ms::test {
namespace {

std::vector<std::string> blockNames() {
  std::vector<std::string> out;
  for (const BlockDistance& d : newBlockTable().distances) out.emplace_back(d.name);
  return out;
}

std::string paramName(const ::testing::TestParamInfo<std::string>& info) {
  return info.param;
}

// ---- the templates themselves ----

// The project's templates, loaded once.
class Level1Templates : public ProjectTemplates<std::string> {};

struct Span {
  float x0, x1, top;
};

// Solid ground pieces of a block, in block coordinates.
std::vector<Span> groundOf(const GameObject& block) {
  std::vector<Span> out;
  for (const auto& child : block.children()) {
    const auto* box = child->get<BoxCollider2D>();
    if (!box || box->isTrigger() || child->tag() != "TileGround" || child->get<Rigidbody2D>()) {
      continue;
    }
    const Vec3 p = child->localPosition();
    const Vec2 c{p.x + box->offset().x, p.y + box->offset().y};
    out.push_back({c.x - box->size().x / 2, c.x + box->size().x / 2, c.y + box->size().y / 2});
  }
  std::sort(out.begin(), out.end(), [](const Span& a, const Span& b) { return a.x0 < b.x0; });
  return out;
}

TEST_P(Level1Templates, SpansExactlyItsDistanceAndJoinsAnySuccessor) {
  ASSERT_EQ(error_, "");
  const std::string& name = GetParam();
  const TemplateRef t = game_->findTemplate(name);
  ASSERT_TRUE(t) << name;
  const GameObject& block = *t.get();
  const float length = *newBlockTable().distanceFor(name);
  EXPECT_TRUE(block.get<NewBlock>()) << "it must chain its successor";
  EXPECT_EQ(block.tag(), "TileGround") << "the tile end line removes the block with its pieces";

  // The chaining trigger ends early enough for the successor to appear beyond the right edge
  // of the view: the front marker is 1.66 u inside the right edge of a 16:9 view.
  const auto* trigger = block.get<BoxCollider2D>();
  ASSERT_TRUE(trigger && trigger->isTrigger());
  const float triggerEnd = trigger->offset().x + trigger->size().x / 2;
  EXPECT_GT(triggerEnd, 0.5f);
  EXPECT_LE(triggerEnd, length - 1.66f - 2.0f);

  const std::vector<Span> ground = groundOf(block);
  ASSERT_FALSE(ground.empty());
  EXPECT_NEAR(ground.front().x0, 0, 1e-4) << "ground starts at the block's left edge";
  float right = 0;
  for (const Span& s : ground) right = std::max(right, s.x1);
  EXPECT_NEAR(right, length, 1e-3) << "ground ends at the successor's position";
  // Level ground at both ends: at least 3.5 u at the start and 3.9 u at the end, so that a
  // jump over a block's last obstacle lands on the start of whatever block follows.
  EXPECT_NEAR(ground.front().top, 0, 1e-4);
  EXPECT_GE(ground.front().x1, 3.5f - 1e-4);
  EXPECT_NEAR(ground.back().top, 0, 1e-4);
  EXPECT_LE(ground.back().x0, length - 3.9f + 1e-3);
}

TEST_P(Level1Templates, EveryPieceCarriesItsTagAndLayer) {
  ASSERT_EQ(error_, "");
  const GameObject& block = *game_->findTemplate(GetParam()).get();
  const std::set<std::string> removable{"TileGround", "Key",       "DeathCol", "Element",
                                        "Tramplin",   "StarDeath", "Finish"};
  for (const auto& child : block.children()) {
    const GameObject& piece = *child;
    EXPECT_TRUE(removable.count(piece.tag())) << piece.name() << " has tag " << piece.tag();
    const auto* col = piece.get<Collider2D>();
    if (piece.tag() == "TileGround" && col && !col->isTrigger()) {
      EXPECT_EQ(piece.layer(), game_->layerIndex("Ground")) << piece.name();
    }
    if (piece.tag() == "DeathCol" && col) {
      EXPECT_TRUE(col->isTrigger()) << piece.name() << ": hazards are triggers";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Level1, Level1Templates, ::testing::ValuesIn(blockNames()), paramName);

TEST(Level1Pickups, ElementSpawnPointsHaveNoColliderOfTheirOwn) {
  // After it starts a spawn point bears its element's name; a collider on it would be picked up
  // a second time as that element.
  GameConfig config;
  config.scenesDir = std::string(MS_SOURCE_DIR) + "/scenes";
  Game game(config);
  registerGameBehaviours(game.registry());
  ASSERT_EQ(game.host().loadProject(), "");
  const TemplateRef point = game.findTemplate("ElementPoint");
  ASSERT_TRUE(point);
  EXPECT_FALSE(point.get()->get<Collider2D>());
  for (int n = 1; n <= 5; ++n) {
    const TemplateRef e = game.findTemplate("Element_" + std::to_string(n));
    ASSERT_TRUE(e) << n;
    const auto* c = e.get()->get<Collider2D>();
    ASSERT_TRUE(c) << n;
    EXPECT_TRUE(c->isTrigger());
  }
}

// ---- played ----

class Level1BlockPlay : public ::testing::TestWithParam<std::string> {};

TEST_P(Level1BlockPlay, TheAutopilotCrossesRunsOfThisBlock) {
  const std::string& name = GetParam();
  const float length = *newBlockTable().distanceFor(name);
  std::vector<std::string> args = poolOf(name);
  // No portal: the bonus level would take the runner off this track.
  args.insert(args.end(), {"--autoplay", "--seed", "11", "--set",
                           "LevelInterface.LevelInterface.timenToScene=false"});
  const double seconds = 25;
  const LevelRun run = runLevel1(seconds, args);
  ASSERT_EQ(run.code, 0) << run.output;
  EXPECT_FALSE(run.died()) << name << ": the runner died at " << run.deathPlace();
  const json* runner = run.object("timen");
  ASSERT_TRUE(runner) << name;
  const float x = xOf(*runner);
  EXPECT_GT(x, -17 + 9.5 * seconds) << name << ": the runner was held up";
  // Every block chained so far was this one, and the runner got across many of them.
  int chained = 0;
  for (const json& o : run.dump["objects"]) {
    const std::string n = o["name"];
    if (!o["parent"].is_null() || !newBlockTable().distanceFor(n) || xOf(o) < 20) continue;
    EXPECT_EQ(n, name);
    ++chained;
  }
  EXPECT_GE(chained, 1) << name;
  EXPECT_GE(static_cast<int>((x - 23.3185f) / length), 8) << name;
}

INSTANTIATE_TEST_SUITE_P(Level1, Level1BlockPlay, ::testing::ValuesIn(blockNames()), paramName);

TEST(Level1Deaths, ThePlaceOfDeathOutlivesARestart) {
  // The countdown ends at 2 s on the opening's flat ground; R restarts the level, whose fields
  // start again from zero, but the log keeps where the runner fell.
  namespace fs = std::filesystem;
  const fs::path script = fs::temp_directory_path() / ("ms-restart-" + std::to_string(::getpid()));
  std::ofstream(script) << "6 key r\n";
  const LevelRun run = runLevel1(
      8, {"--input", script.string(), "--set", "LevelInterface.LevelInterface._timerDeath=2"});
  fs::remove(script);
  ASSERT_EQ(run.code, 0) << run.output;
  ASSERT_TRUE(run.died());
  EXPECT_EQ(run.dump["scenesLoaded"].size(), 2u) << "the level was restarted";
  const std::string place = run.deathPlace();
  float x = 0;
  float y = 0;
  ASSERT_EQ(std::sscanf(place.c_str(), "x %f, y %f", &x, &y), 2) << place;
  EXPECT_GT(x, 1.0f) << "the runner had run some way";
  EXPECT_NEAR(y, -3.7f, 0.5f) << "on the ground line";
}

TEST(Level1LaterPool, AboveTwelveHundredTheTrackComesFromTheLaterPool) {
  // Back from the bonus level with a stored score above 1200: every chained block is drawn
  // from the later pool, and the autopilot still gets through.
  const LevelRun run =
      runLevel1(30, {"--autoplay", "--seed", "5", "--pref", "levelname=1", "--pref", "Score=1500"});
  ASSERT_EQ(run.code, 0) << run.output;
  EXPECT_FALSE(run.died());
  // The later pool's slots, and the blocks the scene puts in them.
  std::set<std::string> later;
  for (const char* slot : {"blockB_1", "blockB_2", "blockB_3", "blockA_4", "blockB_5", "blockB_6",
                           "blockB_7", "blockA_8", "blockA_9"}) {
    const json block = run.controller(slot);
    ASSERT_TRUE(block.is_string()) << slot;
    later.insert(block.get<std::string>());
  }
  int chained = 0;
  for (const json& o : run.dump["objects"]) {
    const std::string n = o["name"];
    if (!o["parent"].is_null() || !newBlockTable().distanceFor(n)) continue;
    if (xOf(o) < 20) continue;  // the opening's own tile
    EXPECT_TRUE(later.count(n)) << n;
    ++chained;
  }
  EXPECT_GE(chained, 2);
}

}  // namespace
}  // namespace ms::test
