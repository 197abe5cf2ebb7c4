/*
 * Places the prepared pieces of the level 1 opening once, at start. The stored "levelname" decides
 * whether the full table is applied, only the rows marked for the return, or nothing at all. On a
 * return, three of the pieces not placed are then destroyed.
 */
#include "track/opening_layout.h"

#include "run/prefs_keys.h"

namespace ms {

namespace {

using G = GenerationLevel_1;

constexpr int kFirstVisit = 0;
constexpr int kReturnFromBonus = 1;

// Holds a pointer to a member rather than an object, so one constant table serves any instance;
// onStart resolves it against its own fields.
struct OpeningPlace {
  ObjectRef G::*object = nullptr;
  float x = 0;
  float y = 0;
  bool onReturn = false;  // also placed on the return from the bonus level
};

// The opening, in the order it is laid out.
constexpr OpeningPlace kOpening[] = {
    {&G::p01, -24.29f, 6.0f, true},
    {&G::p02, -18.3496f, 6.0f, true},
    {&G::p03, -12.41f, 6.0f, true},
    {&G::p04, -7.46f, 6.0f, true},
    {&G::p05, -1.520051f, 6.0f, true},
    {&G::p06, 4.42f, 6.0f, true},
    {&G::p07, 8.38f, 6.0f, true},
    {&G::p08, 14.32067f, 6.0f, true},
    {&G::t01, -24.22583f, -4.5f, true},
    {&G::t02, -18.2858f, -4.5f, true},
    {&G::t03, -12.3461f, -4.5f, true},
    {&G::t04, -6.4063f, -4.5f, true},
    {&G::t05, -0.4662f, -4.5f, false},
    {&G::t06, 9.4286f, -4.5f, true},
    {&G::t07, 15.3685f, -4.5f, true},
    {&G::t08, 4.483819f, -3.51f, false},
    {&G::vitrina_2, 19.89f, 2.48f, false},
    {&G::star, 3.931433f, 1.31228f, false},
    {&G::key01, 4.50746f, -1.226536f, true},
    {&G::key02, 5.25f, -0.65f, true},
    {&G::key03, 6.04f, -0.2f, true},
    {&G::key04, 6.96f, -0.01f, true},
};

// Removed on the return from the bonus level, in this order.
constexpr ObjectRef G::*kLeftOutOnReturn[] = {&G::vitrina_2, &G::star, &G::t08};

}  // namespace

// A new piece needs a line here and a row in kOpening. Without the row it is never moved, as with
// particle.
void GenerationLevel_1::describe(Fields& f) {
  f("p01", p01);
  f("p02", p02);
  f("p03", p03);
  f("p04", p04);
  f("p05", p05);
  f("p06", p06);
  f("p07", p07);
  f("p08", p08);
  f("t01", t01);
  f("t02", t02);
  f("t03", t03);
  f("t04", t04);
  f("t05", t05);
  f("t06", t06);
  f("t07", t07);
  f("t08", t08);
  f("vitrina_2", vitrina_2);
  f("star", star);
  f("key01", key01);
  f("key02", key02);
  f("key03", key03);
  f("key04", key04);
  f("particle", particle);
  f("levelName", levelName);
}

void GenerationLevel_1::onStart() {
  levelName = game().prefs().getInt(keys::levelname);
  if (levelName != kFirstVisit && levelName != kReturnFromBonus) return;

  // A first visit places all 22 rows. A return places 18, skipping t05, t08, vitrina_2 and star.
  const bool returning = levelName == kReturnFromBonus;
  for (const OpeningPlace& place : kOpening) {
    if (returning && !place.onReturn) continue;
    // Coordinates are local, so they count from the parent if the piece has one.
    if (GameObject* o = (this->*place.object).get()) o->setLocalPosition({place.x, place.y, 0});
  }
  if (returning) {
    // t05 is not in this list: it is skipped above yet stays in the scene.
    for (ObjectRef G::*field : kLeftOutOnReturn) game().destroy((this->*field).get());
  }
}

}  // namespace ms
