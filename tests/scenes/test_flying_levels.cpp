// The flying levels, "Level_5" (the ocean, the jet runner) and "Level_6" (the dump, the tilting
// flyer): their wiring and view, their block templates against the chaining tables, and the
// autopilot flying through runs of every block.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "app/registry.h"
#include "engine/game.h"
#include "engine/game_host.h"
#include "level_run.h"
#include "project_templates.h"
#include "runner/flying_runners.h"
#include "track/block_chainers.h"

namespace ms::test {
namespace {

// The level-specific facts the tests need, so one test body can serve both flying levels. The
// table is held as a function pointer, so building kLevels only takes addresses and each table is
// fetched when a test or a name list asks for it.
struct FlyingLevel {
  const char* scene;
  const char* controller;
  const BlockChainTable& (*table)();
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// FlyingLevel; without it a failing case would be printed as raw bytes.
void PrintTo(const FlyingLevel& level, std::ostream* os) {
  *os << level.scene;
}

// BlockCase keeps pointers into this array, so it needs static storage. The order matters too: the
// ocean test takes element 0 as its level.
const FlyingLevel kLevels[] = {
    {"Level_5", "PlayerControllerGravitation2", &newBlock5Table},
    {"Level_6", "PlayerControllerGravitation", &newBlock6Table},
};

// Keeps the order of the table's rows, because the wiring test matches the scene's pool slots to
// these names by position.
std::vector<std::string> namesOf(const FlyingLevel& level) {
  std::vector<std::string> out;
  for (const BlockDistance& d : level.table().distances) out.emplace_back(d.name);
  return out;
}

// The extra arguments go after the common ones. std::to_string writes six decimals, so 0.1 reaches
// the command line as "0.100000".
LevelRun runLevel(const FlyingLevel& level, double seconds, std::vector<std::string> extra = {}) {
  std::vector<std::string> args{"--scene", level.scene, "--seconds", std::to_string(seconds)};
  args.insert(args.end(), extra.begin(), extra.end());
  return runHeadless(args);
}

/// --set arguments that fill blockA_1 .. blockA_10 with one block.
std::vector<std::string> tenOf(const std::string& block) {
  // Two arguments per slot, twenty in all. For a block X the first pair is --set and
  // LevelInterface.LevelInterface.blockA_1={"template":"X"}.
  std::vector<std::string> out;
  for (int n = 1; n <= 10; ++n) {
    out.push_back("--set");
    out.push_back("LevelInterface.LevelInterface.blockA_" + std::to_string(n) +
                  "={\"template\":\"" + block + "\"}");
  }
  return out;
}

/// The chained blocks of a run (root objects named in the table), left to right.
std::vector<const json*> chainedBlocks(const LevelRun& run, const FlyingLevel& level) {
  // The pointers lead into run.dump, so the run must outlive the returned list; callers keep it in
  // a named local rather than passing a temporary.
  std::vector<const json*> out;
  for (const json& o : run.dump["objects"]) {
    if (o["parent"].is_null() && level.table().distanceFor(o["name"].get<std::string>())) {
      out.push_back(&o);
    }
  }
  std::sort(out.begin(), out.end(), [](const json* a, const json* b) { return xOf(*a) < xOf(*b); });
  return out;
}

class FlyingLevelScene : public ::testing::TestWithParam<FlyingLevel> {};

TEST_P(FlyingLevelScene, LoadsWithTheFlyerAndItsPoolWired) {
  const FlyingLevel& level = GetParam();
  const LevelRun run = runLevel(level, 0.1);
  ASSERT_EQ(run.code, 0) << run.output;
  const json* runner = run.object("timen");
  ASSERT_TRUE(runner);
  EXPECT_EQ((*runner)["tag"], "Player");
  ASSERT_TRUE((*runner)["behaviours"].contains(level.controller)) << level.scene;
  const json& flyer = (*runner)["behaviours"][level.controller];
  EXPECT_EQ(flyer["levelInterface"], "LevelInterface");
  // Only the jet runner's controller is asked for a jetpack field; the tilting flyer's row skips
  // this check.
  if (std::string(level.controller) == "PlayerControllerGravitation2") {
    EXPECT_EQ(flyer["jetpack"], "timen/Jet") << "the jet's particles are the runner's";
  }
  const std::vector<std::string> names = namesOf(level);
  // Slots count from 1 and names from 0, so blockA_1 must hold the table's first block. The table
  // needs at least ten rows, since names is indexed without a bounds check.
  for (int n = 1; n <= 10; ++n) {
    EXPECT_EQ(run.controller("blockA_" + std::to_string(n)), names[static_cast<size_t>(n - 1)]);
  }
  EXPECT_TRUE(run.object("DefeatCanvas")) << "a full defeat screen";
  EXPECT_TRUE(run.object("HUD/ScoreText"));
}

TEST_P(FlyingLevelScene, TheViewHoldsTheWholeBandFromTheFallLimitToTheCeiling) {
  const FlyingLevel& level = GetParam();
  // Climb to the ceiling, then fall: the camera must not follow the flyer's height.
  namespace fs = std::filesystem;
  // The process id keeps test processes running side by side from overwriting each other's script.
  const fs::path script = fs::temp_directory_path() / ("ms-fly-" + std::to_string(::getpid()));
  // The temporary stream closes at the end of this statement, so the script is fully written
  // before the first run reads it.
  std::ofstream(script) << "0 down space\n1.4 up space\n";
  // Each pass is a fresh run from the start, stopped at another point of the same flight: at 0.5 s
  // space is still held, at 1.5 s it has been up for 0.1 s, and at 2.2 s the flyer has had 0.8 s
  // without lift.
  for (double seconds : {0.5, 1.5, 2.2}) {
    SCOPED_TRACE(seconds);
    const LevelRun run = runLevel(level, seconds, {"--input", script.string()});
    const json* camera = run.object("Main Camera");
    const json* runner = run.object("timen");
    ASSERT_TRUE(camera && runner);
    // This is the full height of the view, so half of it lies on each side of the camera's y.
    const float height = (*camera)["components"]["Camera"]["height"].get<float>();
    const float y = yOf(*camera);
    // The band and the flyer's body around it (about 0.8 u up and down).
    EXPECT_LE(y - height / 2, FlightRules::kFallLimit - 0.8f);
    EXPECT_GE(y + height / 2, FlightRules::kCeiling + 0.8f + 1.5f) << "room for the display";
    EXPECT_NEAR(xOf(*camera) - xOf(*runner), 6, 1e-3) << "the runner stays near the left";
    EXPECT_LE(yOf(*runner), FlightRules::kCeiling + 1e-3) << "the ceiling holds";
  }
  fs::remove(script);
}

TEST_P(FlyingLevelScene, WithoutInputTheFlyerSinksBelowTheLimitAndTheRunEnds) {
  const LevelRun run = runLevel(GetParam(), 3);
  ASSERT_EQ(run.code, 0) << run.output;
  ASSERT_TRUE(run.died());
  float x = 0;
  float y = 0;
  // sscanf returns how many numbers it filled in. Asking for 2 makes a changed text format fail
  // here, instead of letting the zeros set above reach the height checks.
  ASSERT_EQ(std::sscanf(run.deathPlace().c_str(), "x %f, y %f", &x, &y), 2);
  EXPECT_LT(y, FlightRules::kFallLimit);
  EXPECT_GT(y, FlightRules::kFallLimit - 0.5f) << "at the limit, not somewhere far below";
  EXPECT_FALSE(run.object("timen"));
  const json* defeat = run.object("DefeatCanvas");
  ASSERT_TRUE(defeat);
  EXPECT_TRUE((*defeat)["activeInHierarchy"].get<bool>()) << "the defeat screen shows";
  // Exactly one: a death counted again on a later frame would fail here.
  EXPECT_EQ(run.dump["prefs"]["CountDeath"], 1);
}

TEST_P(FlyingLevelScene, AFlyerHeldAtTheCeilingIsNeverPinnedWithTheWorldStandingStill) {
  // Held at the top the whole run: the first wall hanging across the ceiling either kills the
  // flyer at its face or lets it past; it never holds it in place while the countdown runs.
  namespace fs = std::filesystem;
  const fs::path script = fs::temp_directory_path() / ("ms-hold-" + std::to_string(::getpid()));
  // There is no "up" line, so the key stays down until the run ends.
  std::ofstream(script) << "0 down space\n";
  for (const char* seed : {"1", "2"}) {
    SCOPED_TRACE(seed);
    const double seconds = 8;
    const LevelRun run =
        runLevel(GetParam(), seconds, {"--input", script.string(), "--seed", seed});
    ASSERT_EQ(run.code, 0) << run.output;
    // Dying at the wall is one of the two accepted outcomes, so only a surviving flyer has its
    // distance checked.
    if (run.died()) continue;
    const json* runner = run.object("timen");
    ASSERT_TRUE(runner);
    // After 8 s the bound is -17 + 9 * 8 = 55. A flyer pinned against a wall early on would still
    // be alive but short of that x.
    EXPECT_GT(xOf(*runner), -17 + 9 * seconds) << "the flyer was held up";
  }
  fs::remove(script);
}

TEST_P(FlyingLevelScene, TheDefeatScreensRunAgainReloadsThisLevel) {
  const FlyingLevel& level = GetParam();
  namespace fs = std::filesystem;
  const fs::path script = fs::temp_directory_path() / ("ms-again-" + std::to_string(::getpid()));
  // With no keys pressed the flyer sinks and dies first, which brings up the screen holding
  // Restart. The run ends 0.2 s after the click, leaving time for the reload but not for a second
  // death.
  std::ofstream(script) << "2.5 click Restart\n";
  const LevelRun run = runLevel(level, 2.7, {"--input", script.string()});
  // The run is over, so the script can go now, before a failing ASSERT can leave the test early.
  fs::remove(script);
  ASSERT_EQ(run.code, 0) << run.output;
  const json& loaded = run.dump["scenesLoaded"];
  // One entry for the opening load and one for the reload. The size is asserted first because the
  // next line reads index 1.
  ASSERT_EQ(loaded.size(), 2u) << loaded;
  EXPECT_EQ(loaded[1], level.scene);
  EXPECT_TRUE(run.object("timen")) << "a new run with a new flyer";
}

TEST_P(FlyingLevelScene, TheTrackChainsAtTheTableDistancesAndHeights) {
  const FlyingLevel& level = GetParam();
  // The templates' own heights, read from the project.
  GameConfig config;
  // This game never runs a frame; it only supplies templates for the height lookup below.
  config.scenesDir = std::string(MS_SOURCE_DIR) + "/scenes";
  Game game(config);
  registerGameBehaviours(game.registry());
  ASSERT_EQ(game.host().loadProject(), "");

  // The clean-up line removes what lies behind: the same run looked at several times shows
  // the chain block by block.
  std::map<float, std::string> chain;  // x -> name
  // A block lives about 7 s between its creation and its removal: look every 6 s.
  for (double seconds : {6.0, 12.0, 18.0, 24.0, 30.0, 36.0, 42.0}) {
    // The seed has to be the same on every pass: each longer run then repeats the shorter ones,
    // and their blocks can be merged into one chain. Different seeds would mix unrelated chains.
    const LevelRun run = runLevel(level, seconds, {"--autoplay", "--seed", "5"});
    ASSERT_EQ(run.code, 0) << run.output;
    EXPECT_FALSE(run.died()) << "the runner died at " << run.deathPlace();
    for (const json* b : chainedBlocks(run, level)) {
      const std::string name = (*b)["name"];
      // A table with a fixed height wins over the template's own y. The argument of value_or is
      // evaluated either way, so the template must exist even when the table sets a height.
      const float expectedY =
          level.table().height.value_or(game.findTemplate(name).get()->localPosition().y);
      EXPECT_FLOAT_EQ(yOf(*b), expectedY) << name << " at " << xOf(*b);
      // Rounding to a thousandth gives a block seen in two runs a single key: 36.00004 and
      // 35.99996 both become 36. Unrounded, it would count as two blocks almost no distance apart.
      chain[std::round(xOf(*b) * 1000) / 1000] = name;
    }
  }
  ASSERT_GE(chain.size(), 10u);
  std::map<std::string, int> seen;
  // Each block is compared with the one before it, and the distance belongs to the earlier block.
  // One missed between two looks would show up as a gap of two distances. The tolerance leaves
  // room for the rounding of both keys, up to 0.0005 each.
  for (auto it = std::next(chain.begin()); it != chain.end(); ++it) {
    const auto before = std::prev(it);
    ++seen[it->second];
    EXPECT_NEAR(it->first - before->first, *level.table().distanceFor(before->second), 2e-3)
        << before->second << " then " << it->second;
  }
  EXPECT_GE(seen.size(), 4u) << "drawn from the pool";
}

INSTANTIATE_TEST_SUITE_P(Flying, FlyingLevelScene, ::testing::ValuesIn(kLevels),
                         [](const auto& info) { return std::string(info.param.scene); });

TEST(Level5Ocean, FishShoalsComeFromTheSpawnerAtTheRightEdgeWithAllElevenKinds) {
  const LevelRun run = runLevel(kLevels[0], 8, {"--autoplay"});
  ASSERT_EQ(run.code, 0) << run.output;
  const std::string spawner = "Main Camera/FishSpawn";
  for (int n = 1; n <= 11; ++n) {
    // The first six are the small shoals; all eleven once the score reaches 2500.
    EXPECT_EQ(run.field(spawner, "NewFishSpawn", "fish_" + std::to_string(n)),
              "OceanFish_" + std::to_string(n));
  }
  const json* camera = run.object("Main Camera");
  ASSERT_TRUE(camera);
  int fish = 0;
  for (const json& o : run.dump["objects"]) {
    const std::string name = o["name"];
    // rfind from position 0 is a "starts with" test. The prefix is 10 characters long, so
    // substr(10) below leaves the number: "OceanFish_4" gives 4.
    if (!o["parent"].is_null() || name.rfind("OceanFish_", 0) != 0) continue;
    ++fish;
    EXPECT_GE(std::stoi(name.substr(10)), 1);
    EXPECT_LE(std::stoi(name.substr(10)), 6) << "a score this low draws the small shoals";
    EXPECT_GE(yOf(o), -4 - 1e-3);
    EXPECT_LE(yOf(o), 7 + 1e-3);
    EXPECT_LT(xOf(o), xOf(*camera) + 16 + 1e-3) << "born at the right edge, swimming left";
  }
  // Without this the loop above would pass on a scene with no fish at all.
  EXPECT_GE(fish, 1);
}

// ---- the templates ----

struct BlockCase {
  // Points at an element of kLevels, which lives as long as the program, so cases can be copied
  // freely.
  const FlyingLevel* level;
  std::string name;
};

void PrintTo(const BlockCase& c, std::ostream* os) {
  *os << c.name;
}

std::vector<BlockCase> allBlocks() {
  std::vector<BlockCase> out;
  for (const FlyingLevel& level : kLevels) {
    // The outer loop variable must stay a reference: the address stored here is then that of the
    // array element, not of a copy that dies with the iteration.
    for (const std::string& n : namesOf(level)) out.push_back({&level, n});
  }
  return out;
}

// GoogleTest wants unique case names made of letters, digits and underscores, so no block name may
// appear in both levels' tables.
std::string blockName(const ::testing::TestParamInfo<BlockCase>& info) {
  return info.param.name;
}

// The fixture supplies game_ and error_; each test asserts that error_ is empty before it looks up
// a template.
class FlyingBlocks : public ProjectTemplates<BlockCase> {};

TEST_P(FlyingBlocks, SpansItsDistanceUnderACeilingAndOpensAtBothEnds) {
  ASSERT_EQ(error_, "");
  const BlockCase& c = GetParam();
  const TemplateRef t = game_->findTemplate(c.name);
  ASSERT_TRUE(t) << c.name;
  const GameObject& block = *t.get();
  const float length = *c.level->table().distanceFor(c.name);
  // Child positions are relative to the block. Adding the root's y puts heights on the same scale
  // as FlightRules, while x stays measured from the block's start.
  const float rootY = block.localPosition().y;
  const auto* chainer = block.get<BlockChainer>();
  ASSERT_TRUE(chainer) << "it chains its successor";
  // Compares addresses: it must be the very same table object, not one with equal contents.
  EXPECT_EQ(&chainer->table(), &c.level->table()) << "with its level's table";
  EXPECT_EQ(block.tag(), "TileGround") << "the tile end line removes it with its pieces";

  std::vector<std::pair<float, float>> ceiling;  // the ceiling pieces' spans
  for (const auto& child : block.children()) {
    const GameObject& piece = *child;
    const auto* col = piece.get<Collider2D>();
    if (!col) continue;
    const Vec3 p = piece.localPosition();
    const auto* b = dynamic_cast<const BoxCollider2D*>(col);
    // A piece's collider has to be a box or a circle, as the second cast is used unchecked. A
    // circle's radius serves as both half width and half height.
    const float hw = b ? b->size().x / 2 : dynamic_cast<const CircleCollider2D*>(col)->radius();
    const float hh = b ? b->size().y / 2 : hw;
    const float x0 = p.x - hw, x1 = p.x + hw, y0 = rootY + p.y - hh, y1 = rootY + p.y + hh;
    EXPECT_GE(x0, -1e-3) << piece.name();
    EXPECT_LE(x1, length + 1e-3) << piece.name();
    if (piece.layer() == game_->layerIndex("Ceiling")) {
      // Its underside meets the flyer's top at the ceiling.
      ceiling.emplace_back(x0, x1);
      EXPECT_NEAR(y0, FlightRules::kCeiling + 0.5f, 1e-3);
      // Ceiling pieces must reach the block's ends, so they skip the clearance rule below.
      continue;
    }
    if (piece.tag() == "DeathCol") {
      EXPECT_TRUE(col->isTrigger()) << piece.name();
    }
    // Walls and hazards keep clear of the block's ends in the middle of the band, so any
    // block can follow any other.
    const bool blocking = !col->isTrigger() || piece.tag() == "DeathCol";
    // Only pieces that reach into y -3 to 4 are held to this. In a block 30 long they must lie
    // within x 4 to 26, so two neighbours leave at least 8 clear units around their joint. A floor
    // piece from y -5 to -3.5 is exempt.
    if (blocking && y1 > -3 && y0 < 4) {
      EXPECT_GE(x0, 4 - 1e-3) << piece.name();
      EXPECT_LE(x1, length - 4 + 1e-3) << piece.name();
    }
  }
  // The ceiling pieces cover the whole block, end to end, without a gap.
  std::sort(ceiling.begin(), ceiling.end());
  ASSERT_FALSE(ceiling.empty()) << c.name;
  EXPECT_NEAR(ceiling.front().first, 0, 1e-3);
  // Sorted by left edge, each piece must start where the previous one ends, so an overlap fails
  // just as a gap does.
  for (std::size_t i = 1; i < ceiling.size(); ++i) {
    EXPECT_NEAR(ceiling[i].first, ceiling[i - 1].second, 1e-3) << c.name << " piece " << i;
  }
  EXPECT_NEAR(ceiling.back().second, length, 1e-3);
}

TEST_P(FlyingBlocks, EveryWallHangingIntoTheBandHasADeadlyLeadingFace) {
  // A flyer held at the ceiling meets a hanging wall's left face; were the face only solid,
  // it would pin the flyer there with the world standing still.
  ASSERT_EQ(error_, "");
  const BlockCase& c = GetParam();
  const GameObject& block = *game_->findTemplate(c.name).get();
  const float rootY = block.localPosition().y;
  struct Span {
    float x0, x1, y0, y1;
  };
  // Includes the collider's offset: a piece at x 10 with offset 0.5 and width 2 spans 9.5 to 11.5.
  auto spanOf = [&](const GameObject& piece, const BoxCollider2D& b) {
    const Vec3 p = piece.localPosition();
    const Vec2 h{b.size().x / 2, b.size().y / 2};
    return Span{p.x + b.offset().x - h.x, p.x + b.offset().x + h.x,
                rootY + p.y + b.offset().y - h.y, rootY + p.y + b.offset().y + h.y};
  };
  std::vector<Span> hanging, deadly;
  for (const auto& child : block.children()) {
    const auto* b = child->get<BoxCollider2D>();
    if (!b || child->layer() == game_->layerIndex("Ceiling")) continue;
    const Span s = spanOf(*child, *b);
    if (child->tag() == "DeathCol" && b->isTrigger()) deadly.push_back(s);
    // A wall counts as hanging when it is solid and crosses the ceiling height, with its top more
    // than 1 above it and its bottom below it.
    if (child->tag() == "TileGround" && !b->isTrigger() && s.y1 > FlightRules::kCeiling + 1 &&
        s.y0 < FlightRules::kCeiling) {
      hanging.push_back(s);
    }
  }
  for (const Span& wall : hanging) {
    // The deadly strip must straddle the wall's left edge, so the flyer touches it before the
    // solid face. It may end at most 0.5 above the wall's bottom and must reach 0.5 above the
    // ceiling. For a wall from x 12 down to y 1, a strip over x 11.8 to 12.2 starting at y 1.4
    // passes; one starting at x 12 does not.
    const bool faced = std::any_of(deadly.begin(), deadly.end(), [&](const Span& d) {
      return d.x0 < wall.x0 && d.x1 > wall.x0 && d.y0 <= wall.y0 + 0.5f &&
             d.y1 >= FlightRules::kCeiling + 0.5f;
    });
    EXPECT_TRUE(faced) << c.name << ": the wall from x " << wall.x0 << " down to y " << wall.y0;
  }
}

INSTANTIATE_TEST_SUITE_P(Flying, FlyingBlocks, ::testing::ValuesIn(allBlocks()), blockName);

// ---- played ----

class FlyingBlockPlay : public ::testing::TestWithParam<BlockCase> {};

TEST_P(FlyingBlockPlay, TheAutopilotFliesThroughRunsOfThisBlock) {
  const BlockCase& c = GetParam();
  const float length = *c.level->table().distanceFor(c.name);
  // With the same block in all ten slots, whatever the level draws next is the block under test.
  std::vector<std::string> args = tenOf(c.name);
  args.insert(args.end(), {"--autoplay", "--seed", "11"});
  const double seconds = 25;
  const LevelRun run = runLevel(*c.level, seconds, args);
  ASSERT_EQ(run.code, 0) << run.output;
  EXPECT_FALSE(run.died()) << c.name << ": the runner died at " << run.deathPlace();
  const json* runner = run.object("timen");
  ASSERT_TRUE(runner) << c.name;
  const float x = xOf(*runner);
  // After 25 s the bound is -17 + 9.5 * 25 = 220.5.
  EXPECT_GT(x, -17 + 9.5 * seconds) << c.name << ": the runner was held up";
  const std::vector<const json*> blocks = chainedBlocks(run, *c.level);
  int chained = 0;
  for (const json* b : blocks) {
    // Blocks at x 1 or less are left out; those beyond must all be the one the pool was filled
    // with.
    if (xOf(*b) > 1) {
      EXPECT_EQ((*b)["name"], c.name);
      ++chained;
    }
  }
  EXPECT_GE(chained, 1);
  // The cast drops the fraction: x 220.5 with a length of 30 gives 7. At that x, blocks up to
  // 36.75 long still reach 6.
  EXPECT_GE(static_cast<int>(x / length), 6) << c.name << ": blocks crossed";
  // Keys were taken on the way (20 points each).
  EXPECT_GT(run.controller("keys").get<int>(), 0);
}

INSTANTIATE_TEST_SUITE_P(Flying, FlyingBlockPlay, ::testing::ValuesIn(allBlocks()), blockName);

}  // namespace
}  // namespace ms::test
