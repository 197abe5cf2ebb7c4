/*
 * Checks element spawn points and score pop-ups by running them in the real engine on templates
 * built in code. A spawn point does its work when pending starts run: it draws an index, clones
 * that template and takes its name, so those tests steer the draw through the seed and need no
 * frame. A pop-up needs a physics step in which a player overlaps the key; the clone then fades
 * and sinks by game time until it removes itself. Templates stay on the inactive shelf, and the
 * tests look at the clones.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "scenery_fixture.h"

namespace ms::test {
namespace {

// ---- element spawn points ----

class ElementTest : public SceneryFixture {
 protected:
  ElementTest() {
    for (int i = 0; i < 5; ++i) {
      elements[static_cast<std::size_t>(i)] = &prototype("Element_" + std::to_string(i + 1));
    }
  }

  /// A spawn point inside a block, at world (13, -0.5, 7).
  Element& spawnPoint(const std::string& name = "ElementSpawn") {
    // The block's offset makes local and world positions differ: (10, -4.5, 0) + (3, 4, 7) = (13,
    // -0.5, 7). A clone placed by the local position would end up at (3, 4).
    GameObject* block = game.createObject("Block");
    block->setPosition({10, -4.5f, 0});
    GameObject* spawn = game.createObject(name, block);
    spawn->setLocalPosition({3, 4, 7});
    Element& e = spawn->add<Element>();
    e.element_1 = ref(*elements[0]);
    e.element_2 = ref(*elements[1]);
    e.element_3 = ref(*elements[2]);
    e.element_4 = ref(*elements[3]);
    e.element_5 = ref(*elements[4]);
    return e;
  }

  /// Seeds the game's random source so that its next integer draw in [0, 5) is `draw`.
  void nextDrawIs(int draw) {
    // A generator with the same seed repeats the same draws, so a seed that gives the value in the
    // probe gives it in the game too. Call this just before the starts run, because any other draw
    // in between would use the value up.
    for (std::uint64_t seed = 1; seed < 1000; ++seed) {
      Random probe(seed);
      if (probe.range(0, 5) == draw) {
        game.random().seed(seed);
        return;
      }
    }
    // FAIL returns from this helper only; the calling test is marked as failed but goes on.
    FAIL() << "no seed gives " << draw;
  }

  std::array<GameObject*, 5> elements{};
};

class ElementDrawTest : public ElementTest, public ::testing::WithParamInterface<int> {};

TEST_P(ElementDrawTest, SpawnPointAndCloneBothTakeTheDrawnTemplatesName) {
  const int draw = GetParam();
  const std::string expected = "Element_" + std::to_string(draw + 1);
  Element& spawn = spawnPoint();
  nextDrawIs(draw);
  game.runPendingStarts();

  EXPECT_EQ(spawn._indexElement, draw);
  EXPECT_EQ(spawn.object().name(), expected);
  GameObject* clone = spawn._element.get();
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->name(), expected) << "no clone suffix";
  EXPECT_EQ(clone->parent(), nullptr) << "not a child of the spawn point";
  EXPECT_TRUE(clone->activeInHierarchy());
  // The spawn point lies at depth 7, while the clone is expected at depth 0.
  EXPECT_EQ(clone->position(), (Vec3{13, -0.5f, 0}));
}

INSTANTIATE_TEST_SUITE_P(Draws, ElementDrawTest, ::testing::Values(0, 1, 2, 3, 4));

TEST_F(ElementTest, DrawsAreUniformOverTheFiveAndNeverFive) {
  constexpr int kSpawns = 2000;
  std::vector<Element*> spawns;
  for (int i = 0; i < kSpawns; ++i) spawns.push_back(&spawnPoint());
  game.runPendingStarts();

  std::array<int, 5> counts{};
  for (Element* e : spawns) {
    // These two asserts stop the test before the index is used below, where a value outside 0 to 4
    // would write past the end of counts.
    ASSERT_GE(e->_indexElement, 0);
    ASSERT_LE(e->_indexElement, 4);
    ++counts[static_cast<std::size_t>(e->_indexElement)];
    ASSERT_TRUE(e->_element);
    EXPECT_EQ(e->_element->name(), "Element_" + std::to_string(e->_indexElement + 1));
  }
  // 400 expected each; the standard deviation is about 18.
  for (int n : counts) {
    // The margin of 80 is about 4.5 standard deviations, so even draws practically never fail,
    // while a clearly uneven share does.
    EXPECT_GT(n, 320);
    EXPECT_LT(n, 480);
  }
}

TEST_F(ElementTest, AnUnsetTemplateSpawnsNothingAndRenamesNothing) {
  Element& spawn = spawnPoint();
  // Index 2 stands for element_3, so the forced draw below hits exactly the slot emptied here.
  spawn.element_3 = TemplateRef();
  nextDrawIs(2);
  const std::size_t before = game.objectCount();
  game.runPendingStarts();
  EXPECT_EQ(spawn._indexElement, 2);
  EXPECT_EQ(spawn.object().name(), "ElementSpawn");
  EXPECT_FALSE(spawn._element);
  EXPECT_EQ(game.objectCount(), before);
}

// ---- score pop-ups ----

class PopupTest : public SceneryFixture {
 protected:
  static constexpr Color kGold{1, 0.8f, 0.2f, 1};

  PopupTest() {
    popup = &prototype("ScoreUp");
    GameObject& canvas = prototype("Canvas", popup);
    canvas.add<Canvas>();
    label = &prototype("Text", &canvas).add<TextLabel>();
    label->color = kGold;
    // This points at the label inside the template. Each clone has to end up with its own label
    // instead, or one fading pop-up would change the template and every later clone.
    popup->add<EffectUp>().text = label;
  }

  /// A key worth 10 with its pop-up, at (4, 2, 3).
  EffectScore& key() {
    GameObject& k = objectAt("key01", {4, 2, 3}, "Key");
    collider(k, {0.5f, 0.5f}, true);
    EffectScore& effect = k.add<EffectScore>();
    effect.scoreUpPrefab = ref(*popup);
    effect.textScor = 10;
    return effect;
  }

  /// Something with a body that overlaps the key from the start.
  void toucher(const std::string& tag) {
    GameObject& t = objectAt("toucher", {4, 2, 0}, tag);
    // The key has a trigger but no body, so the toucher brings the body for the contact. Without
    // gravity it stays over the key.
    floatingBody(t);
    collider(t, {0.8f, 1}, false);
  }

  // Finds the label by walking down from the given pop-up, because the label member belongs to the
  // template. Gives null when the canvas, the text object or its label is absent.
  static TextLabel* popupLabel(GameObject& p) {
    GameObject* canvas = p.child("Canvas");
    GameObject* text = canvas ? canvas->child("Text") : nullptr;
    return text ? text->get<TextLabel>() : nullptr;
  }

  GameObject* popup = nullptr;
  TextLabel* label = nullptr;
};

struct TouchCase {
  const char* tag;
  bool withTemplate;
  bool shows;
};

void PrintTo(const TouchCase& c, std::ostream* os) {
  *os << "tag " << c.tag << (c.withTemplate ? "" : ", no template");
}

class PopupTouchTest : public PopupTest, public ::testing::WithParamInterface<TouchCase> {};

TEST_P(PopupTouchTest, OnlyThePlayerRaisesAPopupShowingTheValue) {
  const TouchCase c = GetParam();
  EffectScore& effect = key();
  if (!c.withTemplate) effect.scoreUpPrefab = TemplateRef();
  toucher(c.tag);
  frame();  // the overlap begins at the first physics step
  EXPECT_EQ(countRoots("ScoreUp(Clone)"), c.shows ? 1 : 0);
  EXPECT_EQ(static_cast<bool>(effect._scoreUp), c.shows);
  // The cases without a pop-up end here, since the lines below dereference it.
  if (!c.shows) return;
  GameObject& shown = *effect._scoreUp.get();
  ASSERT_NE(popupLabel(shown), nullptr);
  EXPECT_EQ(popupLabel(shown)->text, "10");
  EXPECT_EQ(shown.position().x, 4);
  EXPECT_EQ(shown.position().z, 0);
  // It ticked once in the frame it appeared.
  EXPECT_NEAR(shown.position().y, 2 - 2 * kDt, 1e-5f);
  EXPECT_TRUE(effect.object().activeInHierarchy()) << "the pickup itself is left to the runner";
}

INSTANTIATE_TEST_SUITE_P(Cases, PopupTouchTest,
                         ::testing::Values(TouchCase{"Player", true, true},
                                           TouchCase{"Untagged", true, false},
                                           TouchCase{"Enemy", true, false},
                                           TouchCase{"Player", false, false}));

TEST_F(PopupTest, ARunnerTouchingWithTwoCollidersRaisesOnePopup) {
  struct Case {
    const char* what;
    bool secondOnAChild;
  };
  for (const Case c : {Case{"both on the runner", false}, Case{"one on a child", true}}) {
    SCOPED_TRACE(c.what);
    EffectScore& effect = key();
    GameObject& runner = objectAt("runner", {4, 2, 0}, "Player");
    floatingBody(runner);
    collider(runner, {0.8f, 1}, false);
    GameObject* second = &runner;
    if (c.secondOnAChild) {
      second = game.createObject("feet", &runner);
      // The child gets the tag as well, so either collider alone would count as the player and
      // only the guard against a second contact keeps it to one pop-up.
      second->setTag("Player");
    }
    collider(*second, {0.6f, 0.4f}, false);
    frame();
    EXPECT_EQ(countRoots("ScoreUp(Clone)"), 1);
    // 40 frames are about 0.67 s, longer than the pop-up's half second. The key and the runner are
    // then destroyed, so the next round starts with one of each.
    frames(40);  // the pop-up fades out; the key is still there (the runner takes it)
    game.destroy(&effect.object());
    game.destroy(&runner);
    frame();
    EXPECT_EQ(countRoots("ScoreUp(Clone)"), 0);
  }
}

TEST_F(PopupTest, PopupsOfKeysTakenSideBySideStandApart) {
  // Two "10" side by side would read as one "1010": the second rises above the first.
  EffectScore& first = key();
  GameObject& k = objectAt("key02", {4.8f, 2, 3}, "Key");
  collider(k, {0.5f, 0.5f}, true);
  EffectScore& second = k.add<EffectScore>();
  second.scoreUpPrefab = ref(*popup);
  second.textScor = 10;
  GameObject& runner = objectAt("runner", {4.4f, 2, 0}, "Player");
  floatingBody(runner);
  // The box spans x from 3.4 to 5.4 and so covers both keys, at 4 and 4.8, which makes both
  // contacts begin in the same step.
  collider(runner, {2, 1}, false);
  frame();
  ASSERT_TRUE(first._scoreUp && second._scoreUp);
  const Vec3 a = first._scoreUp->position();
  const Vec3 b = second._scoreUp->position();
  // The absolute difference leaves open which key is handled first. Both pop-ups sink at the same
  // rate, so the gap between them is still whole after the first tick.
  EXPECT_GE(std::abs(a.y - b.y), 0.7f) << "one above the other";
  EXPECT_NEAR(std::min(a.y, b.y), 2 - 2 * kDt, 1e-5f) << "the lower one where it was taken";
}

TEST_F(PopupTest, APopupWithoutItsLabelIsStillCreated) {
  EffectScore& effect = key();
  // This template has no canvas, no text and no EffectUp, so there is nowhere to write the value.
  effect.scoreUpPrefab = ref(prototype("BarePopup"));
  toucher("Player");
  frame();
  EXPECT_EQ(countRoots("BarePopup(Clone)"), 1);
}

TEST_F(PopupTest, APopupFadesAndSinksThenGoesAfterHalfASecond) {
  GameObject* shown = game.instantiate(ref(*popup));
  shown->setPosition({1, 2, 5});
  // The handle turns false once the object is removed, which makes it the thing to test at the
  // end; the raw pointer must not be used after that.
  ObjectRef handle(shown);
  TextLabel* text = popupLabel(*shown);
  ASSERT_NE(text, nullptr);
  ASSERT_NE(text, label) << "the clone fades its own label";

  frame(0.25f);
  // Opacity falls by 2 per second, so 0.25 s takes it from 1 to 0.5 and another 0.25 s to 0. Red,
  // green and blue keep the template's values.
  EXPECT_EQ(text->color, (Color{1, 0.8f, 0.2f, 0.5f}));
  EXPECT_EQ(shown->position(), (Vec3{1, 1.5f, 0})) << "sunk 0.5, depth pinned to 0";

  frame(0.25f);
  EXPECT_FALSE(handle) << "gone after its second tick";
  EXPECT_EQ(label->color, kGold) << "the template is untouched";
}

TEST_F(PopupTest, APopupStandsStillWhilePaused) {
  GameObject* shown = game.instantiate(ref(*popup));
  shown->setPosition({1, 2, 0});
  ObjectRef handle(shown);
  TextLabel* text = popupLabel(*shown);
  game.setTimeScale(0);
  // These frames add up to 7.5 s of unscaled time, fifteen times a pop-up's life, so a fade that
  // ignored the time scale would have removed it.
  frames(30, 0.25f);
  ASSERT_TRUE(handle);
  EXPECT_EQ(text->color.a, 1);
  EXPECT_EQ(shown->position(), (Vec3{1, 2, 0}));
  game.setTimeScale(1);
  frame(0.25f);
  // The first tick after the pause takes off just its own 0.25 s, so the paused time was not saved
  // up.
  EXPECT_EQ(text->color.a, 0.5f);
}

}  // namespace
}  // namespace ms::test
