// Scene and template files: strict checking with errors that name the file and the JSON path,
// template instances with overrides, references, scene loading by name and across loads.

#include <algorithm>

#include "engine/game_host.h"
#include "engine_fixture.h"

namespace ms::test {
namespace {

// Order matters here, because loadScene() also takes an index: 1 is "Main" and 99 lies past the
// end. "Broken" is listed so that it is refused for its contents and not for its name, and the
// layer "Lava" in a case below is unknown because it is missing from this list.
const char* kList = R"({"scenes": ["Logo", "Main", "Broken"], "layers": ["Default", "Ground"]})";

// Writes a valid list.json before the test body runs. A test then adds its own scene and template
// files, or overwrites the list, before it calls loadProject() and loads a scene.
class SceneFileTest : public ::testing::Test {
 protected:
  SceneFileTest() { dir.write("list.json", kList); }
  // Registers Probe before a scene is loaded, since the files name components by their type
  // string. The project is not loaded here, so that a test can write its files first and check the
  // message from loadProject(), where an empty string means success.
  std::unique_ptr<Game> makeGame() {
    auto g = std::make_unique<Game>(configFor(dir));
    g->registry().add<Probe>("Probe");
    return g;
  }
  ScenesDir dir;
};

// Instance "A" gives only a name, a position and a count, so its tag, label, target and child must
// come from "Crate". That shows an override replacing single fields of the template's Probe and
// not the whole component.
TEST_F(SceneFileTest, TemplateInstancesTakeOverridesAndReferencesResolve) {
  dir.write("templates/t.json", R"({"templates": [
    {"name": "Crate", "tag": "Box", "components": [{"type": "Probe", "label": "crate",
       "target": {"object": "Lid"}}],
     "children": [{"name": "Lid", "position": [0, 1]}]}]})");
  dir.write("Logo.json", R"({"objects": [
    {"name": "Hub", "components": [{"type": "Probe", "templ": {"template": "Crate"},
       "other": {"object": "A"}}]},
    {"template": "Crate", "name": "A", "position": [5, 2, 0],
     "components": [{"type": "Probe", "count": 3}]}]})");
  auto game = makeGame();
  ASSERT_EQ(game->host().loadProject(), "");
  ASSERT_EQ(game->loadSceneNow("Logo"), "");
  GameObject* a = game->find("A");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->tag(), "Box");
  EXPECT_FLOAT_EQ(a->position().x, 5);
  auto* p = a->get<Probe>();
  EXPECT_EQ(p->label, "crate");  // kept from the template
  EXPECT_EQ(p->count, 3);        // overridden
  // The template says only "Lid", yet the reference must land on the child that belongs to this
  // instance.
  EXPECT_EQ(p->target.get(), a->child("Lid"));
  auto* hub = game->find("Hub")->get<Probe>();
  // "Hub" stands before "A" in the file, so its reference can resolve only once the later object
  // exists. The file names an object, but the field ends up holding that object's Probe component.
  EXPECT_EQ(hub->other.get(), p);
  EXPECT_EQ(hub->templ.name(), "Crate");
  EXPECT_EQ(game->sceneName(), "Logo");
}

// The same component list is read in two ways. A plain object gets one component for each entry,
// even when two share a type, while an instance uses its entry to change the template's component
// of that type. So "Both" ends up with two colliders and "Wide" with one.
TEST_F(SceneFileTest, APlainObjectKeepsEveryComponentWhileAnInstanceMergesByType) {
  dir.write("templates/t.json", R"({"templates": [{"name": "Zone", "components": [
    {"type": "BoxCollider2D", "size": [2, 2]}]}]})");
  dir.write("Logo.json", R"({"objects": [
    {"name": "Both", "components": [{"type": "BoxCollider2D", "size": [1, 1]},
                                    {"type": "BoxCollider2D", "size": [3, 3], "isTrigger": true}]},
    {"template": "Zone", "name": "Wide", "components": [{"type": "BoxCollider2D", "size": [9, 1]}]}]})");
  auto game = makeGame();
  ASSERT_EQ(game->host().loadProject(), "");
  ASSERT_EQ(game->loadSceneNow("Logo"), "");
  const auto& both = game->find("Both")->components();
  ASSERT_EQ(both.size(), 2u);
  // Only the second entry sets isTrigger, so this also checks that components keep their order in
  // the file. The cast relies on both entries being BoxCollider2D.
  EXPECT_TRUE(static_cast<BoxCollider2D*>(both[1].get())->isTrigger());
  const auto& wide = game->find("Wide")->components();
  ASSERT_EQ(wide.size(), 1u);
  // The template's width of 2 has become 9 in the one collider, with no second collider added
  // beside it.
  EXPECT_FLOAT_EQ(static_cast<BoxCollider2D*>(wide[0].get())->size().x, 9);
}

// One refused file. The name becomes the suffix of the test's name, so it must be unique in the
// list and made of characters GoogleTest accepts there. The file is both where the text is written
// and a string the error must contain.
struct BadFile {
  const char* name;
  const char* file;
  const char* text;
  const char* expected;  // part of the message: file and JSON path
};

class BadSceneFile : public SceneFileTest, public ::testing::WithParamInterface<BadFile> {};

// A file may be refused while the project loads or only when the scene does, so the second step
// runs if the first reports nothing. Both checks then apply to whichever message came back.
TEST_P(BadSceneFile, IsRefusedWithTheFileAndPath) {
  const BadFile& c = GetParam();
  dir.write(c.file, c.text);
  auto game = makeGame();
  std::string error = game->host().loadProject();
  if (error.empty()) error = game->loadSceneNow("Logo");
  EXPECT_NE(error.find(c.file), std::string::npos) << error;
  EXPECT_NE(error.find(c.expected), std::string::npos) << error;
}

// Indexes in the expected paths count from zero and point at the offending entry: for two
// templates named "Twin" the error belongs to /templates/1/name, the second one. Each case has a
// single mistake, so the message can be tied to it.
INSTANTIATE_TEST_SUITE_P(
    Errors, BadSceneFile,
    ::testing::Values(
        BadFile{"unknownKey", "Logo.json", R"({"objects": [{"name": "A", "colour": 1}]})",
                "/objects/0/colour: unknown key"},
        BadFile{"wrongType", "Logo.json",
                R"({"objects": [{"name": "A", "components": [{"type": "Probe", "count": "x"}]}]})",
                "/objects/0/components/0/count: expected an integer"},
        BadFile{"privateField", "Logo.json",
                R"({"objects": [{"name": "A", "components": [{"type": "Probe", "_secret": 1}]}]})",
                "/objects/0/components/0/_secret: \"_secret\" is state"},
        BadFile{
            "unknownField", "Logo.json",
            R"({"objects": [{"name": "A", "components": [{"type": "Rigidbody2D", "body": 1}]}]})",
            "/objects/0/components/0/body: \"Rigidbody2D\" has no field"},
        BadFile{
            "missingReference", "Logo.json",
            R"({"objects": [{"name": "A", "components": [{"type": "Probe", "target": {"object": "Nope"}}]}]})",
            "/objects/0/components/0/target: no object at path \"Nope\""},
        BadFile{"unknownTemplate", "Logo.json", R"({"objects": [{"template": "Ghost"}]})",
                "no template named \"Ghost\""},
        BadFile{"unknownComponent", "Logo.json",
                R"({"objects": [{"name": "A", "components": [{"type": "Teleporter"}]}]})",
                "/objects/0/components/0/type"},
        BadFile{"unknownLayer", "Logo.json", R"({"objects": [{"name": "A", "layer": "Lava"}]})",
                "/objects/0/layer"},
        BadFile{
            "missingSprite", "Logo.json",
            R"({"objects": [{"name": "A", "components": [{"type": "SpriteRenderer", "sprite": "nope"}]}]})",
            "no sprite named \"nope\""},
        BadFile{"notJson", "Logo.json", R"({"objects": [)", "not valid JSON"},
        BadFile{"duplicateTemplate", "templates/b.json",
                R"({"templates": [{"name": "Twin"}, {"name": "Twin"}]})",
                "/templates/1/name: duplicate template name \"Twin\""},
        BadFile{"selfContainingTemplate", "templates/c.json",
                R"({"templates": [{"name": "Loop", "children": [{"template": "Loop"}]}]})",
                "contains itself"},
        BadFile{
            "componentWithoutItsType", "Logo.json",
            R"({"objects": [{"name": "A", "components": [{"type": "Probe", "other": {"object": "B"}}]},
                                {"name": "B"}]})",
            "has no component of the field's type"}),
    [](const auto& info) { return std::string(info.param.name); });

// Requests made through loadScene() return nothing to check here, so a refusal shows as a log line
// and an unchanged scene after the next frame. Two bad requests, one by name and one by index,
// must give exactly two lines.
TEST_F(SceneFileTest, UnknownSceneNamesAreLoggedAndNeverReachTheFileSystem) {
  dir.write("Logo.json", R"({"objects": [{"name": "A"}]})");
  auto game = makeGame();
  ASSERT_EQ(game->host().loadProject(), "");
  ASSERT_EQ(game->loadSceneNow("Logo"), "");
  game->loadScene("../../etc/passwd");
  game->loadScene(99);
  game->frame(1.0f / 60);
  EXPECT_EQ(game->sceneName(), "Logo");
  ASSERT_EQ(game->log().lines().size(), 2u);
  EXPECT_NE(game->log().lines()[0].find("no scene named"), std::string::npos);
  // loadSceneNow() hands its error to the caller instead. The name ends in a listed scene, so this
  // fails if only the last part of a path were compared with the list.
  EXPECT_NE(game->loadSceneNow("../Logo"), "");
}

// Replaces the fixture's list, which has to happen before loadProject() reads it. The bad name is
// refused there, before a scene is asked for.
TEST_F(SceneFileTest, SceneListNamesArePlainWords) {
  dir.write("list.json", R"({"scenes": ["../secret"]})");
  auto game = makeGame();
  EXPECT_NE(game->host().loadProject().find("letters, digits"), std::string::npos);
}

// Two loads follow "Logo". The first fails because a name is the number 3, and it must leave
// "Stage" standing. The second succeeds and must remove "Stage" but not "Bridge".
TEST_F(SceneFileTest, ABrokenSceneKeepsTheCurrentOneAndKeptObjectsSurviveLoads) {
  dir.write("Logo.json", R"({"objects": [{"name": "Bridge"}, {"name": "Stage"}]})");
  dir.write("Main.json", R"({"objects": [{"name": "Menu"}]})");
  dir.write("Broken.json", R"({"objects": [{"name": 3}]})");
  auto game = makeGame();
  ASSERT_EQ(game->host().loadProject(), "");
  ASSERT_EQ(game->loadSceneNow("Logo"), "");
  // The mark is set before the failed load and must still hold for the successful one after it.
  game->keepAcrossLoads(game->find("Bridge"));
  game->loadScene("Broken");
  game->frame(1.0f / 60);
  EXPECT_EQ(game->sceneName(), "Logo");
  EXPECT_NE(game->find("Stage"), nullptr);
  game->loadScene(1);
  game->frame(1.0f / 60);
  EXPECT_EQ(game->sceneName(), "Main");
  EXPECT_NE(game->find("Bridge"), nullptr);
  EXPECT_NE(game->find("Menu"), nullptr);
  EXPECT_EQ(game->find("Stage"), nullptr);
  // The failed load of "Broken" leaves no entry, so this list holds finished loads only.
  EXPECT_EQ(game->scenesLoaded(), (std::vector<std::string>{"Logo", "Main"}));
}

// Main.json does not exist when loadProject() runs and is rewritten before each load on the same
// game. Anything remembered from an earlier load must therefore give way when the text changes.
TEST_F(SceneFileTest, ASceneLoadedAgainIsWhatItsFileSaysNow) {
  // Each load of "Main" in turn, with the file as it stands then: the objects that load, or
  // none when the file is refused (the scene before it stays).
  struct Load {
    const char* text;
    std::vector<std::string> present, absent;
    bool refused;
  };
  // The order of the rows is the test: the same text twice, then changed text, then a cut-off file
  // that leaves "Second" in place, then the good text again to show that a refusal does not stick,
  // and last a file that brings "First" back after it was gone.
  const std::vector<Load> loads = {
      {R"({"objects": [{"name": "First"}]})", {"First"}, {}, false},
      {R"({"objects": [{"name": "First"}]})", {"First"}, {}, false},
      {R"({"objects": [{"name": "Second"}]})", {"Second"}, {"First"}, false},
      {R"({"objects": [)", {"Second"}, {}, true},
      {R"({"objects": [{"name": "Second"}]})", {"Second"}, {}, false},
      {R"({"objects": [{"name": "First"}, {"name": "Second"}]})", {"First", "Second"}, {}, false},
  };
  auto game = makeGame();
  ASSERT_EQ(game->host().loadProject(), "");
  for (std::size_t i = 0; i < loads.size(); ++i) {
    SCOPED_TRACE("load " + std::to_string(i));
    dir.write("Main.json", loads[i].text);
    // An empty message means the load was accepted, so the two sides must be opposites: for the
    // cut-off file both are false.
    EXPECT_EQ(game->loadSceneNow("Main").empty(), !loads[i].refused);
    for (const auto& name : loads[i].present) EXPECT_NE(game->find(name), nullptr) << name;
    for (const auto& name : loads[i].absent) EXPECT_EQ(game->find(name), nullptr) << name;
    // The same constant asked across loads (the index remembers where it found it): always the
    // object of the scene standing now, never one removed with the scene before.
    static constexpr std::string_view kFirst = "First";
    const bool hasFirst = std::find(loads[i].present.begin(), loads[i].present.end(), "First") !=
                          loads[i].present.end();
    const GameObject* first = game->find(kFirst);
    ASSERT_EQ(first != nullptr, hasFirst);
    if (first) {
      // Comparing with findPath() catches a pointer that is not null but belongs to an earlier
      // scene's "First".
      EXPECT_TRUE(first->inScene() && first == game->findPath("First"));
    }
  }
}

TEST_F(SceneFileTest, FieldOverridesApplyBeforeStartAndRejectMistakes) {
  dir.write("Logo.json",
            R"({"objects": [{"name": "A", "components": [{"type": "Probe", "count": 1}]}]})");
  auto game = makeGame();
  ASSERT_EQ(game->host().loadProject(), "");
  // The value is given as text and converted to the field's type. It wins over the 1 in the scene
  // file, so the Probe ends up with 9.
  game->host().overrides.push_back({"A", "Probe", "count", "9"});
  ASSERT_EQ(game->loadSceneNow("Logo"), "");
  EXPECT_EQ(game->find("A")->get<Probe>()->count, 9);
  for (const FieldOverride& bad :
       {FieldOverride{"B", "Probe", "count", "1"}, FieldOverride{"A", "Nope", "count", "1"},
        FieldOverride{"A", "Probe", "nope", "1"}, FieldOverride{"A", "Probe", "count", "1.5"}}) {
    game->host().overrides.push_back(bad);
    EXPECT_NE(game->loadSceneNow("Logo"), "") << bad.object << "." << bad.field;
  }
}

}  // namespace
}  // namespace ms::test
