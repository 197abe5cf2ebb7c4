/*
 * Runs the game one frame at a time and moves objects into and out of the running scene. Created,
 * cloned and loaded trees all pass through enterScene, which indexes them and lists their
 * behaviours, and through runCreation, which queues their starts. The tick and start lists hold
 * raw pointers, so a removed object is first only marked, and leaves memory after
 * dropRemovedBehaviours has filtered those lists. Scene loads requested during a frame likewise
 * wait for endOfFrame, after the removals. The loops therefore test removed_, started_ and the
 * active state before calling a behaviour.
 */
#include "engine/game.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/fields.h"
#include "engine/game_host.h"
#include "engine/project_data.h"

namespace ms {

// ---- Game ----

namespace {

// The behaviour behind a component, without a dynamic_cast.
Behaviour* asBehaviour(Component* c) {
  return c->isBehaviour() ? static_cast<Behaviour*>(c) : nullptr;
}

}  // namespace

// The parameter is moved into config_ first, so the initialisers after it must read config_ and
// not config. This relies on config_ being declared before prefs_, random_ and host_ in the class.
Game::Game(GameConfig config)
    : config_(std::move(config)),
      prefs_(config_.prefsPath),
      random_(config_.seed),
      host_(std::make_unique<GameHost>(*this)) {
  registry_.add<Rigidbody2D>("Rigidbody2D");
  registry_.add<BoxCollider2D>("BoxCollider2D");
  registry_.add<CircleCollider2D>("CircleCollider2D");
  registry_.add<SpriteRenderer>("SpriteRenderer");
  registry_.add<Canvas>("Canvas");
  registry_.add<TextLabel>("TextLabel");
  registry_.add<Image>("Image");
  registry_.add<Button>("Button");
  registry_.add<Slider>("Slider");
  registry_.add<AudioSource>("AudioSource");
  registry_.add<Animator>("Animator");
  registry_.add<ParticleSystem>("ParticleSystem");
  registry_.add<Camera>("Camera");
  auto local = std::make_unique<LocalServicesClient>(config_.servicesPath);
  // A second, non-owning view of the client that services_ takes over on the next line. The two
  // must change together, as setServices does.
  localServices_ = local.get();
  services_ = std::move(local);
  // audio() dereferences audio_ without a test, so a backend has to be in place from the start.
  // setAudio ignores a null backend for the same reason.
  audio_ = makeSilentAudio();
  layers_ = {"Default"};
}

Game::~Game() {
  // Objects go before the world that holds their bodies.
  stepTicks_.clear();
  frameTicks_.clear();
  pendingStart_.clear();
  bridge_.clear();
  // roots_ and templates_ own the objects. The lists emptied above hold only raw pointers into
  // them, so they go first.
  roots_.clear();
  templates_.clear();
}

void GameHost::setServices(std::unique_ptr<GameServicesClient> client) {
  // The cast has to come before the move, which leaves client empty. It gives null for a client of
  // another type, and localServices() then reports that the local store was replaced.
  game_.localServices_ = dynamic_cast<LocalServicesClient*>(client.get());
  game_.services_ = std::move(client);
}

void GameHost::setAudio(std::unique_ptr<AudioBackend> audio) {
  if (audio) game_.audio_ = std::move(audio);
}

std::string GameHost::loadProject() {
  return game_.loadProject();
}

void Game::openUrl(const std::string& url) {
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test. It is case-sensitive: an address with an upper-case scheme is refused too.
  const bool web = url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0;
  if (!web) {
    log_.write("open url refused (not http or https): " + url);
    return;
  }
  if (host_->urlOpener) {
    host_->urlOpener(url);
  } else {
    log_.write("open url: " + url);
  }
}

int Game::layerIndex(std::string_view name) const {
  for (std::size_t i = 0; i < layers_.size(); ++i) {
    if (layers_[i] == name) return static_cast<int>(i);
  }
  return -1;
}

TemplateRef Game::findTemplate(std::string_view name) const {
  // The map is keyed by std::string and has no lookup by view, hence the temporary string.
  auto it = templates_.find(std::string(name));
  return it == templates_.end() ? TemplateRef() : TemplateRef(it->second.get());
}

bool Game::hasSprite(std::string_view name) const {
  return std::find(sprites_.begin(), sprites_.end(), name) != sprites_.end();
}

bool Game::hasClip(std::string_view name) const {
  return std::find(clips_.begin(), clips_.end(), name) != clips_.end();
}

// ---- scenes ----

void Game::loadScene(std::string_view name) {
  if (std::find(sceneList_.begin(), sceneList_.end(), name) == sceneList_.end()) {
    log_.write("scene load refused: no scene named \"" + std::string(name) + "\" in the list");
    return;
  }
  // Only one request is held. A second loadScene in the same frame overwrites the first, so the
  // last valid name wins.
  pendingScene_ = std::string(name);
  sceneRequested_ = true;
}

void Game::loadScene(int position) {
  // The sign is tested before the cast to size_t below, where a negative position would turn into
  // a huge index.
  if (position < 0 || position >= static_cast<int>(sceneList_.size())) {
    log_.write("scene load refused: no scene at position " + std::to_string(position));
    return;
  }
  loadScene(sceneList_[static_cast<std::size_t>(position)]);
}

std::string Game::loadSceneNow(std::string_view name) {
  if (std::find(sceneList_.begin(), sceneList_.end(), name) == sceneList_.end()) {
    return "no scene named \"" + std::string(name) + "\" in scenes/list.json";
  }
  // The swap happens inside this call, not at the end of the frame, and an error goes back to the
  // caller instead of the log.
  return changeScene(std::string(name));
}

std::string Game::changeScene(const std::string& name) {
  BuiltScene built;
  if (std::string error = readScene(name, built); !error.empty()) return error;
  return swapScene(name, std::move(built));
}

std::string Game::swapScene(const std::string& name, BuiltScene built) {
  // The old scene goes (but for the objects kept across loads).
  pendingRemoval_.erase(std::remove_if(pendingRemoval_.begin(), pendingRemoval_.end(),
                                       [this](GameObject* o) {
                                         // kept_ lists roots only, so each waiting object is
                                         // judged by the top of its tree. Entries under a kept
                                         // root stay queued; the others must go, because their
                                         // objects are freed below and endOfFrame would follow
                                         // dangling pointers.
                                         GameObject* r = o;
                                         while (r->parent_) r = r->parent_;
                                         return std::find(kept_.begin(), kept_.end(), r) ==
                                                kept_.end();
                                       }),
                        pendingRemoval_.end());
  // Iterates over a copy, because removeNow erases from roots_ itself.
  std::vector<std::shared_ptr<GameObject>> old = roots_;
  std::vector<std::shared_ptr<GameObject>> hold;
  for (const auto& r : old) {
    if (std::find(kept_.begin(), kept_.end(), r.get()) != kept_.end()) continue;
    // Keeps the removed trees alive until dropRemovedBehaviours has read removed_ through the raw
    // pointers in the tick and start lists. Clearing hold any earlier would leave those pointers
    // dangling.
    hold.push_back(r);
    removeNow(r.get());
  }
  dropRemovedBehaviours();
  hold.clear();
  // The hover is forgotten without an onPointerExit, even when the object under the pointer is a
  // kept one.
  pointerOver_.reset();
  // At this point roots_ holds just the kept objects, so the bridge starts over with them and the
  // new scene's gravity.
  bridge_.reset(built.gravity, roots_);

  // The new roots are appended, so they are the last count entries. With 2 kept roots and 3 new
  // ones, the creation loop below starts at 5 - 3 = 2.
  const std::size_t count = built.roots.size();
  for (auto& root : built.roots) {
    GameObject* raw = root.get();
    roots_.push_back(std::move(root));
    enterScene(*raw, false);
  }
  sceneName_ = name;
  scenesLoaded_.push_back(name);
  // Creation steps once the whole scene exists, then the command line's overrides.
  for (std::size_t i = roots_.size() - count; i < roots_.size(); ++i) {
    // The loop reads roots_.size() again on each pass, so roots that a creation step appends are
    // visited as well. Their behaviours already have created_ set and are not created twice.
    runCreation(*roots_[i]);
  }
  // An override error is reported with the new scene already in place; nothing is rolled back.
  if (std::string error = applyOverrides(); !error.empty()) return error;
  return {};
}

// ---- objects ----

GameObject* Game::createObject(std::string name, GameObject* parent) {
  auto o = std::make_shared<GameObject>(*this, std::move(name));
  GameObject* raw = o.get();
  if (parent) {
    o->parent_ = parent;
    parent->children_.push_back(std::move(o));
  } else {
    roots_.push_back(std::move(o));
  }
  // The parent link has to be set before this call, since enterScene derives the object's active
  // state from its parent.
  enterScene(*raw, true);
  return raw;
}

namespace {

// Remaps references that point inside a cloned tree to the copies.
class RemapFields : public Fields {
 public:
  // Both maps lead from an original to its copy. They are held by reference and must outlive the
  // visitor.
  RemapFields(const std::unordered_map<const GameObject*, GameObject*>& objects,
              const std::unordered_map<const Component*, Component*>& components)
      : objects_(objects), components_(components) {}

  void visit(const char*, FieldRef field, bool) override {
    if (auto** o = std::get_if<ObjectRef*>(&field)) {
      remap(**o);
    } else if (auto** list = std::get_if<std::vector<ObjectRef>*>(&field)) {
      for (ObjectRef& r : **list) remap(r);
    } else if (auto** c = std::get_if<AnyRef*>(&field)) {
      // A target outside the cloned tree is not in the map, so the copy goes on pointing at the
      // same target as the original. An empty reference finds no entry either and stays empty.
      auto it = components_.find((*c)->component());
      if (it != components_.end()) (*c)->rebindTo(it->second);
    }
  }

 private:
  void remap(ObjectRef& r) const {
    auto it = objects_.find(r.get());
    if (it != objects_.end()) r = ObjectRef(it->second);
  }
  const std::unordered_map<const GameObject*, GameObject*>& objects_;
  const std::unordered_map<const Component*, Component*>& components_;
};

}  // namespace

// Works in two passes. The first copies the tree and fills the maps; the second remaps references,
// which cannot be done while copying because a field may point at an object copied later. The
// result has no parent, index entry or body until a caller links it and calls enterScene.
std::shared_ptr<GameObject> Game::cloneDetached(const GameObject& source) {
  std::unordered_map<const GameObject*, GameObject*> objects;
  std::unordered_map<const Component*, Component*> components;
  std::vector<Component*> copies;

  // A lambda cannot name itself, so it receives itself as self in order to recurse into the
  // children.
  auto copyTree = [&](auto& self, const GameObject& src,
                      GameObject* parent) -> std::shared_ptr<GameObject> {
    auto o = std::make_shared<GameObject>(*this, src.name_);
    o->tag_ = src.tag_;
    o->layer_ = src.layer_;
    // Only the object's own flag is copied. Whether the copy is active in its tree depends on its
    // new parent and is worked out in enterScene.
    o->active_ = src.active_;
    o->localPosition_ = src.localPosition_;
    o->localRotation_ = src.localRotation_;
    o->localScale_ = src.localScale_;
    o->parent_ = parent;
    objects[&src] = o.get();
    for (const auto& c : src.components_) {
      if (c->removed_) continue;
      auto copy = registry_.clone(*c);
      copy->owner_ = o.get();
      components[c.get()] = copy.get();
      copies.push_back(copy.get());
      o->components_.push_back(std::move(copy));
    }
    for (const auto& child : src.children_) {
      // A child of a scene object that is already waiting for removal is left out, so the clone
      // does not bring it back.
      if (child->removalPending_ && src.inScene_) continue;
      o->children_.push_back(self(self, *child, o.get()));
    }
    return o;
  };
  auto root = copyTree(copyTree, source, nullptr);
  RemapFields remap(objects, components);
  for (Component* c : copies) c->describe(remap);
  return root;
}

GameObject* Game::instantiate(const GameObject* source, GameObject* parent) {
  if (!source) return nullptr;
  std::shared_ptr<GameObject> root = cloneDetached(*source);
  root->name_ += kCloneSuffix;
  GameObject* raw = root.get();
  if (parent) {
    root->parent_ = parent;
    parent->children_.push_back(std::move(root));
  } else {
    roots_.push_back(std::move(root));
  }
  enterScene(*raw, true);
  return raw;
}

void Game::enterScene(GameObject& root, bool creation) {
  std::vector<GameObject*> tree;
  collectSubtree(root, tree);
  for (GameObject* o : tree) {
    // Parents come first: a parent's cached value is set before its children read it.
    o->activeInTree_ = o->active_ && (!o->parent_ || o->parent_->activeInHierarchy());
    o->inScene_ = true;
    ++objectCount_;
    index_.addName(o);
    index_.addTag(o);
    // Behaviours are listed even when their object is inactive. The tick loops test the active
    // state on each pass, so activating an object needs no relisting.
    for (const auto& c : o->components_) {
      if (Behaviour* b = asBehaviour(c.get())) listTicks(*b);
    }
    bridge_.needBodies(*o);
  }
  if (creation) runCreation(root);
}

void Game::runCreation(GameObject& root) {
  std::vector<GameObject*> tree;
  collectSubtree(root, tree);
  for (GameObject* o : tree) {
    // Inactive objects are passed over here and get their creation steps from objectActivated. The
    // test is made object by object, so a creation step that deactivates a later object also holds
    // back that object's creation.
    if (!o->activeInHierarchy()) continue;
    // Up to the count at the start: a creation step may add components (they run their own
    // creation as they are added); none leave before the end of the frame.
    const std::size_t count = o->components_.size();
    for (std::size_t i = 0; i < count; ++i) {
      Component* c = o->components_[i].get();
      // No flag limits this to one run, unlike onCreate: the source plays each time this walk
      // reaches it on an active object with playOnStart set and voice below 0.
      if (auto* player = GameObject::as<AudioSource>(*c);
          player && player->playOnStart && player->voice < 0) {
        player->play();
      }
      if (Behaviour* b = asBehaviour(c); b && !b->removed_ && !b->created_) {
        // Set before the call, so that a creation step which leads back into runCreation does not
        // create the same behaviour again.
        b->created_ = true;
        b->onCreate();
        pendingStart_.push_back(b);
      }
    }
  }
}

void Game::listTicks(Behaviour& b) {
  // Only behaviours with a step or a tick of their own are walked each step or frame; the
  // others would be calls that do nothing. A type unknown to the registry ticks both.
  const ComponentType* type = b.type_;
  if (!type || type->stepsEachStep) stepTicks_.push_back(&b);
  if (!type || type->ticksEachFrame) frameTicks_.push_back(&b);
}

void Game::componentAdded(GameObject& o, Component& c) {
  if (Behaviour* b = asBehaviour(&c)) {
    listTicks(*b);
    // On an inactive object created_ stays false, and runCreation does this work once the object
    // is activated.
    if (o.activeInHierarchy()) {
      b->created_ = true;
      b->onCreate();
      pendingStart_.push_back(b);
    }
  }
  bridge_.needBodies(o);
}

void Game::objectActivated(GameObject& o) {
  runCreation(o);
  std::vector<GameObject*> tree;
  collectSubtree(o, tree);
  for (GameObject* t : tree) {
    if (!t->activeInHierarchy()) continue;
    bridge_.needBodies(*t);
    for (const auto& c : t->components_) {
      auto* b = asBehaviour(c.get());
      // Catches behaviours created earlier but never started. If an object is deactivated between
      // its creation and its start, runPendingStarts drops the entry, and runCreation will not
      // queue it again because created_ is set. The search avoids a second entry for those
      // runCreation has just queued.
      if (b && !b->started_ &&
          std::find(pendingStart_.begin(), pendingStart_.end(), b) == pendingStart_.end()) {
        pendingStart_.push_back(b);
      }
    }
  }
}

void Game::objectDeactivated(GameObject& o) {
  std::vector<GameObject*> tree;
  collectSubtree(o, tree);
  for (GameObject* t : tree) bridge_.destroyBodies(*t);
  // An object that turns inactive under the pointer loses the hover at once and gets no
  // onPointerExit.
  if (pointerOver_.get() && !pointerOver_->activeInHierarchy()) pointerOver_.reset();
}

void Game::destroy(GameObject* object, float delay) {
  // Objects outside the scene, such as templates and trees already removed, are ignored like null.
  if (!object || !object->inScene_) return;
  if (delay > 0) {
    // The entry holds a handle, not a raw pointer. If the object goes before the delay runs out,
    // the handle is empty and the later destroy does nothing.
    delayed_.push_back({ObjectRef(object), {}, {}, delay});
    return;
  }
  if (object->removalPending_) return;
  object->removalPending_ = true;
  pendingRemoval_.push_back(object);
}

void Game::keepAcrossLoads(GameObject* object) {
  if (!object) return;
  while (object->parent_) object = object->parent_;
  if (std::find(kept_.begin(), kept_.end(), object) == kept_.end()) kept_.push_back(object);
}

GameObject* Game::findAny(std::string_view name) const {
  return index_.findAny(name);
}

GameObject* Game::findWithTag(std::string_view tag) const {
  return index_.findWithTag(tag);
}

std::vector<GameObject*> Game::findAllWithTag(std::string_view tag) const {
  return index_.findAllWithTag(tag);
}

// Resolves one part per pass. For "A/B" the first pass finds "A" among the roots and sets start to
// 2; the second asks that object for child "B", finds no further slash and stops. Roots waiting
// for removal are skipped.
GameObject* Game::findPath(std::string_view path) const {
  GameObject* current = nullptr;
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t slash = path.find('/', start);
    const std::string_view part = path.substr(
        start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    GameObject* next = nullptr;
    if (!current) {
      for (const auto& r : roots_) {
        if (r->name_ == part && !r->removalPending_) {
          next = r.get();
          break;
        }
      }
    } else {
      next = current->child(part);
    }
    if (!next) return nullptr;
    current = next;
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return current;
}

GameObject* Game::mainCamera() const {
  if (GameObject* main = find("Main Camera"); main && main->get<Camera>()) return main;
  // The fallback looks at active roots only; a camera on a child object is found just under the
  // preferred name.
  for (const auto& r : roots_) {
    if (r->activeInHierarchy() && r->get<Camera>()) return r.get();
  }
  return nullptr;
}

void Game::invoke(Behaviour& behaviour, std::string operation, float delay) {
  // The operation must not be empty, because runDelayed reads an empty one as a removal of the
  // object.
  delayed_.push_back(
      {ObjectRef(&behaviour.object()), Ref<Behaviour>(&behaviour), std::move(operation), delay});
}

// ---- the frame ----

void Game::runPendingStarts() {
  // Starts may create objects whose starts join the list; run until it is empty.
  for (std::size_t i = 0; i < pendingStart_.size(); ++i) {
    Behaviour* b = pendingStart_[i];
    // Entries skipped as inactive are still dropped by the clear below; objectActivated queues
    // them again.
    if (b->removed_ || b->started_ || !b->object().activeInHierarchy()) continue;
    b->started_ = true;
    b->onStart();
  }
  pendingStart_.clear();
}

void Game::physicsStep() {
  time_.inStep_ = true;
  input_.beginStep();
  runPendingStarts();
  bridge_.sync();
  // The count is taken once, so behaviours listed during the loop wait for the next step.
  const std::size_t count = stepTicks_.size();
  for (std::size_t i = 0; i < count; ++i) {
    Behaviour* b = stepTicks_[i];
    if (!b->removed_ && b->started_ && b->object().activeInHierarchy()) b->onPhysicsStep();
  }
  // The second sync carries what the step handlers moved or created into the world before it is
  // simulated. The first did the same for the starts.
  bridge_.sync();
  bridge_.step(static_cast<float>(Time::kFixedStep));
  input_.endStep();
  deliverTriggers();
  time_.inStep_ = false;
}

void Game::deliverTriggers() {
  // Works on a copy, so handlers that touch the physics world cannot disturb the list being
  // walked.
  events_.assign(physics().triggerEvents().begin(), physics().triggerEvents().end());
  auto send = [](Collider2D* self, Collider2D* other, bool enter) {
    if (self->removed_ || other->removed_) return;
    GameObject& o = self->object();
    if (!o.inScene_ || !o.activeInHierarchy()) return;
    // By index: a handler may add components (removals wait for the end of the frame).
    for (std::size_t i = 0; i < o.components_.size(); ++i) {
      Behaviour* b = asBehaviour(o.components_[i].get());
      if (!b || b->removed_) continue;
      // A trigger can reach a behaviour before its start was due. The start runs here first, and
      // started_ makes runPendingStarts pass over it later.
      if (!b->started_) {
        b->started_ = true;
        b->onStart();
      }
      if (enter) {
        b->onTriggerEnter(*other);
      } else {
        b->onTriggerExit(*other);
      }
    }
  };
  for (const TriggerEvent& e : events_) {
    // The events carry collider pointers as integers. They are still valid here because removed
    // objects stay in memory until the end of the frame. Each event is sent both ways, so either
    // object hears about the other.
    auto* a = reinterpret_cast<Collider2D*>(e.a);
    auto* b = reinterpret_cast<Collider2D*>(e.b);
    send(a, b, e.enter);
    send(b, a, e.enter);
  }
}

void Game::pointerEvents() {
  pointerMoved_ = false;
  // Without a pointer the hovered object is kept and receives no exit.
  if (!input_.hasPointer()) return;
  constexpr float kStillPixels = 0.5f;
  const Vec2 pixels = screenUi_.worldToScreen(*this, input_.pointer());
  pointerMoved_ = !lastPointerPixels_ ||
                  std::abs(pixels.x - lastPointerPixels_->x) > kStillPixels ||
                  std::abs(pixels.y - lastPointerPixels_->y) > kStillPixels;
  // Updated on each pass, so the comparison is between neighbouring frames. A move from 100.0 to
  // 100.4 does not count, and neither does a steady drift of 0.4 pixels a frame.
  lastPointerPixels_ = pixels;
  screenUi_.dragSliders(*this);
  GameObject* over = screenUi_.pick(*this, input_.pointer());
  if (!over) {
    std::vector<std::uintptr_t> hits;
    physics().queryPoint(input_.pointer(), hits);
    for (std::uintptr_t h : hits) {
      auto* col = reinterpret_cast<Collider2D*>(h);
      if (!col->removed_ && col->object().activeInHierarchy()) {
        over = &col->object();
        break;
      }
    }
  }
  auto each = [](GameObject* o, auto fn) {
    // Walks a copy, since a handler may add components and so reallocate the original list.
    // Components added this way miss the current event.
    auto components = o->components_;
    for (const auto& c : components) {
      auto* b = asBehaviour(c.get());
      if (b && !b->removed_ && b->started_) fn(*b);
    }
  };
  GameObject* previous = pointerOver_.get();
  if (previous && previous != over) each(previous, [](Behaviour& b) { b.onPointerExit(); });
  pointerOver_ = ObjectRef(over);
  if (!over) return;
  // Sent on each frame the pointer rests on the object, not just on entry. A click follows it, so
  // a behaviour sees the pointer over it first.
  each(over, [](Behaviour& b) { b.onPointerOver(); });
  if (input_.pressedThisFrame(Key::Mouse0)) each(over, [](Behaviour& b) { b.onClick(); });
}

void Game::runDelayed(float dt) {
  for (std::size_t i = 0; i < delayed_.size(); ++i) {
    delayed_[i].remaining -= dt;
    if (delayed_[i].remaining > 0) continue;
    // The entry is taken out and erased before it runs, because the operation may call invoke and
    // reallocate delayed_. Entries added that way are reached in this same pass and lose dt too:
    // with dt at 1/60, a new delay of 0.01 runs at once.
    Delayed d = std::move(delayed_[i]);
    delayed_.erase(delayed_.begin() + static_cast<std::ptrdiff_t>(i));
    // At i = 0 this wraps around, which is defined for an unsigned type, and the loop's increment
    // brings it back to 0.
    --i;
    if (d.operation.empty()) {
      destroy(d.object.get());
    } else if (Behaviour* b = d.behaviour.get(); b && !b->removed_) {
      b->call(d.operation);
    }
  }
}

void Game::frame(float dt) {
  // 1. Time, then the services and the sound, which follow it.
  time_.unscaledDelta_ = dt;
  time_.delta_ = dt * time_.scale_;
  time_.unscaledTime_ += dt;
  time_.time_ += time_.delta_;
  ++time_.frame_;
  services_->update();
  // Gets the unscaled dt, so the sound carries on while the time scale is 0.
  if (audio_) audio_->update(dt);

  // 2. Start steps that are due (again before the pointer and before the frame ticks, for
  //    what the steps in between create).
  runPendingStarts();

  // 3. Physics at the fixed rate (the tolerance keeps --dt 1/60 at exactly one step a frame).
  if (time_.delta_ > 0) {
    constexpr double kTolerance = 1e-7;
    // Scaled time is collected, so the scale sets how often steps run. With dt at 1/60 and a scale
    // of 0.5, a step runs every second frame. A delta of 0.04 runs two steps and leaves about
    // 0.0067, which gives an interpolation of 0.4.
    time_.accumulator_ += time_.delta_;
    int steps = 0;
    while (time_.accumulator_ + kTolerance >= Time::kFixedStep && steps < Time::kMaxStepsPerFrame) {
      physicsStep();
      time_.accumulator_ -= Time::kFixedStep;
      ++steps;
    }
    // Time beyond the cap is dropped, not owed to later frames. A stall of 0.5 seconds would need
    // 30 steps; 8 run and the rest is forgotten.
    if (steps == Time::kMaxStepsPerFrame) time_.accumulator_ = 0;
    // The tolerance can let a step run slightly early and leave a tiny negative remainder.
    if (time_.accumulator_ < 0) time_.accumulator_ = 0;
  } else {
    // Paused: no step sees this frame's presses, and none may see them on resuming either
    // (a tap on the pause screen is not a jump).
    input_.dropStepPresses();
  }
  time_.interpolation_ =
      static_cast<float>(std::clamp(time_.accumulator_ / Time::kFixedStep, 0.0, 1.0));

  // 4. Pointer.
  runPendingStarts();
  pointerEvents();

  // 5. Frame ticks, in creation order; behaviours created during the loop tick next frame.
  runPendingStarts();
  const std::size_t count = frameTicks_.size();
  for (std::size_t i = 0; i < count; ++i) {
    Behaviour* b = frameTicks_[i];
    // removed_ is tested first: a removed behaviour stays on this list until the next clean-up.
    if (!b->removed_ && b->started_ && b->object().activeInHierarchy()) b->onFrame();
  }

  // 6. Delayed calls and removals.
  runDelayed(time_.delta_);

  // 7. Render.
  if (FrameRenderer* renderer = host_->renderer()) renderer->render(*this);

  // 8. End of frame.
  endOfFrame();
}

void Game::removeNow(GameObject* root) {
  std::vector<GameObject*> tree;
  collectSubtree(*root, tree);
  for (GameObject* o : tree) {
    bridge_.destroyBodies(*o);
    index_.removeName(o);
    index_.removeTag(o);
    for (const auto& c : o->components_) {
      // This mark is what dropRemovedBehaviours and the event loops go by, so it is set on the
      // whole tree before anything is released.
      c->removed_ = true;
      // A removed player falls silent: its voice would otherwise play on to the clip's end.
      if (auto* player = GameObject::as<AudioSource>(*c)) player->stop();
    }
    o->inScene_ = false;
    --objectCount_;
  }
  kept_.erase(std::remove(kept_.begin(), kept_.end(), root), kept_.end());
  // Keeps the root alive while its entry is erased. A caller that needs the tree after this call
  // must hold its own pointer, as swapScene and endOfFrame do.
  std::shared_ptr<GameObject> hold;
  if (root->parent_) {
    auto& siblings = root->parent_->children_;
    auto it = std::find_if(siblings.begin(), siblings.end(),
                           [root](const auto& p) { return p.get() == root; });
    if (it != siblings.end()) {
      hold = *it;
      siblings.erase(it);
    }
  } else {
    auto it = std::find_if(roots_.begin(), roots_.end(),
                           [root](const auto& p) { return p.get() == root; });
    if (it != roots_.end()) {
      hold = *it;
      roots_.erase(it);
    }
  }
  // `hold` releases the tree here; handles to it turn empty.
}

// Reads removed_ through the listed pointers, so it must run while the removed behaviours are
// still in memory. The order of the remaining ones is kept, and with it the tick order.
void Game::dropRemovedBehaviours() {
  auto gone = [](Behaviour* b) { return b->removed_; };
  std::erase_if(stepTicks_, gone);
  std::erase_if(frameTicks_, gone);
  pendingStart_.erase(std::remove_if(pendingStart_.begin(), pendingStart_.end(), gone),
                      pendingStart_.end());
}

void Game::endOfFrame() {
  // Object removals: each goes with its children and bodies.
  if (!pendingRemoval_.empty()) {
    auto list = std::move(pendingRemoval_);
    pendingRemoval_.clear();
    // Mark first, so that a child removed with its parent is not removed twice.
    std::vector<GameObject*> roots;
    for (GameObject* o : list) {
      bool underRemoved = false;
      for (GameObject* p = o->parent_; p; p = p->parent_) {
        // If A and its child B were both destroyed this frame, B finds A marked above it and is
        // left out; removing A takes B along.
        if (p->removalPending_) underRemoved = true;
      }
      if (!underRemoved) roots.push_back(o);
    }
    std::vector<std::shared_ptr<GameObject>> hold;
    for (GameObject* o : roots) {
      hold.push_back(o->shared_from_this());
      removeNow(o);
    }
    dropRemovedBehaviours();
  }
  // A requested scene load.
  if (sceneRequested_) {
    // Cleared before the load, so that a creation step of the new scene can request another load,
    // which then runs at the end of the next frame.
    sceneRequested_ = false;
    // A copy is needed: changeScene takes the name by reference, and a creation step that calls
    // loadScene would overwrite pendingScene_ during the swap.
    const std::string name = pendingScene_;
    if (std::string error = changeScene(name); !error.empty()) log_.write(error);
  }
}

}  // namespace ms
