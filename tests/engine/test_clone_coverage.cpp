// Cloning remaps only the references a behaviour lists in describe(); one left out keeps
// pointing into the tree it was copied from. These tests clone every behaviour of every scene
// of the project while it runs and look through each copy's bytes for a pointer into the
// original tree.

#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <utility>
#include <variant>
#include <vector>

#include "app/registry.h"
#include "engine/game_host.h"
#include "engine_fixture.h"

namespace ms::test {
namespace {

/// Address ranges of the objects and components of a tree.
class TreeRanges {
 public:
  TreeRanges(Game& game, GameObject& root) {
    std::vector<GameObject*> tree;
    collectSubtree(root, tree);
    for (GameObject* o : tree) {
      add(o, sizeof(GameObject));
      for (const auto& c : o->components()) add(c.get(), sizeOf(game, *c));
    }
  }
  bool contains(std::uintptr_t p) const {
    auto it = ranges_.upper_bound(p);
    if (it == ranges_.begin()) return false;
    --it;
    return p < it->second;
  }
  static std::size_t sizeOf(Game& game, const Component& c) {
    const ComponentType* t = game.registry().find(typeid(c));
    return t ? t->size : sizeof(Component);
  }

 private:
  void add(const void* p, std::size_t size) {
    const auto start = reinterpret_cast<std::uintptr_t>(p);
    ranges_[start] = start + size;
  }
  std::map<std::uintptr_t, std::uintptr_t> ranges_;
};

/// The byte ranges of a component's text fields (std::string, sprite and clip names). A short
/// text lives in the string's own small buffer, whose unused bytes keep whatever the memory
/// held before; they are no references and are not looked through.
class TextFieldRanges : public Fields {
 public:
  void visit(const char*, FieldRef field, bool) override {
    if (auto* s = std::get_if<std::string*>(&field)) add(*s, sizeof(std::string));
    if (auto* s = std::get_if<SpriteName*>(&field)) add(*s, sizeof(SpriteName));
    if (auto* s = std::get_if<ClipName*>(&field)) add(*s, sizeof(ClipName));
  }
  bool covers(const void* p) const {
    const auto at = reinterpret_cast<std::uintptr_t>(p);
    for (const auto& [start, end] : ranges) {
      if (at >= start && at < end) return true;
    }
    return false;
  }

 private:
  void add(const void* p, std::size_t size) {
    const auto start = reinterpret_cast<std::uintptr_t>(p);
    ranges.emplace_back(start, start + size);
  }
  std::vector<std::pair<std::uintptr_t, std::uintptr_t>> ranges;
};

/// "Type@path+offset" for every pointer-sized word of the copy's behaviours that points into
/// the original tree.
std::vector<std::string> leaksInto(Game& game, GameObject& original, GameObject& copy) {
  const TreeRanges source(game, original);
  std::vector<GameObject*> tree;
  collectSubtree(copy, tree);
  std::vector<std::string> leaks;
  for (GameObject* o : tree) {
    for (const auto& c : o->components()) {
      if (!c->isBehaviour()) continue;
      const auto* bytes = reinterpret_cast<const unsigned char*>(c.get());
      const std::size_t size = TreeRanges::sizeOf(game, *c);
      TextFieldRanges texts;
      c->describe(texts);
      for (std::size_t at = 0; at + sizeof(std::uintptr_t) <= size; at += alignof(void*)) {
        if (texts.covers(bytes + at)) continue;
        std::uintptr_t word = 0;
        std::memcpy(&word, bytes + at, sizeof word);
        if (source.contains(word)) {
          leaks.push_back(std::string(c->typeName()) + "@" + o->path() + "+" + std::to_string(at));
        }
      }
    }
  }
  return leaks;
}

// A behaviour whose reference to its child is listed or left out of describe().
class Pointing : public Behaviour {
 public:
  void describe(Fields& f) override {
    if (listed) f("target", target);
  }
  bool listed = true;
  ObjectRef target;
};

TEST(CloneCoverage, ACopyKeepsNoPointerIntoTheOriginalUnlessAFieldIsLeftOutOfDescribe) {
  struct Case {
    const char* what;
    bool listed;
    bool leaks;
  };
  const Case cases[] = {
      {"listed references are remapped to the copy", true, false},
      {"a reference left out points into the original", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Game game{GameConfig{}};
    game.registry().add<Pointing>("Pointing");
    GameObject* root = game.createObject("Root");
    GameObject* child = game.createObject("Child", root);
    auto& p = root->add<Pointing>();
    p.listed = c.listed;
    p.target = child;
    GameObject* copy = game.instantiate(root);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(!leaksInto(game, *root, *copy).empty(), c.leaks);
  }
}

// Every behaviour of every scene, cloned while the scene runs: a reference field left out of
// describe() would keep the copy pointing into the original.
TEST(CloneCoverage, EveryBehaviourOfEverySceneClonesWithoutPointersIntoItsOriginal) {
  GameConfig config;
  config.scenesDir = std::string(MS_SOURCE_DIR) + "/scenes";
  Game game{config};
  registerGameBehaviours(game.registry());
  ASSERT_EQ(game.host().loadProject(), "");
  std::set<std::string> seen;
  std::vector<std::string> leaks;
  for (const std::string& scene : game.sceneList()) {
    if (!game.loadSceneNow(scene).empty()) continue;  // listed, not written yet
    for (int frame = 0; frame < 180; ++frame) {
      game.input().beginFrame();
      game.frame(1.0f / 60);
    }
    // Clone each object that carries a behaviour, with its subtree, then drop the copies.
    std::vector<GameObject*> carriers;
    for (const auto& r : game.roots()) {
      std::vector<GameObject*> tree;
      collectSubtree(*r, tree);
      for (GameObject* o : tree) {
        for (const auto& c : o->components()) {
          if (c->isBehaviour() && !o->removalPending()) {
            carriers.push_back(o);
            break;
          }
        }
      }
    }
    for (GameObject* o : carriers) {
      for (const auto& c : o->components()) {
        if (c->isBehaviour()) seen.insert(c->typeName());
      }
      GameObject* copy = game.instantiate(o);
      ASSERT_NE(copy, nullptr);
      for (const std::string& leak : leaksInto(game, *o, *copy))
        leaks.push_back(scene + ": " + leak);
      game.destroy(copy);
    }
    game.input().beginFrame();
    game.frame(1.0f / 60);
  }
  std::ostringstream all;
  for (const std::string& l : leaks) all << "\n  " << l;
  EXPECT_TRUE(leaks.empty()) << "copies pointing into their originals (a reference field left "
                                "out of describe()?):"
                             << all.str();
  EXPECT_GT(seen.size(), 10u) << "the scenes ran too few behaviours to check";
}

}  // namespace
}  // namespace ms::test
