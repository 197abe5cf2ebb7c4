/*
 * Covers the pieces that continue the upper tiles, the floor and the backgrounds. The tile
 * chainers take their templates from the run controller at start, draw a slot on an exit, and
 * place a successor when the front marker is what left; the tests call the trigger methods
 * directly and watch the object count, the new object and the drawn index. Background reacts to a
 * marker entering instead. NewBGLevel6 and BGElementLeft create nothing: they move their own
 * object frame by frame, and the second also removes it on a trigger.
 */
#include "track/tile_chainers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "track_world.h"

namespace ms::test {
namespace {

// Every template field the tile chainers read, each given a template named after it.
const std::vector<NamedSlot> kTileSlots =
    slotsOf({SlotFamily::BgTale, SlotFamily::BgTaleLevel2, SlotFamily::Footer});

// A small scene: the run controller with a template in every tile field, the front and
// background markers and the runner.
class TileWorld : public TrackWorld {
 public:
  // By default all templates are called "Probe", so a successor can be found whichever slot was
  // drawn. With namedTemplates set, each is called after its field, so names reveal slots. Their
  // height of 33 and depth of 2 match no expected position.
  explicit TileWorld(bool namedTemplates = false) {
    hub = &levelInterface();
    for (const NamedSlot& s : kTileSlots) {
      GameObject* t = makeTemplate(namedTemplates ? s.name : "Probe", {0, 33, 2});
      hub->slot(s.slot) = TemplateRef(t);
    }
    // The markers and the runner are created up front, so they are already included in the object
    // counts the tests take later.
    frontMarker = object("NewLineAll");
    backgroundMarker = object("NewLineBackground");
    runner = object("timen");
  }

  // A piece with its trigger and behaviour, started.
  Behaviour& piece(std::string name, const char* behaviourName, Vec3 at) {
    GameObject* o = object(std::move(name), at, "BG_Tile");
    box(o, {4, 2});
    Behaviour& b = behaviour(o, behaviourName);
    // The tile chainers read the controller at this point, so a test that changes its fields has
    // to do so before calling piece.
    game.runPendingStarts();
    return b;
  }

  LevelInterface* hub = nullptr;
  GameObject* frontMarker = nullptr;
  GameObject* backgroundMarker = nullptr;
  GameObject* runner = nullptr;
};

// One piece and where its successor belongs: `distance` is added to the piece's x, while `height`
// is an absolute y. Tests that expect no successor fill both with 0 and do not read them.
struct TileCase {
  const char* behaviour;
  const char* piece;
  float distance;
  float height;
};

// The rows of the rules; the last two behaviours do not look at the piece's name.
const TileCase kTileCases[] = {
    {"NewBGTales", "BgTiles_1", 5.94f, 6},
    {"NewBGTales", "BgTiles_2", 4.95f, 6},
    {"NewBGTales", "BgTiles_3", 5.94f, 6},
    {"NewBGTales", "BgTiles_4", 3.96f, 6},
    {"NewBGTalesLevel2", "Block_up_1", 5.94f, 5.77f},
    {"NewBGTalesLevel2", "Block_up_2", 5.94f, 5.77f},
    {"NewBGTalesLevel2", "Block_up_3", 5.94f, 5.77f},
    {"NewBGTalesLevel4", "Upper_L4", 20.08f, 4.17f},
    {"NewBGTalesLevel4", "BgTiles_1(Clone)", 20.08f, 4.17f},
    {"NewDno", "Dno_1", 10.5f, -9.47f},
    {"NewDno", "", 10.5f, -9.47f},
};

// A piece at (7.25, 1, 0.5) called BgTiles_1 must give a successor at x 7.25 + 5.94, height 6 and
// depth 0: only x depends on the piece. Every row gets a new world, so the "Probe" found is that
// row's successor.
TEST(TileChainers, SuccessorLiesAtTheRowsDistanceAndHeight) {
  for (const TileCase& c : kTileCases) {
    SCOPED_TRACE(std::string(c.behaviour) + " " + c.piece);
    TileWorld w;
    Behaviour& b = w.piece(c.piece, c.behaviour, {7.25f, 1, 0.5f});
    const std::size_t before = w.game.objectCount();
    b.onTriggerExit(TrackWorld::collider(w.frontMarker));
    // Exactly one new object, so a piece that placed two on top of each other would fail.
    ASSERT_EQ(w.game.objectCount(), before + 1);
    const GameObject* s = w.game.findAny("Probe");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->position(), (Vec3{7.25f + c.distance, c.height, 0}));
  }
}

// For the two chainers that go by name, a number past the table, the other one's names and a clone
// suffix all end the row.
TEST(TileChainers, NamesOutsideTheirTableCreateNothing) {
  const TileCase cases[] = {
      {"NewBGTales", "BgTiles_5", 0, 0},       {"NewBGTales", "BgTiles_1(Clone)", 0, 0},
      {"NewBGTales", "Block_up_1", 0, 0},      {"NewBGTalesLevel2", "Block_up_4", 0, 0},
      {"NewBGTalesLevel2", "BgTiles_1", 0, 0},
  };
  for (const TileCase& c : cases) {
    SCOPED_TRACE(std::string(c.behaviour) + " " + c.piece);
    TileWorld w;
    Behaviour& b = w.piece(c.piece, c.behaviour, {0, 6, 0});
    const std::size_t before = w.game.objectCount();
    b.onTriggerExit(TrackWorld::collider(w.frontMarker));
    EXPECT_EQ(w.game.objectCount(), before);
  }
}

// Compares each pool with the controller's fields in order, then changes the controller to show
// that a started piece keeps what it read.
TEST(TileChainers, ReadTheirPoolOnceAtStartInOrder) {
  TileWorld w(true);
  auto& upper = static_cast<NewBGTales&>(w.piece("BgTiles_1", "NewBGTales", {}));
  auto& upper2 = static_cast<NewBGTalesLevel2&>(w.piece("Block_up_1", "NewBGTalesLevel2", {}));
  auto& upper4 = static_cast<NewBGTalesLevel4&>(w.piece("Upper", "NewBGTalesLevel4", {}));
  auto& floor = static_cast<NewDno&>(w.piece("Dno", "NewDno", {}));
  auto names = [](const std::vector<TemplateRef>& pool) {
    std::vector<std::string> out;
    for (const TemplateRef& t : pool) out.push_back(t.name());
    return out;
  };
  using Names = std::vector<std::string>;
  EXPECT_EQ(names(upper._newBlockTale), (Names{"bgTale_1", "bgTale_2", "bgTale_3", "bgTale_4"}));
  EXPECT_EQ(names(upper2._newBlockTale),
            (Names{"bgTale_lvl_2_1", "bgTale_lvl_2_2", "bgTale_lvl_2_3", "bgTale_lvl_2_4"}));
  // Level 4 keeps a single template, the first bgTale field, where the others keep a list.
  EXPECT_EQ(upper4._newBlockTale.name(), "bgTale_1");
  EXPECT_EQ(names(floor._newDno), (Names{"footer_1", "footer_2"}));

  // Later changes to the controller do not reach a started piece.
  w.hub->footer.fill(TemplateRef(w.makeTemplate("late")));
  floor.onTriggerExit(TrackWorld::collider(w.frontMarker));
  ASSERT_TRUE(floor._newFooter);
  // The name must come from the piece's own list at the drawn index, although the controller's
  // footers were all replaced by "late" just before the exit.
  EXPECT_EQ(floor._newFooter->name(),
            floor._newDno[static_cast<std::size_t>(floor._indexFooter)].name());
  EXPECT_NE(floor._newFooter->name(), "late");
}

// One piece can be left repeatedly. After each exit _newTaleBG refers to the newest successor and
// _indexBlock to the draw behind it, so the two have to agree eight times in a row. The successor
// also bears the plain template name, without a clone suffix.
TEST(TileChainers, SuccessorComesFromTheDrawnSlotUnderItsTemplateName) {
  TileWorld w(true);
  auto& upper = static_cast<NewBGTales&>(w.piece("BgTiles_3", "NewBGTales", {}));
  for (int i = 0; i < 8; ++i) {
    upper.onTriggerExit(TrackWorld::collider(w.frontMarker));
    ASSERT_TRUE(upper._newTaleBG);
    EXPECT_EQ(upper._newTaleBG->name(),
              upper._newBlockTale[static_cast<std::size_t>(upper._indexBlock)].name());
  }
}

TEST(TileChainers, EveryExitDrawsOnlyWhereThereIsAChoice) {
  TileWorld w;
  // A second generator with the default seed, which repeats the game's sequence as long as both
  // are asked for the same ranges in the same order.
  Random mirror(GameConfig{}.seed);
  auto& upper = static_cast<NewBGTales&>(w.piece("BgTiles_2", "NewBGTales", {}));
  auto& upper4 = static_cast<NewBGTalesLevel4&>(w.piece("Upper", "NewBGTalesLevel4", {}));
  auto& floor = static_cast<NewDno&>(w.piece("Dno", "NewDno", {}));
  const std::size_t before = w.game.objectCount();
  for (int i = 0; i < 4; ++i) {
    upper.onTriggerExit(TrackWorld::collider(w.runner));
    // Each round draws from four slots here and then from two for the floor. An extra or missing
    // draw in any piece shifts the game's sequence against the mirror, which is how a needless
    // draw by upper4 would come to light.
    EXPECT_EQ(upper._indexBlock, mirror.range(0, 4));
    upper4.onTriggerExit(TrackWorld::collider(w.runner));  // one template: no draw
    floor.onTriggerExit(TrackWorld::collider(w.runner));
    EXPECT_EQ(floor._indexFooter, mirror.range(0, 2));
  }
  // The runner's exits use up draws but must not build anything.
  EXPECT_EQ(w.game.objectCount(), before);
  EXPECT_FALSE(upper._newTaleBG);
  EXPECT_FALSE(upper4._newTaleBG);
  EXPECT_FALSE(floor._newFooter);
}

// The order of steps is the point: the piece starts in a world without a controller, and one with
// every field filled appears afterwards. The piece must not go looking for it later.
TEST(TileChainers, WithoutTheControllerAtStartTheRowEnds) {
  const TileCase cases[] = {
      {"NewBGTales", "BgTiles_1", 0, 0},
      {"NewBGTalesLevel2", "Block_up_1", 0, 0},
      {"NewBGTalesLevel4", "Upper", 0, 0},
      {"NewDno", "Dno", 0, 0},
  };
  for (const TileCase& c : cases) {
    SCOPED_TRACE(c.behaviour);
    TrackWorld w;
    GameObject* marker = w.object("NewLineAll");
    GameObject* p = w.object(c.piece);
    TrackWorld::box(p, {4, 2});
    Behaviour& b = w.behaviour(p, c.behaviour);
    w.game.runPendingStarts();
    // The controller turns up after the piece started: too late.
    LevelInterface& hub = w.levelInterface();
    const TemplateRef probe(w.makeTemplate("Probe"));
    for (const NamedSlot& s : kTileSlots) hub.slot(s.slot) = probe;
    // Counted after the controller and the probe template were added, so neither affects the
    // comparison.
    const std::size_t before = w.game.objectCount();
    // Two exits, so that a lookup merely put off until the first one would show on the second.
    b.onTriggerExit(TrackWorld::collider(marker));
    b.onTriggerExit(TrackWorld::collider(marker));
    EXPECT_EQ(w.game.objectCount(), before);
  }
}

TEST(TileChainers, EmptyTemplateEndsTheRow) {
  TileWorld w;
  // Has to happen before the piece is created, since the pool is read at its start. Level 4 uses
  // this one field, so there is no other template it could draw.
  w.hub->bgTale[0] = TemplateRef();
  Behaviour& b = w.piece("Upper", "NewBGTalesLevel4", {});
  const std::size_t before = w.game.objectCount();
  b.onTriggerExit(TrackWorld::collider(w.frontMarker));
  EXPECT_EQ(w.game.objectCount(), before);
}

// ---- Background ----

TEST(Background, ChainsWhenTheBackgroundMarkerEntersNotWhenItLeaves) {
  TileWorld w;
  GameObject* next = w.makeTemplate("BigBack", {3, 3, 3});
  auto& bg = static_cast<Background&>(w.piece("Back_1", "Background", {10, 2, 0}));
  // Assigned after the piece was started and still used below, so a Background looks at this field
  // when the marker enters and not at its start.
  bg.newBackground = TemplateRef(next);
  const std::size_t before = w.game.objectCount();

  // Three events that must do nothing: the right marker leaving, and the front marker entering and
  // leaving. The tile chainers would answer the last one.
  bg.onTriggerExit(TrackWorld::collider(w.backgroundMarker));
  bg.onTriggerEnter(TrackWorld::collider(w.frontMarker));
  bg.onTriggerExit(TrackWorld::collider(w.frontMarker));
  EXPECT_EQ(w.game.objectCount(), before);
  EXPECT_FALSE(bg._newBG);

  bg.onTriggerEnter(TrackWorld::collider(w.backgroundMarker));
  EXPECT_EQ(w.game.objectCount(), before + 1);
  ASSERT_TRUE(bg._newBG);
  // The template's own position of (3, 3, 3) is not kept.
  EXPECT_EQ(bg._newBG->position(), (Vec3{51, -1, 0}));
  // Unlike the successors of the tile chainers, this one carries the clone suffix.
  EXPECT_EQ(bg._newBG->name(), std::string("BigBack") + Game::kCloneSuffix);
}

// newBackground is left unset, so the right marker entering must be passed over quietly.
TEST(Background, WithoutANextBackgroundNothingIsCreated) {
  TileWorld w;
  auto& bg = static_cast<Background&>(w.piece("Back_1", "Background", {}));
  const std::size_t before = w.game.objectCount();
  bg.onTriggerEnter(TrackWorld::collider(w.backgroundMarker));
  EXPECT_EQ(w.game.objectCount(), before);
}

// ---- NewBGLevel6 ----

TEST(NewBGLevel6, WrapsForwardOnceFarBehindTheCamera) {
  // What counts is how far the piece lies behind the camera: 59.5 leaves it in place and 59.6
  // moves it 127 forward from its own x. So with the camera at 100 a piece at 40 goes to 167,
  // while one at 40.5 stays. At 200 it is moved by 127 just once in the frame, though it is still
  // 73 behind afterwards. A camera to the left of the piece moves nothing.
  struct Case {
    float cameraX;
    float pieceX;
    float expectedX;
  };
  const Case cases[] = {
      {0, 0, 0},   {59.5f, 0, 0},       {59.6f, 0, 127},     {200, 0, 127},
      {-80, 0, 0}, {100, 40, 40 + 127}, {100, 40.5f, 40.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("camera " + std::to_string(c.cameraX) + " piece " + std::to_string(c.pieceX));
    TrackWorld w;
    w.object("Main Camera", {c.cameraX, 0, -10})->add<Camera>();
    GameObject* piece = w.object("back6", {c.pieceX, 2.5f, 3});
    w.behaviour(piece, "NewBGLevel6");
    TrackWorld::step(w.game);
    // A wrapped piece ends at depth 0, one that stays keeps its depth of 3, and the height is
    // unchanged in both cases.
    const float z = c.expectedX == c.pieceX ? 3.0f : 0.0f;
    EXPECT_EQ(piece->position(), (Vec3{c.expectedX, 2.5f, z}));
  }
}

// At -500 the piece would be far behind a camera at 0, so a missing camera must not be read as one
// standing at the origin.
TEST(NewBGLevel6, WithoutTheCameraStaysPut) {
  TrackWorld w;
  GameObject* piece = w.object("back6", {-500, 1, 0});
  w.behaviour(piece, "NewBGLevel6");
  TrackWorld::step(w.game, 3);
  EXPECT_EQ(piece->position(), (Vec3{-500, 1, 0}));
}

// ---- BGElementLeft ----

TEST(BGElementLeft, DriftsTwoUnitsPerSecondOfGameTime) {
  TrackWorld w;
  GameObject* e = w.object("cloud", {4, 3, 0});
  w.behaviour(e, "BGElementLeft");
  w.game.frame(0.5f);
  EXPECT_EQ(e->position(), (Vec3{3, 3, 0}));
  w.game.setTimeScale(0);
  for (int i = 0; i < 5; ++i) w.game.frame(0.5f);
  EXPECT_EQ(e->position(), (Vec3{3, 3, 0}));
}

// The name has to match in full: "DestroyObjects" begins with "DestroyObj" and still must not
// remove the cloud.
TEST(BGElementLeft, RemovedOnlyByDestroyObj) {
  TrackWorld w;
  GameObject* e = w.object("cloud");
  Behaviour& drift = w.behaviour(e, "BGElementLeft");
  ObjectRef watch(e);
  drift.onTriggerEnter(TrackWorld::collider(w.object("NewLineAll")));
  drift.onTriggerEnter(TrackWorld::collider(w.object("DestroyObjects")));
  // Removal waits for the end of the frame, so a step is needed before the reference can show that
  // the cloud survived the first two.
  TrackWorld::step(w.game);
  ASSERT_TRUE(watch);
  drift.onTriggerEnter(TrackWorld::collider(w.object("DestroyObj")));
  TrackWorld::step(w.game);
  EXPECT_FALSE(watch);
}

}  // namespace
}  // namespace ms::test
