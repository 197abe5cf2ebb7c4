// The engine contract: frame order and start timing, presses and physics steps, removal at the
// end of the frame, cloning with reference remapping, triggers through the game's bodies.

#include <algorithm>
#include <functional>

#include "engine_fixture.h"

namespace ms::test {
namespace {

// Drives a real Game frame by frame and checks it mainly through the strings that probes append to
// the fixture's shared event list. Each test builds its objects in code, advances time by calling
// frame with a chosen delta, then counts or compares entries such as "A:start". Tests that look at
// one phase clear the list first, and those that press a key call beginFrame before the key events
// so that the press belongs to the frame about to run. The tests at the end need no game: they
// check rounding and the log on their own.
class EngineTest : public ::testing::Test {
 protected:
  EngineTest() { game.registry().add<Probe>("Probe"); }

  // The label and the list are set only after add returns, and a probe without a list drops its
  // notes. On an active object the create event therefore goes unrecorded, which is why the
  // expected lists here begin with the starts.
  Probe& probe(GameObject* o, const std::string& label) {
    auto& p = o->add<Probe>();
    p.label = label;
    p.events = &events;
    return p;
  }
  // Compares whole strings, so "p:step" does not count "p:step-press".
  long countOf(const std::string& e) const { return std::count(events.begin(), events.end(), e); }

  Game game{GameConfig{}};
  std::vector<std::string> events;
};

TEST_F(EngineTest, FrameRunsStartsStepsThenTicksInCreationOrder) {
  probe(game.createObject("A"), "A");
  probe(game.createObject("B"), "B");
  game.frame(1.0f / 60);
  // The order is grouped by phase and not by object: both starts come before either step, and both
  // steps before either frame tick.
  const std::vector<std::string> expected{"A:start", "B:start", "A:step",
                                          "B:step",  "A:frame", "B:frame"};
  EXPECT_EQ(events, expected);
}

// A behaviour whose step and tick come from the class it derives from, and one with neither.
class InheritedProbe : public Probe {};
class Quiet : public Behaviour {
 public:
  void describe(Fields&) override {}
};

TEST_F(EngineTest, StepsAndTicksInheritedFromABaseRunInCreationOrderAmongTheRest) {
  // The frame walks only behaviours with a step or tick of their own making: one inherited
  // from a base class counts, and a behaviour without any changes nothing around it.
  game.registry().add<InheritedProbe>("InheritedProbe");
  game.registry().add<Quiet>("Quiet");
  probe(game.createObject("A"), "A");
  GameObject* b = game.createObject("B");
  // Quiet sits ahead of the inherited probe on the same object, so a walk that let it displace a
  // neighbour would drop or move one of B's events.
  b->add<Quiet>();
  // Added by hand because the probe helper can only add a plain Probe; the label and the list have
  // to be set here too.
  auto& inherited = b->add<InheritedProbe>();
  inherited.label = "B";
  inherited.events = &events;
  probe(game.createObject("C"), "C");
  game.frame(1.0f / 60);
  const std::vector<std::string> expected{"A:start", "B:start", "C:start", "A:step", "B:step",
                                          "C:step",  "A:frame", "B:frame", "C:frame"};
  EXPECT_EQ(events, expected);
}

TEST_F(EngineTest, CreationStepsOfATreeRunBeforeAnyOfItsStarts) {
  // A template-like tree: clone it, both probes are created inside the call.
  GameObject* t = game.createObject("T");
  GameObject* tc = game.createObject("TC", t);
  Probe& a = t->add<Probe>();
  a.label = "t";
  Probe& b = tc->add<Probe>();
  b.label = "tc";
  // Must be set before cloning: the copies report their creation inside instantiate and can do so
  // only if the pointer came over with them.
  a.events = b.events = &events;
  events.clear();
  GameObject* clone = game.instantiate(t);
  ASSERT_NE(clone, nullptr);
  // Copies keep the events pointer (a plain field copy); both creations ran in the call.
  EXPECT_EQ(events, (std::vector<std::string>{"t:create", "tc:create"}));
  events.clear();
  game.frame(1.0f / 60);
  EXPECT_EQ(countOf("t:start"), 2);  // the original and the clone
  // Compares the first position of each event. A "tc:start" that never came would give the end of
  // the list, which is less than nothing, so the check fails in that case too.
  EXPECT_LT(std::find(events.begin(), events.end(), "tc:start") - events.begin(),
            std::find(events.begin(), events.end(), "t:step") - events.begin());
}

TEST_F(EngineTest, InactiveObjectsGetNoEventsUntilActivated) {
  GameObject* o = game.createObject("Sleeper");
  // Deactivating before the probe is added holds its creation back until activation. By then the
  // label and the list are set, so "s:create" is recorded here, unlike in the tests with active
  // objects.
  o->setActive(false);
  probe(o, "s");
  game.frame(1.0f / 60);
  EXPECT_TRUE(events.empty());
  o->setActive(true);
  game.frame(1.0f / 60);
  EXPECT_EQ(events, (std::vector<std::string>{"s:create", "s:start", "s:step", "s:frame"}));
}

struct PressCase {
  const char* name;
  // The frame length decides how frames and steps mix. With one step per 1/60 s, 1/240 gives one
  // step in about four frames, and 1/20 gives about three steps in one frame.
  float dt;
  // Must be long enough for a step to come: at 1/240, eight more frames span about two steps.
  int framesAfterPress;
};

class PressTest : public EngineTest, public ::testing::WithParamInterface<PressCase> {};

TEST_P(PressTest, APressIsSeenByExactlyOneStepAndOneFrame) {
  probe(game.createObject("P"), "p");
  const float dt = GetParam().dt;
  // Gets the start and a first tick out of the way before the press, so that clearing the list
  // leaves only what follows it.
  game.frame(dt);
  events.clear();
  game.input().beginFrame();
  game.input().keyDown(Key::Space);
  game.input().keyUp(Key::Space);  // released within the same frame: still a press
  game.frame(dt);
  // Each pass opens a new input frame, so a press that lingered would be noted again and push a
  // count to 2. At 1/240 the press may have to wait several of these frames for its step.
  for (int i = 0; i < GetParam().framesAfterPress; ++i) {
    game.input().beginFrame();
    game.frame(dt);
  }
  EXPECT_EQ(countOf("p:step-press"), 1);
  EXPECT_EQ(countOf("p:frame-press"), 1);
}

INSTANTIATE_TEST_SUITE_P(FramesAndSteps, PressTest,
                         ::testing::Values(PressCase{"framesOutnumberSteps", 1.0f / 240, 8},
                                           PressCase{"oneStepPerFrame", 1.0f / 60, 3},
                                           PressCase{"stepsOutnumberFrames", 1.0f / 20, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EngineTest, APressWhilePausedReachesNoStepOnceTheGameResumes) {
  probe(game.createObject("P"), "p");
  game.frame(1.0f / 60);
  game.setTimeScale(0);
  game.input().beginFrame();
  game.frame(1.0f / 60);
  events.clear();
  game.input().beginFrame();
  game.input().keyDown(Key::Space);
  game.input().keyUp(Key::Space);
  game.frame(1.0f / 60);  // paused: frames tick, no step runs
  game.setTimeScale(1);
  // These frames run one step each. At short frame lengths a press waits for a later step, but one
  // made while paused must not be carried over in that way.
  for (int i = 0; i < 3; ++i) {
    game.input().beginFrame();
    game.frame(1.0f / 60);
  }
  EXPECT_EQ(countOf("p:frame-press"), 1) << "the paused frame still sees it (menus, pause keys)";
  EXPECT_EQ(countOf("p:step-press"), 0) << "no step may see it after resuming";
  // Exactly three also shows that the two frames spent paused are not made up for with extra
  // steps.
  EXPECT_EQ(countOf("p:step"), 3);
}

TEST_F(EngineTest, ATargetAngleIsReachedInOneStepHoweverFarTheTurn) {
  // A kinematic body turned each frame by the rule's amount, as a rolling shuttle is.
  for (const float turn : {30.0f, 89.0f, 120.0f, 300.0f, -300.0f, 720.0f}) {
    SCOPED_TRACE(turn);
    Game g{GameConfig{}};
    GameObject* o = g.createObject("Shuttle");
    auto& rb = o->add<Rigidbody2D>();
    rb.setGravityScale(0);
    o->add<CircleCollider2D>();
    g.frame(1.0f / 60);  // the body is made
    float expected = rb.angle();
    for (int frame = 0; frame < 3; ++frame) {
      // The expected angle keeps whole turns: from 0, a turn of 720 reaches 2160 after three
      // frames, not 0.
      expected += turn;
      rb.setTargetAngle(rb.angle() + turn);
      g.input().beginFrame();
      g.frame(1.0f / 60);
      EXPECT_NEAR(rb.angle(), expected, 0.01f);
      EXPECT_NEAR(o->rotation(), expected, 0.01f);
    }
  }
}

TEST_F(EngineTest, ActiveInHierarchyFollowsEveryChangeUpTheChain) {
  // Root > Mid > Leaf in the scene, and a clone of Mid made under the root.
  GameObject* root = game.createObject("Root");
  GameObject* mid = game.createObject("Mid", root);
  GameObject* leaf = game.createObject("Leaf", mid);
  struct Step {
    GameObject* object;
    bool active;
    bool rootOn, midOn, leafOn;
  };
  // Each row acts on the state the rows before it left. The leaf is switched off while the root is
  // off, so the third row shows that it keeps its own flag when the root comes back.
  const Step steps[] = {
      {root, false, false, false, false}, {leaf, false, false, false, false},
      {root, true, true, true, false},    {leaf, true, true, true, true},
      {mid, false, true, false, false},   {mid, true, true, true, true},
  };
  for (const Step& s : steps) {
    s.object->setActive(s.active);
    EXPECT_EQ(root->activeInHierarchy(), s.rootOn);
    EXPECT_EQ(mid->activeInHierarchy(), s.midOn);
    EXPECT_EQ(leaf->activeInHierarchy(), s.leafOn);
  }
  root->setActive(false);
  // Mid's own flag is on at this point, so only the inactive root holds the copy back. That is why
  // switching the root on is enough to wake the copy and its child.
  GameObject* copy = game.instantiate(mid, root);
  ASSERT_NE(copy, nullptr);
  EXPECT_FALSE(copy->activeInHierarchy()) << "made under an inactive parent";
  root->setActive(true);
  EXPECT_TRUE(copy->activeInHierarchy());
  EXPECT_TRUE(copy->children().front()->activeInHierarchy());
}

TEST_F(EngineTest, FrameTimeOfOneSixtiethGivesExactlyOneStepEveryFrame) {
  probe(game.createObject("P"), "p");
  // About 33 seconds of game time, long enough for small rounding errors in the summed frame times
  // to show up as a frame with no step or with two.
  for (int i = 0; i < 2000; ++i) {
    events.clear();
    game.frame(1.0f / 60);
    ASSERT_EQ(countOf("p:step"), 1) << "frame " << i;
  }
}

TEST_F(EngineTest, PausedTimeRunsFrameTicksButNoSteps) {
  probe(game.createObject("P"), "p");
  game.setTimeScale(0);
  game.frame(1.0f / 60);
  game.frame(1.0f / 60);
  EXPECT_EQ(countOf("p:step"), 0);
  EXPECT_EQ(countOf("p:frame"), 2);
  EXPECT_EQ(game.time().delta(), 0.0f);
  EXPECT_FLOAT_EQ(game.time().unscaledDelta(), 1.0f / 60);
}

TEST_F(EngineTest, RemovalTakesEffectAtTheEndOfTheFrameWithChildren) {
  GameObject* parent = game.createObject("Parent");
  GameObject* child = game.createObject("Kid", parent);
  child->setTag("Key");
  // The raw pointers must not be followed once the frame has ended; the handle can still be asked,
  // and tests false when its object is gone.
  ObjectRef handle(child);
  game.destroy(parent);
  EXPECT_EQ(game.find("Kid"), child);  // still found until the end of the frame
  EXPECT_EQ(game.findWithTag("Key"), child);
  game.frame(1.0f / 60);
  EXPECT_EQ(game.find("Parent"), nullptr);
  EXPECT_EQ(game.find("Kid"), nullptr);
  EXPECT_EQ(game.findWithTag("Key"), nullptr);
  EXPECT_FALSE(handle);
  EXPECT_EQ(game.objectCount(), 0u);
}

TEST_F(EngineTest, DelayedRemovalAndCallsCountGameTime) {
  GameObject* o = game.createObject("Later");
  Probe& p = probe(o, "l");
  game.destroy(o, 0.5f);
  game.invoke(p, "Ping", 0.25f);
  // Fourteen frames are about 0.233 s, just short of the call at 0.25 s. The removal at 0.5 s
  // falls between frame 28 (0.467 s) and frame 31 (0.517 s), counting unpaused frames only.
  for (int i = 0; i < 14; ++i) game.frame(1.0f / 60);
  EXPECT_EQ(countOf("l:call:Ping"), 0);
  game.setTimeScale(0);
  // Would add about 1.67 s if paused time counted, enough to bring both the call and the removal
  // due.
  for (int i = 0; i < 100; ++i) game.frame(1.0f / 60);  // paused: nothing comes due
  EXPECT_EQ(countOf("l:call:Ping"), 0);
  game.setTimeScale(1);
  for (int i = 0; i < 2; ++i) game.frame(1.0f / 60);  // 16 frames: past 0.25 s
  EXPECT_EQ(countOf("l:call:Ping"), 1);
  for (int i = 0; i < 12; ++i) game.frame(1.0f / 60);  // 28 frames: before 0.5 s
  EXPECT_NE(game.find("Later"), nullptr);
  for (int i = 0; i < 3; ++i) game.frame(1.0f / 60);
  EXPECT_EQ(game.find("Later"), nullptr);
}

TEST_F(EngineTest, RenamingMovesTheObjectInTheIndex) {
  GameObject* o = game.createObject("Spawn");
  o->setName("Element_3");
  EXPECT_EQ(game.find("Spawn"), nullptr);
  EXPECT_EQ(game.find("Element_3"), o);
}

TEST_F(EngineTest, ANameAskedAgainAndAgainFollowsEveryChangeToItsAnswer) {
  // One constant asked after every change, as behaviours ask each frame: the index remembers
  // where it found the name, and no change may leave an old answer standing.
  static constexpr std::string_view kName = "Runner";
  GameObject* first = game.createObject("Runner");
  GameObject* holder = game.createObject("Holder");
  GameObject* second = nullptr;
  GameObject* other = game.createObject("Other");
  struct Step {
    const char* what;
    std::function<void()> change;
    // A function and not a plain pointer, because the second runner is still null when the table
    // is built and is only created by its own step.
    std::function<GameObject*()> expected;
  };
  const Step steps[] = {
      {"the first one", [] {}, [&] { return first; }},
      {"a second one joins", [&] { second = game.createObject("Runner", holder); },
       [&] { return first; }},
      {"the first is deactivated", [&] { first->setActive(false); }, [&] { return second; }},
      {"the second's parent is deactivated", [&] { holder->setActive(false); },
       [] { return nullptr; }},
      {"both come back",
       [&] {
         holder->setActive(true);
         first->setActive(true);
       },
       [&] { return first; }},
      {"the first is renamed", [&] { first->setName("Walker"); }, [&] { return second; }},
      {"another takes the name", [&] { other->setName("Runner"); }, [&] { return second; }},
      {"the second is removed (until the frame ends)", [&] { game.destroy(second); },
       [&] { return second; }},
      {"the frame ends", [&] { game.frame(1.0f / 60); }, [&] { return other; }},
      {"the last is removed",
       [&] {
         game.destroy(other);
         game.frame(1.0f / 60);
       },
       [] { return nullptr; }},
      {"the first takes its name back", [&] { first->setName("Runner"); }, [&] { return first; }},
  };
  // The steps share one game and depend on their order. When "Other" takes the name, the second
  // runner still answers, although "Other" was created before it.
  for (const Step& s : steps) {
    s.change();
    EXPECT_EQ(game.find(kName), s.expected()) << s.what;
    // The first lookup may have just renewed the remembered answer; this one checks that what it
    // left behind is right as well.
    EXPECT_EQ(game.find(kName), s.expected()) << s.what << " (asked again)";
  }
}

TEST_F(EngineTest, CloneRemapsReferencesInsideTheTreeAndKeepsOthers) {
  GameObject* outside = game.createObject("Outside");
  GameObject* src = game.createObject("Block");
  GameObject* piece = game.createObject("Piece", src);
  Probe& root = probe(src, "root");
  Probe& inner = probe(piece, "inner");
  // The three references cover the cases: an object inside the tree, a component inside the tree,
  // and below them an object outside it, which the copy must go on sharing.
  root.target = ObjectRef(piece);
  root.other = Ref<Probe>(&inner);
  inner.target = ObjectRef(outside);
  inner.count = 7;
  GameObject* clone = game.instantiate(src);
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->name(), std::string("Block") + Game::kCloneSuffix);
  // Only the root of the copy gets the clone suffix; the child is found under its plain name.
  GameObject* clonePiece = clone->child("Piece");
  ASSERT_NE(clonePiece, nullptr);
  auto* cloneRoot = clone->get<Probe>();
  auto* cloneInner = clonePiece->get<Probe>();
  EXPECT_EQ(cloneRoot->target.get(), clonePiece);
  EXPECT_EQ(cloneRoot->other.get(), cloneInner);
  EXPECT_EQ(cloneInner->target.get(), outside);
  EXPECT_EQ(cloneInner->count, 7);
  EXPECT_NE(clone->id(), src->id());
}

TEST_F(EngineTest, TransformsComposeTheParentChain) {
  GameObject* parent = game.createObject("P");
  parent->setLocalPosition({10, 0, 0});
  parent->setLocalRotation(90);
  parent->setLocalScale({2, 2, 1});
  GameObject* child = game.createObject("C", parent);
  child->setLocalPosition({1, 0, 0});
  // The local point (1, 0) is scaled by 2 to (2, 0), turned by 90 degrees to (0, 2), then moved by
  // the parent to (10, 2).
  const Vec3 p = child->position();
  EXPECT_NEAR(p.x, 10, 1e-5);
  EXPECT_NEAR(p.y, 2, 1e-5);
  // Setting a world position has to undo the parent chain: (4, 5) less (10, 0) is (-6, 5), turned
  // back it is (5, 6), and halved it gives a local position of (2.5, 3).
  child->setPosition({4, 5, 0});
  EXPECT_NEAR(child->position().x, 4, 1e-5);
  EXPECT_NEAR(child->position().y, 5, 1e-5);
}

// Trigger events for each pair of body kinds the game uses, through the game's own bodies.
struct TriggerCase {
  const char* name;
  Rigidbody2D::Type mover;
  // In every case listed, at least one of the two colliders is a trigger.
  bool moverTrigger;
  bool staticTrigger;
};

class TriggerPairTest : public EngineTest, public ::testing::WithParamInterface<TriggerCase> {};

TEST_P(TriggerPairTest, EnterAndExitAreDeliveredToBothSides) {
  const TriggerCase& c = GetParam();
  GameObject* zone = game.createObject("Zone");
  auto& box = zone->add<BoxCollider2D>();
  (void)box;
  probe(zone, "zone");
  GameObject* mover = game.createObject("Mover");
  mover->setPosition({-5, 0, 0});
  probe(mover, "mover");
  auto& rb = mover->add<Rigidbody2D>();
  auto& col = mover->add<BoxCollider2D>();
  // Fields are set the way a scene file would: through describe().
  struct Set : Fields {
    std::string name;
    std::function<void(FieldRef)> fn;
    void visit(const char* n, FieldRef f, bool) override {
      // A name that matches no field changes nothing and reports nothing, so the names passed
      // below must match those in describe exactly. Each callback must also ask for the kind the
      // field really has, or std::get throws.
      if (name == n) fn(f);
    }
  };
  auto set = [](Component& comp, const char* name, std::function<void(FieldRef)> fn) {
    Set s;
    s.name = name;
    s.fn = std::move(fn);
    comp.describe(s);
  };
  set(rb, "bodyType", [&](FieldRef f) { *std::get<EnumField>(f).value = c.mover; });
  set(rb, "gravityScale", [](FieldRef f) { *std::get<float*>(f) = 0; });
  set(col, "isTrigger", [&](FieldRef f) { *std::get<bool*>(f) = c.moverTrigger; });
  set(box, "isTrigger", [&](FieldRef f) { *std::get<bool*>(f) = c.staticTrigger; });
  rb.setVelocity({10, 0});
  // Ninety frames at 10 units per second cover 15 units, taking the mover from x = -5 across the
  // zone at 0 to about 10. The velocity is renewed each time so that the crossing keeps its speed.
  for (int i = 0; i < 90; ++i) {
    rb.setVelocity({10, 0});
    game.frame(1.0f / 60);
  }
  // Exactly one of each: an overlap that lasts many frames must not repeat its enter event.
  EXPECT_EQ(countOf("zone:enter:Mover"), 1);
  EXPECT_EQ(countOf("mover:enter:Zone"), 1);
  EXPECT_EQ(countOf("zone:exit:Mover"), 1);
  EXPECT_EQ(countOf("mover:exit:Zone"), 1);
}

INSTANTIATE_TEST_SUITE_P(
    BodyPairs, TriggerPairTest,
    ::testing::Values(
        TriggerCase{"kinematicTriggerThroughStaticTrigger", Rigidbody2D::Kinematic, true, true},
        TriggerCase{"kinematicTriggerThroughStaticSolid", Rigidbody2D::Kinematic, true, false},
        TriggerCase{"dynamicTriggerThroughStaticTrigger", Rigidbody2D::Dynamic, true, true},
        TriggerCase{"dynamicSolidThroughStaticTrigger", Rigidbody2D::Dynamic, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EngineTest, AMovedStaticColliderMovesItsBody) {
  GameObject* zone = game.createObject("Zone");
  auto& box = zone->add<BoxCollider2D>();
  // Makes the body at the origin first, so that the next frame has to move an existing body and
  // not merely create one in the new place.
  game.frame(1.0f / 60);
  zone->setPosition({30, 0, 0});
  game.frame(1.0f / 60);
  std::vector<std::uintptr_t> hits;
  game.physics().queryPoint({30, 0}, hits);
  ASSERT_EQ(hits.size(), 1u);
  // The cast to Collider2D comes first because the hit is the address of that base part, which
  // need not equal the address of the box itself.
  EXPECT_EQ(hits[0], reinterpret_cast<std::uintptr_t>(static_cast<Collider2D*>(&box)));
}

TEST_F(EngineTest, RandomDrawsStayInTheirRanges) {
  Random r(42);
  bool sawTop = false;
  for (int i = 0; i < 20000; ++i) {
    // The whole-number range leaves out its upper end, giving 0 to 8, while the float range below
    // may return its upper end.
    const int n = r.range(0, 9);
    ASSERT_GE(n, 0);
    ASSERT_LT(n, 9);
    sawTop |= n == 8;
    const float f = r.range(10.0f, 25.0f);
    ASSERT_GE(f, 10.0f);
    ASSERT_LE(f, 25.0f);
  }
  EXPECT_TRUE(sawTop);
  // Equal seeds must give equal sequences, so two generators are drawn from in step.
  Random a(7);
  Random b(7);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(a.range(0, 1000), b.range(0, 1000));
}

TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour) {
  EXPECT_EQ(roundHalfEven(9.6f), 10);
  EXPECT_EQ(roundHalfEven(9.4f), 9);
  // An exact half goes to the even side: 2.5 falls to 2 while 3.5 rises to 4. The two cases above
  // are not ties and go to the nearest number.
  EXPECT_EQ(roundHalfEven(2.5f), 2);
  EXPECT_EQ(roundHalfEven(3.5f), 4);
  EXPECT_EQ(roundHalfEven(-0.5f), 0);
}

}  // namespace
}  // namespace ms::test

namespace ms {
namespace {

// A line whose text alone says nothing ("true") stays bare in the log; its echo on stderr
// names what it is. Lines without a topic echo as they are.
TEST(Log, ATopicNamesABareLineOnStderrOnly) {
  Log log;
  log.echo = true;
  // Capturing must begin before the writes; fetching the text ends it, which lets the second half
  // of the test start a new capture.
  testing::internal::CaptureStderr();
  log.write("true", "pause toggle");
  log.write("level: the runner died");
  const std::string echoed = testing::internal::GetCapturedStderr();
  EXPECT_EQ(echoed, "pause toggle: true\nlevel: the runner died\n");
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"true", "level: the runner died"}));

  // Echo is left at its default here, which is off: the line is still kept, but neither it nor its
  // topic reaches stderr.
  Log quiet;
  testing::internal::CaptureStderr();
  quiet.write("0", "first launch");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(quiet.lines(), (std::vector<std::string>{"0"}));
}

}  // namespace
}  // namespace ms
