#include "track/tile_chainers.h"

#include "run/contract_names.h"
#include "run/scene_steps.h"

namespace ms {

namespace {

// The tile slots of the run controller, by number from 1.
constexpr PoolSlot tale(int number) {
  return {SlotFamily::BgTale, number};
}
constexpr PoolSlot taleLevel2(int number) {
  return {SlotFamily::BgTaleLevel2, number};
}
constexpr PoolSlot footer(int number) {
  return {SlotFamily::Footer, number};
}

// ---- tile tables ----

constexpr PoolSlot kUpperPool[] = {tale(1), tale(2), tale(3), tale(4)};
constexpr TileRow kUpperRows[] = {
    {"BgTiles_1", 5.94f, 6.0f},
    {"BgTiles_2", 4.95f, 6.0f},
    {"BgTiles_3", 5.94f, 6.0f},
    {"BgTiles_4", 3.96f, 6.0f},
};
constexpr TilePlan kUpperPlan{kUpperPool, kUpperRows};

constexpr PoolSlot kUpperPoolLevel2[] = {taleLevel2(1), taleLevel2(2), taleLevel2(3),
                                         taleLevel2(4)};
constexpr TileRow kUpperRowsLevel2[] = {
    {"Block_up_1", 5.94f, 5.77f},
    {"Block_up_2", 5.94f, 5.77f},
    {"Block_up_3", 5.94f, 5.77f},
};
constexpr TilePlan kUpperPlanLevel2{kUpperPoolLevel2, kUpperRowsLevel2};

constexpr PoolSlot kUpperPoolLevel4[] = {tale(1)};
constexpr TileRow kUpperRowsLevel4[] = {{{}, 20.08f, 4.17f}};  // any name
constexpr TilePlan kUpperPlanLevel4{kUpperPoolLevel4, kUpperRowsLevel4};

constexpr PoolSlot kFloorPool[] = {footer(1), footer(2)};
constexpr TileRow kFloorRows[] = {{{}, 10.5f, -9.47f}};  // any name
constexpr TilePlan kFloorPlan{kFloorPool, kFloorRows};

// ---- backgrounds ----

constexpr float kBackgroundDistance = 41.0f;
constexpr float kBackgroundHeight = -1.0f;
// A level-6 piece wraps when it is this far behind the camera, by the width of all pieces.
constexpr float kWrapBehind = 59.5f;
constexpr float kWrapWidth = 127.0f;
constexpr float kDriftSpeed = 2.0f;  // units per second, leftward

// ---- the shared tile step ----

// Reads the plan's pool into slots, in the plan's order; leaves them empty without a
// controller.
void readPool(Game& game, const TilePlan& plan, std::vector<TemplateRef>& slots) {
  LevelInterface* controller = findLevelInterface(game);
  if (!controller) return;
  slots.clear();
  for (PoolSlot slot : plan.pool) slots.push_back(controller->slot(slot));
}

// The step of every tile chainer on a trigger exit. `drawn` receives the slot drawn at every
// exit; a single-template row passes null and always uses slot 0.
void tileStep(Behaviour& piece, Collider2D& other, const TilePlan& plan,
              std::span<const TemplateRef> pool, int* drawn, ObjectRef& last) {
  Game& game = piece.game();
  if (drawn) *drawn = game.random().range(0, static_cast<int>(plan.pool.size()));
  if (other.object().name() != names::NewLineAll) return;
  GameObject& self = piece.object();
  const TileRow* row = plan.rowFor(self.name());
  if (!row) return;
  const std::size_t slot = drawn ? static_cast<std::size_t>(*drawn) : 0;
  if (slot >= pool.size()) return;
  const TemplateRef source = pool[slot];
  GameObject* clone =
      cloneNamedAt(game, source, {self.position().x + row->distance, row->height, 0});
  if (!clone) return;  // an empty slot ends the row here
  last = clone;
}

}  // namespace

const TileRow* TilePlan::rowFor(std::string_view name) const {
  for (const TileRow& row : rows) {
    if (row.name.empty() || row.name == name) return &row;
  }
  return nullptr;
}

// ---- upper rows of levels 1 and 2 ----

void UpperTileChainer::describe(Fields& f) {
  f.priv("_newBlockTale", _newBlockTale);
  f.priv("_newTaleBG", _newTaleBG);
  f.priv("_indexBlock", _indexBlock);
}

void UpperTileChainer::onStart() {
  readPool(game(), *plan_, _newBlockTale);
}

void UpperTileChainer::onTriggerExit(Collider2D& other) {
  tileStep(*this, other, *plan_, _newBlockTale, &_indexBlock, _newTaleBG);
}

NewBGTales::NewBGTales() : UpperTileChainer(kUpperPlan) {}
NewBGTalesLevel2::NewBGTalesLevel2() : UpperTileChainer(kUpperPlanLevel2) {}

// ---- upper row of level 4 ----

void NewBGTalesLevel4::describe(Fields& f) {
  f.priv("_newBlockTale", _newBlockTale);
  f.priv("_newTaleBG", _newTaleBG);
}

void NewBGTalesLevel4::onStart() {
  if (LevelInterface* controller = findLevelInterface(game())) {
    _newBlockTale = controller->slot(kUpperPoolLevel4[0]);
  }
}

void NewBGTalesLevel4::onTriggerExit(Collider2D& other) {
  tileStep(*this, other, kUpperPlanLevel4, std::span(&_newBlockTale, 1), nullptr, _newTaleBG);
}

// ---- floor row ----

void NewDno::describe(Fields& f) {
  f.priv("_newDno", _newDno);
  f.priv("_newFooter", _newFooter);
  f.priv("_indexFooter", _indexFooter);
}

void NewDno::onStart() {
  readPool(game(), kFloorPlan, _newDno);
}

void NewDno::onTriggerExit(Collider2D& other) {
  tileStep(*this, other, kFloorPlan, _newDno, &_indexFooter, _newFooter);
}

// ---- backgrounds ----

void Background::describe(Fields& f) {
  f("newBackground", newBackground);
  f.priv("_newBG", _newBG);
}

void Background::onTriggerEnter(Collider2D& other) {
  if (other.object().name() != names::NewLineBackground) return;
  const Vec3 at{object().position().x + kBackgroundDistance, kBackgroundHeight, 0};
  if (GameObject* clone = cloneAt(game(), newBackground, at)) _newBG = clone;
}

void NewBGLevel6::onFrame() {
  const GameObject* camera = game().find(names::MainCamera);
  if (!camera) return;
  const Vec3 own = object().position();
  if (own.x < camera->position().x - kWrapBehind) {
    object().setPosition({own.x + kWrapWidth, own.y, 0});
  }
}

void BGElementLeft::onFrame() {
  const Vec3 own = object().position();
  object().setPosition({own.x - kDriftSpeed * game().time().delta(), own.y, 0});
}

void BGElementLeft::onTriggerEnter(Collider2D& other) {
  if (other.object().name() == names::DestroyObj) game().destroy(&object());
}

}  // namespace ms
