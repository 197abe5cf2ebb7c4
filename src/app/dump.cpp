/*
 * Turns the running game into one JSON value, read through its accessors at the moment of the
 * call. Run-wide state goes in first, then each root's object tree is walked and appended to a
 * single flat array. Components write their own fields through a visitor, and a few types get
 * extra runtime values added to the same JSON object.
 */
#include "app/dump.h"

#include <map>

#include "engine/fields.h"
#include "engine/value_parse.h"
#include "services/gpgs_ids.h"

namespace ms {

using nlohmann::json;

namespace {

// Writes each visited field straight into the caller's JSON object under its name, so a name
// visited twice keeps the last value. It holds references only: the object and the layer list must
// outlive it.
class DumpFields : public Fields {
 public:
  DumpFields(json& out, const std::vector<std::string>& layers) : out_(out), layers_(layers) {}
  void visit(const char* name, FieldRef field, bool) override {
    out_[name] = fieldToJson(field, layers_);
  }

 private:
  json& out_;
  const std::vector<std::string>& layers_;
};

json dumpObject(Game& game, GameObject& o) {
  json j;
  j["id"] = o.id();
  j["path"] = o.path();
  j["name"] = o.name();
  j["tag"] = o.tag();
  const auto& layers = game.layers();
  // A layer index outside the name list is written as the bare number, so the value may be a
  // string or an integer.
  j["layer"] = o.layer() >= 0 && o.layer() < static_cast<int>(layers.size())
                   ? json(layers[static_cast<std::size_t>(o.layer())])
                   : json(o.layer());
  j["active"] = o.activeSelf();
  j["activeInHierarchy"] = o.activeInHierarchy();
  j["parent"] = o.parent() ? json(o.parent()->path()) : json(nullptr);
  const Vec3 p = o.position();
  j["position"] = json::array({p.x, p.y, p.z});
  j["rotation"] = o.rotation();
  const Vec3 s = o.localScale();
  j["scale"] = json::array({s.x, s.y, s.z});
  json components = json::object();
  json behaviours = json::object();
  for (const auto& c : o.components()) {
    json state = json::object();
    DumpFields fields(state, layers);
    c->describe(fields);
    const bool behaviour = dynamic_cast<Behaviour*>(c.get()) != nullptr;
    // These values are added after describe(), so they replace a described field of the same name.
    if (auto* rb = dynamic_cast<Rigidbody2D*>(c.get())) {
      const Vec2 v = rb->velocity();
      state["velocity"] = json::array({v.x, v.y});
    } else if (auto* audio = dynamic_cast<AudioSource*>(c.get())) {
      state["playing"] = audio->playing();
    } else if (auto* animator = dynamic_cast<Animator*>(c.get())) {
      json params = json::object();
      for (const auto& prm : animator->parameters()) {
        params[prm.name] = prm.isBool ? json(prm.value != 0) : json(prm.value);
      }
      state["parameters"] = params;
    }
    json& into = behaviour ? behaviours : components;
    std::string key = c->typeName();
    // JSON keys are unique, so repeated types get a suffix: three of type T become T, T#2 and T#3.
    // Without it the last would overwrite the others.
    for (int n = 2; into.contains(key); ++n)
      key = std::string(c->typeName()) + "#" + std::to_string(n);
    into[key] = state;
  }
  j["components"] = components;
  j["behaviours"] = behaviours;
  return j;
}

// Depth first, parent before children; nesting survives only through each entry's parent path.
void dumpTree(Game& game, GameObject& o, json& out) {
  out.push_back(dumpObject(game, o));
  for (const auto& c : o.children()) dumpTree(game, *c, out);
}

}  // namespace

json dumpGame(Game& game) {
  json j;
  j["scene"] = game.sceneName();
  j["frame"] = game.time().frame();
  j["time"] = game.time().unscaledTime();
  j["timeScale"] = game.time().scale();
  j["scenesLoaded"] = game.scenesLoaded();
  j["log"] = game.log().lines();
  json prefs = json::object();
  for (const auto& [key, value] : game.prefs().values()) {
    // The visitor keeps each preference's stored type in the JSON.
    prefs[key] = std::visit([](auto v) { return json(v); }, value);
  }
  j["prefs"] = prefs;
  j["prefsSaved"] = game.prefs().savedOnce();
  json services;
  services["achievements"] = json::array();
  services["scores"] = json::array();
  // Without a local client both lists stay as empty arrays, so the keys are present either way.
  if (LocalServicesClient* local = game.localServices()) {
    services["achievements"] = local->reportedAchievements();
    services["scores"] = local->reportedScores();
  }
  json ids = json::object();
  for (const GPGSIdEntry& e : kGPGSIdTable) ids[e.name] = e.value;
  services["ids"] = ids;
  j["services"] = services;
  json objects = json::array();
  for (const auto& root : game.roots()) dumpTree(game, *root, objects);
  j["objects"] = objects;
  return j;
}

}  // namespace ms
