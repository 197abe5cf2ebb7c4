// Scene, template and project files: JSON read with strict checking. Every error names the
// file and the JSON path of the offending value.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "engine/fields.h"
#include "engine/game.h"
#include "engine/game_host.h"
#include "engine/project_data.h"
#include "engine/value_parse.h"
#include "platform/data_files.h"

namespace ms {

using nlohmann::json;

namespace {

// The one error type thrown by the readers here. loadProject, readScene and applyOverrides catch
// it and return its text; exceptions of other types pass through them.
struct LoadError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw LoadError(path.string() + ": cannot be read");
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Parsing runs with exceptions off, so bad text comes back as a discarded value and is turned into
// a LoadError that names the file. An empty file fails here too.
json parseText(const std::string& text, const std::filesystem::path& path) {
  json j = json::parse(text, nullptr, false);
  if (j.is_discarded()) throw LoadError(path.string() + ": not valid JSON");
  return j;
}

json parseFile(const std::filesystem::path& path) {
  return parseText(readFile(path), path);
}

/// The parse of a scene file, made again only when the file's text is not the one last parsed.
const json& parseScene(const std::filesystem::path& path, ProjectData* project, json& uncached) {
  // The file is read on every call, so an edit is noticed; only the parse is saved.
  std::string text = readFile(path);
  // Without a project the result lives in the caller's `uncached`, which must outlast the returned
  // reference.
  if (!project) return uncached = parseText(text, path);
  // References into an unordered_map survive rehashing, so the returned JSON stays valid until
  // this entry is parsed again or the project is replaced.
  ProjectData::ParsedScene& kept = project->scenes[path.string()];
  // A new entry has empty text. Without the empty() test an empty file would match it and return a
  // null value instead of the parse error.
  if (kept.text.empty() || kept.text != text) {
    kept.text.clear();  // a file that fails to parse leaves nothing behind
    kept.json = parseText(text, path);
    kept.text = std::move(text);
  }
  return kept.json;
}

// Finds a field by name in a component's describe list.
class FindField : public Fields {
 public:
  explicit FindField(std::string_view name) : name_(name) {}
  void visit(const char* name, FieldRef field, bool isPublic) override {
    // describe() reports its fields one after another; the first with the wanted name is kept and
    // later ones are ignored.
    if (!found && name_ == name) {
      found = true;
      ref = field;
      publicField = isPublic;
    }
  }
  bool found = false;
  bool publicField = false;
  // Only a placeholder until `found` is set; it must not be written through before that.
  FieldRef ref = static_cast<int*>(nullptr);

 private:
  // A view, not a copy: the string passed in has to outlive the search.
  std::string_view name_;
};

}  // namespace

// Builds detached object trees from JSON and resolves their references afterwards.
class SceneBuilder {
 public:
  SceneBuilder(Game& game, std::string file) : game_(game), file_(std::move(file)) {}

  // Builds one object and, by recursion, its children. A template instance starts as a clone and
  // the JSON keys then override it. References to objects are only queued in pending_, so
  // resolve() has to run before the tree is used.
  std::shared_ptr<GameObject> build(const json& j, const std::string& at, GameObject* parent) {
    if (!j.is_object()) fail(at, "expected an object");
    std::shared_ptr<GameObject> o;
    if (j.contains("template")) {
      const json& t = j["template"];
      if (!t.is_string()) fail(at + "/template", "expected a template name");
      // Builds the template now if it was not used before, which may in turn build the templates
      // it contains.
      const GameObject* proto = game_.buildTemplate(t.get<std::string>(), file_, at + "/template");
      o = game_.cloneDetached(*proto);
    } else {
      // Only a plain object must have a name; an instance without one keeps what the clone gave
      // it.
      if (!j.contains("name") || !j["name"].is_string()) fail(at, "an object needs a \"name\"");
      o = std::make_shared<GameObject>(game_, j["name"].get<std::string>());
    }
    o->parent_ = parent;
    // nlohmann::json keeps object keys sorted, so they arrive alphabetically and not in file
    // order. No branch may depend on another key having been handled already.
    for (auto it = j.begin(); it != j.end(); ++it) {
      const std::string key = it.key();
      const std::string p = at + "/" + key;
      const json& v = it.value();
      if (key == "template") continue;
      if (key == "name") {
        if (!v.is_string()) fail(p, "expected a string");
        o->name_ = v.get<std::string>();
      } else if (key == "tag") {
        if (!v.is_string()) fail(p, "expected a string");
        o->tag_ = v.get<std::string>();
      } else if (key == "layer") {
        if (!v.is_string()) fail(p, "expected a layer name");
        const int layer = game_.layerIndex(v.get<std::string>());
        // A negative index means that the table has no such name.
        if (layer < 0)
          fail(p, "no layer named \"" + v.get<std::string>() + "\" in the layer table");
        o->layer_ = layer;
      } else if (key == "active") {
        if (!v.is_boolean()) fail(p, "expected true or false");
        o->active_ = v.get<bool>();
      } else if (key == "position") {
        o->localPosition_ = readVec3(v, p, 0);
      } else if (key == "rotation") {
        if (!v.is_number()) fail(p, "expected a number");
        o->localRotation_ = v.get<float>();
      } else if (key == "scale") {
        o->localScale_ = readVec3(v, p, 1);
      } else if (key == "components") {
        if (!v.is_array()) fail(p, "expected a list of components");
        // Asked of the JSON itself, since the "template" key sorts after "components" and has not
        // come up in the loop yet.
        const bool instance = j.contains("template");
        for (std::size_t i = 0; i < v.size(); ++i) {
          readComponent(*o, v[i], p + "/" + std::to_string(i), instance);
        }
      } else if (key == "children") {
        if (!v.is_array()) fail(p, "expected a list of objects");
        for (std::size_t i = 0; i < v.size(); ++i) {
          // Listed children are appended to those the object already has; they are not matched by
          // name. An instance that starts with two children and lists one ends up with three.
          o->children_.push_back(build(v[i], p + "/" + std::to_string(i), o.get()));
        }
      } else {
        fail(p, "unknown key");
      }
    }
    return o;
  }

  /// Builds a template: its object paths are relative to its own root.
  std::shared_ptr<GameObject> buildTemplate(const json& j, const std::string& at) {
    auto root = build(j, at, nullptr);
    // A set root switches resolve() to paths relative to it, so this has to happen before
    // resolve() is called.
    templateRoot_ = root.get();
    return root;
  }

  // Fills in the queued references once every object exists, which lets a field name an object
  // that comes later in the file. Each entry holds a pointer to its field, so the components must
  // still be alive at the same addresses.
  void resolve(const std::vector<std::shared_ptr<GameObject>>& sceneRoots) {
    for (Pending& p : pending_) {
      GameObject* target = nullptr;
      if (templateRoot_) {
        target = findRelative(*templateRoot_, p.path);
      } else {
        // The roots passed in are searched first, so an object of the scene being built wins over
        // one of the same path that the game already has.
        target = findAbsolute(sceneRoots, p.path);
        if (!target) target = game_.findPath(p.path);
      }
      if (!target) fail(p.at, "no object at path \"" + p.path + "\"");
      if (auto** o = std::get_if<ObjectRef*>(&p.field)) {
        **o = ObjectRef(target);
      } else if (auto** list = std::get_if<std::vector<ObjectRef>*>(&p.field)) {
        (**list)[p.index] = ObjectRef(target);
      } else if (auto** c = std::get_if<AnyRef*>(&p.field)) {
        // An AnyRef wants a component of a certain type on the target, so finding the object is
        // not enough.
        if (!(*c)->bind(target)) {
          fail(p.at, "object \"" + p.path + "\" has no component of the field's type");
        }
      }
    }
    // Emptied so that another resolve() on this builder does not write the same fields again.
    pending_.clear();
  }

  // Joins file, JSON path and reason, as in "level.json: /objects/2/position: expected numbers".
  // An empty path is shown as "/".
  [[noreturn]] void fail(const std::string& at, const std::string& what) const {
    throw LoadError(file_ + ": " + (at.empty() ? "/" : at) + ": " + what);
  }

  // Writes one JSON value into a component's field. Object and component references are cleared
  // and queued for resolve(); templates, clip lists and plain values are complete on return. The
  // field's type picks the branch, and whatever no branch takes goes to readPlainValue.
  void readField(FieldRef field, const json& v, const std::string& at) {
    std::string error;
    if (auto** o = std::get_if<ObjectRef*>(&field)) {
      **o = ObjectRef();
      // null leaves the reference empty with nothing to resolve. The index counts for lists only,
      // so it is 0 here.
      if (!v.is_null()) pending_.push_back({field, objectPath(v, at), at, 0});
      return;
    }
    if (auto** c = std::get_if<AnyRef*>(&field)) {
      (*c)->reset();
      if (!v.is_null()) pending_.push_back({field, objectPath(v, at), at, 0});
      return;
    }
    if (auto** list = std::get_if<std::vector<ObjectRef>*>(&field)) {
      if (!v.is_array()) fail(at, "expected a list of object references");
      (*list)->assign(v.size(), ObjectRef());
      // The list already has its full length, so null entries keep their slot: for [A, null, B]
      // the queue gets indices 0 and 2 and slot 1 stays empty. Entries store list and index rather
      // than an element's address.
      for (std::size_t i = 0; i < v.size(); ++i) {
        if (!v[i].is_null()) {
          pending_.push_back({field, objectPath(v[i], at + "/" + std::to_string(i)), at, i});
        }
      }
      return;
    }
    // Needs no queue, because buildTemplate returns a finished template. A field that names a
    // template still being built fails its cycle check.
    if (auto** t = std::get_if<TemplateRef*>(&field)) {
      **t = readTemplate(v, at);
      return;
    }
    if (auto** list = std::get_if<std::vector<TemplateRef>*>(&field)) {
      if (!v.is_array()) fail(at, "expected a list of templates");
      (*list)->clear();
      for (std::size_t i = 0; i < v.size(); ++i) {
        (*list)->push_back(readTemplate(v[i], at + "/" + std::to_string(i)));
      }
      return;
    }
    if (auto** clips = std::get_if<std::vector<ClipName>*>(&field)) {
      if (!v.is_array()) fail(at, "expected a list of clip names");
      (*clips)->clear();
      for (std::size_t i = 0; i < v.size(); ++i) {
        const std::string item = at + "/" + std::to_string(i);
        if (!v[i].is_string()) fail(item, "expected a clip name");
        const std::string name = v[i].get<std::string>();
        // Checked while loading, so a misspelled name is reported with its place in the file.
        if (!game_.hasClip(name)) fail(item, "no sound clip named \"" + name + "\"");
        (*clips)->push_back(ClipName{name});
      }
      return;
    }
    // Sprite and clip names are written here as well; the two checks below then look at the stored
    // name. An empty name passes them and stands for no asset.
    if (!readPlainValue(field, v, game_.layers(), error)) fail(at, error);
    if (auto** s = std::get_if<SpriteName*>(&field); s && !(*s)->name.empty()) {
      if (!game_.hasSprite((*s)->name)) fail(at, "no sprite named \"" + (*s)->name + "\"");
    }
    if (auto** c = std::get_if<ClipName*>(&field); c && !(*c)->name.empty()) {
      if (!game_.hasClip((*c)->name)) fail(at, "no sound clip named \"" + (*c)->name + "\"");
    }
  }

 private:
  // A reference waiting for its target: the field to write, the object path to look up, the JSON
  // path for an error message, and the slot when the field is a list.
  struct Pending {
    FieldRef field;
    std::string path;
    std::string at;
    std::size_t index;
  };

  // Takes two or three numbers and fills a left-out z from defaultZ: [3, 4] gives z 0 as a
  // position and z 1 as a scale.
  Vec3 readVec3(const json& v, const std::string& at, float defaultZ) {
    if (!v.is_array() || v.size() < 2 || v.size() > 3) fail(at, "expected [x, y] or [x, y, z]");
    for (const auto& n : v) {
      if (!n.is_number()) fail(at, "expected numbers");
    }
    return {v[0].get<float>(), v[1].get<float>(), v.size() == 3 ? v[2].get<float>() : defaultZ};
  }

  // Exactly one key is allowed, so a stray or misspelled key next to "object" is an error and is
  // not silently dropped.
  std::string objectPath(const json& v, const std::string& at) {
    if (!v.is_object() || v.size() != 1 || !v.contains("object") || !v["object"].is_string()) {
      fail(at, "expected {\"object\": \"Path/To/Object\"} or null");
    }
    return v["object"].get<std::string>();
  }

  // null gives an empty reference. Otherwise the reference is made from the pointer that
  // buildTemplate returns, and templates_ keeps that object alive.
  TemplateRef readTemplate(const json& v, const std::string& at) {
    if (v.is_null()) return {};
    if (!v.is_object() || v.size() != 1 || !v.contains("template") || !v["template"].is_string()) {
      fail(at, "expected {\"template\": \"Name\"} or null");
    }
    return TemplateRef(game_.buildTemplate(v["template"].get<std::string>(), file_, at));
  }

  // In a template instance an entry merges into the template's first component of its type;
  // in a plain object every entry is a component of its own.
  void readComponent(GameObject& o, const json& j, const std::string& at, bool mergeIntoExisting) {
    if (!j.is_object() || !j.contains("type") || !j["type"].is_string()) {
      fail(at, "a component needs a \"type\"");
    }
    const std::string type = j["type"].get<std::string>();
    const ComponentType* t = game_.registry().find(type);
    if (!t) fail(at + "/type", "no component type named \"" + type + "\"");
    Component* c = nullptr;
    // The search covers components added by earlier entries too. If an instance lists a type twice
    // that its template lacks, the first entry creates the component and the second merges into
    // it.
    for (const auto& existing : o.components_) {
      if (mergeIntoExisting && existing->type_ == t) {
        c = existing.get();
        break;
      }
    }
    if (!c) {
      auto created = game_.registry().create(*t);
      // create() leaves the owner unset, so it is set before the component joins the object.
      created->owner_ = &o;
      // Taken before the move below empties `created`; the component itself stays where it is on
      // the heap.
      c = created.get();
      o.components_.push_back(std::move(created));
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
      if (it.key() == "type") continue;
      const std::string p = at + "/" + it.key();
      // Each key runs describe() anew and gets a reference straight into this component, so
      // readField changes just the fields that the JSON names. In a merge the others keep their
      // values.
      FindField find(it.key());
      c->describe(find);
      if (!find.found) fail(p, "\"" + type + "\" has no field \"" + it.key() + "\"");
      // Fields that describe() reports as not public are runtime state; files may not set them.
      if (!find.publicField) fail(p, "\"" + it.key() + "\" is state and cannot be set");
      readField(find.ref, it.value(), p);
    }
  }

  // Walks down one child per path part: "Arm/Hand" asks the root for "Arm" and that child for
  // "Hand". A missing part gives null and ends the walk. "." is the root itself.
  static GameObject* findRelative(GameObject& root, const std::string& path) {
    if (path == ".") return &root;
    GameObject* current = &root;
    std::size_t start = 0;
    // start may equal the length, so a trailing slash still asks for a child with an empty name
    // and does not match its parent.
    while (current && start <= path.size()) {
      const std::size_t slash = path.find('/', start);
      const std::string part =
          path.substr(start, slash == std::string::npos ? slash : slash - start);
      current = current->child(part);
      if (slash == std::string::npos) break;
      start = slash + 1;
    }
    return current;
  }

  // The first part picks a root and the rest is followed below it: "Level/Door" looks for "Door"
  // under the root "Level". The first root of that name decides, even if a later one of the same
  // name would have the path.
  static GameObject* findAbsolute(const std::vector<std::shared_ptr<GameObject>>& roots,
                                  const std::string& path) {
    const std::size_t slash = path.find('/');
    const std::string first = path.substr(0, slash);
    for (const auto& r : roots) {
      if (r->name() == first) {
        return slash == std::string::npos ? r.get() : findRelative(*r, path.substr(slash + 1));
      }
    }
    return nullptr;
  }

  Game& game_;
  std::string file_;
  GameObject* templateRoot_ = nullptr;
  std::vector<Pending> pending_;
};

// ---- Game: project, templates, scenes ----

namespace {

namespace fs = std::filesystem;

// The scene names of list.json: plain names only (they become file names).
std::vector<std::string> readSceneNames(const json& list, const std::string& lp) {
  if (!list.contains("scenes") || !list["scenes"].is_array()) {
    throw LoadError(lp + ": /scenes: expected a list of scene names");
  }
  std::vector<std::string> names;
  for (std::size_t i = 0; i < list["scenes"].size(); ++i) {
    const json& s = list["scenes"][i];
    if (!s.is_string())
      throw LoadError(lp + ": /scenes/" + std::to_string(i) + ": expected a name");
    const std::string name = s.get<std::string>();
    // readScene appends ".json" to a name and looks in the scenes folder; without dots and slashes
    // a name cannot lead out of it. The cast matters because isalnum is undefined for negative
    // char values.
    const bool plain = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
      return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
    });
    if (!plain) {
      throw LoadError(lp + ": /scenes/" + std::to_string(i) +
                      ": scene names use letters, digits, '_' and '-' only");
    }
    names.push_back(name);
  }
  return names;
}

// The layer table of list.json (one bit each in a mask, so at most 32); "Default" alone
// when the list has none.
std::vector<std::string> readLayerNames(const json& list, const std::string& lp) {
  // The default applies only when the key is absent; a list that is given replaces it entirely,
  // without adding "Default".
  if (!list.contains("layers")) return {"Default"};
  const json& l = list["layers"];
  if (!l.is_array() || l.size() > 32) throw LoadError(lp + ": /layers: expected at most 32 names");
  std::vector<std::string> layers;
  for (std::size_t i = 0; i < l.size(); ++i) {
    if (!l[i].is_string()) {
      throw LoadError(lp + ": /layers/" + std::to_string(i) + ": expected a name");
    }
    layers.push_back(l[i].get<std::string>());
  }
  return layers;
}

// The names under `key` of every data file of the folder (the media layer reads the
// definitions themselves).
std::vector<std::string> readAssetNames(const fs::path& folder, const char* key) {
  std::vector<std::pair<std::string, std::string>> files;
  std::string error;
  if (!readJsonFiles(folder.string(), files, error)) throw LoadError(error);
  std::vector<std::string> out;
  for (const auto& [path, text] : files) {
    const json j = json::parse(text, nullptr, false);
    if (j.is_discarded()) throw LoadError(path + ": not valid JSON");
    if (!j.is_object()) throw LoadError(path + ": /: expected an object");
    // A file without the key adds no names, but one whose key holds anything other than an object
    // is an error.
    if (j.contains(key)) {
      if (!j[key].is_object()) throw LoadError(path + ": /" + key + ": expected an object");
      for (auto it = j[key].begin(); it != j[key].end(); ++it) out.push_back(it.key());
    }
  }
  return out;
}

// Template sources by name; each is built when first used (or by loadProject, to check all).
void readTemplateSources(const fs::path& folder, ProjectData& project) {
  std::vector<std::pair<std::string, std::string>> files;
  std::string readError;
  if (!readJsonFiles(folder.string(), files, readError)) throw LoadError(readError);
  for (const auto& [fp, text] : files) {
    const json j = json::parse(text, nullptr, false);
    if (j.is_discarded()) throw LoadError(fp + ": not valid JSON");
    // The size test rejects every key besides "templates", so a misspelled key is reported.
    if (!j.is_object() || !j.contains("templates") || !j["templates"].is_array() || j.size() != 1) {
      throw LoadError(fp + ": /: expected {\"templates\": [...]}");
    }
    for (std::size_t i = 0; i < j["templates"].size(); ++i) {
      const json& t = j["templates"][i];
      const std::string at = "/templates/" + std::to_string(i);
      if (!t.is_object() || !t.contains("name") || !t["name"].is_string()) {
        throw LoadError(fp + ": " + at + ": a template needs a \"name\"");
      }
      const std::string name = t["name"].get<std::string>();
      // Names are shared by all files of the folder. A repeat is an error, since otherwise the
      // file read last would win.
      if (project.templateSources.count(name)) {
        throw LoadError(fp + ": " + at + "/name: duplicate template name \"" + name +
                        "\" (also in " + project.templateSources[name].file + ")");
      }
      // Stores a copy of the template's JSON, because `j` is gone after this file's turn. File and
      // path are kept for errors raised when it is built later.
      project.templateSources[name] = {t, fp, at};
    }
  }
}

}  // namespace

// Reads the project's files and builds every template once, so that mistakes show at load and not
// at first use. Returns an empty string on success, else the message of the first error.
std::string Game::loadProject() {
  try {
    const fs::path dir = config_.scenesDir;
    project_ = std::make_unique<ProjectData>();
    templates_.clear();
    const fs::path listPath = dir / "list.json";
    const json list = parseFile(listPath);
    const std::string lp = listPath.string();
    if (!list.is_object()) throw LoadError(lp + ": /: expected an object");
    for (auto it = list.begin(); it != list.end(); ++it) {
      if (it.key() != "scenes" && it.key() != "layers") {
        throw LoadError(lp + ": /" + it.key() + ": unknown key");
      }
    }
    sceneList_ = readSceneNames(list, lp);
    // Layers, sprites and clips must be in place before any template is built, since reading
    // fields checks names against them.
    layers_ = readLayerNames(list, lp);
    sprites_ = readAssetNames(dir / "sprites", "sprites");
    clips_ = readAssetNames(dir / "clips", "clips");
    readTemplateSources(dir / "templates", *project_);
    std::vector<std::string> names;
    for (const auto& [name, source] : project_->templateSources) names.push_back(name);
    // An unordered_map has no fixed order; sorting makes the build order, and so the first error
    // reported, the same on every run.
    std::sort(names.begin(), names.end());
    // A template already built as part of an earlier one is simply found in the cache.
    for (const auto& name : names) buildTemplate(name, lp, "/");
  } catch (const LoadError& e) {
    return e.what();
  }
  return {};
}

// Returns the finished template, building it on first use. `file` and `at` describe the place that
// asked for it and serve only for messages; errors inside the template name its own source file.
const GameObject* Game::buildTemplate(const std::string& name, const std::string& file,
                                      const std::string& at) {
  if (auto it = templates_.find(name); it != templates_.end()) return it->second.get();
  if (!project_ || !project_->templateSources.count(name)) {
    throw LoadError(file + ": " + at + ": no template named \"" + name + "\"");
  }
  auto& building = project_->building;
  // building lists the templates in progress, outermost first. If A contains B and B contains A,
  // the list is [A, B] when A is asked for again, and the load stops here instead of recursing
  // forever.
  if (std::find(building.begin(), building.end(), name) != building.end()) {
    throw LoadError(file + ": " + at + ": template \"" + name + "\" contains itself");
  }
  building.push_back(name);
  const auto& source = project_->templateSources[name];
  SceneBuilder builder(*this, source.file);
  auto root = builder.buildTemplate(source.object, source.at);
  // No scene roots are needed, because a template's paths start at its own root.
  builder.resolve({});
  building.pop_back();
  GameObject* raw = root.get();
  // Stored only once its references are resolved, so the cache never hands out a half-built
  // template.
  templates_[name] = std::move(root);
  return raw;
}

// Fills `built` with detached roots and returns an empty string, or returns the error. After an
// error `built` may hold part of the scene, so it is of use only when the result is empty.
std::string Game::readScene(const std::string& name, BuiltScene& built) {
  namespace fs = std::filesystem;
  try {
    const fs::path path = fs::path(config_.scenesDir) / (name + ".json");
    // Declared outside the parse because `j` may refer to it for the rest of the function.
    json uncached;
    const json& j = parseScene(path, project_.get(), uncached);
    SceneBuilder builder(*this, path.string());
    if (!j.is_object()) builder.fail("", "expected an object");
    for (auto it = j.begin(); it != j.end(); ++it) {
      if (it.key() != "objects" && it.key() != "gravity")
        builder.fail("/" + it.key(), "unknown key");
    }
    if (j.contains("gravity")) {
      const json& g = j["gravity"];
      if (!g.is_array() || g.size() != 2 || !g[0].is_number() || !g[1].is_number()) {
        builder.fail("/gravity", "expected [x, y]");
      }
      // Written only when the file has the key; otherwise `built` keeps the gravity it came with.
      built.gravity = {g[0].get<float>(), g[1].get<float>()};
    }
    if (!j.contains("objects") || !j["objects"].is_array()) {
      builder.fail("/objects", "expected a list of objects");
    }
    for (std::size_t i = 0; i < j["objects"].size(); ++i) {
      built.roots.push_back(
          builder.build(j["objects"][i], "/objects/" + std::to_string(i), nullptr));
    }
    // Runs after the loop over all roots, since an object may refer to one in a later root.
    builder.resolve(built.roots);
  } catch (const LoadError& e) {
    return e.what();
  }
  return {};
}

// Sets single fields of the live scene from the host's list, in order. The first failure ends the
// run with its message; overrides before it stay applied.
std::string Game::applyOverrides() {
  auto list = std::move(host_->overrides);
  // A moved-from container has an unspecified state; clearing it ensures that another call does
  // not apply the same overrides again.
  host_->overrides.clear();
  for (const FieldOverride& o : list) {
    const std::string what = "--set " + o.object + "." + o.component + "." + o.field;
    GameObject* target = findPath(o.object);
    // An exact path is tried first; findAny is the fallback.
    if (!target) target = findAny(o.object);
    if (!target) return what + ": no object named \"" + o.object + "\"";
    Component* component = nullptr;
    for (const auto& c : target->components()) {
      if (o.component == c->typeName()) component = c.get();
    }
    if (!component) return what + ": \"" + o.object + "\" has no \"" + o.component + "\"";
    FindField find(o.field);
    component->describe(find);
    if (!find.found) return what + ": no field \"" + o.field + "\"";
    if (!find.publicField) return what + ": \"" + o.field + "\" is state and cannot be set";
    // The value is read as JSON where it can be: 5 becomes a number and true a boolean, while hero
    // does not parse and is taken as a string.
    json v = json::parse(o.value, nullptr, false);
    if (v.is_discarded()) v = o.value;  // a bare word is a string
    try {
      SceneBuilder builder(*this, "--set");
      builder.readField(find.ref, v, "/" + o.field);
      // References are bound at once against the scene's current roots, before the builder and its
      // queue go away.
      builder.resolve(roots_);
    } catch (const LoadError& e) {
      return what + ": " + e.what();
    }
  }
  return {};
}

}  // namespace ms
