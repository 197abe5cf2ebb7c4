/*
 * Carries out the weak handles, the component basics and the scene object tree. An object stores
 * its local transform and its own active flag; world values come from walking up the parents, and
 * the effective active state is pushed down the subtree after a change. While an object is in a
 * scene, its changes can also reach the game's index, its bridge and its activation calls; outside
 * a scene they stay local.
 */
#include "engine/object.h"

#include "engine/game.h"

namespace ms {

namespace {
// name() returns a reference, so the empty case needs a string that outlives the call.
const std::string kEmpty;
}  // namespace

// ---- handles ----

const std::string& TemplateRef::name() const {
  return prototype_ ? prototype_->name() : kEmpty;
}

GameObject* AnyRef::object() const {
  Component* c = component();
  return c ? &c->object() : nullptr;
}

void AnyRef::point(Component* c) {
  if (c) {
    component_ = c->shared_from_this();
  } else {
    component_.reset();
  }
  raw_ = c;
}

// ---- Component ----

const char* Component::typeName() const {
  return type_ ? type_->name.c_str() : "?";
}
bool Component::isBehaviour() const {
  return type_ && type_->isBehaviour;
}
Game& Component::game() const {
  return owner_->game();
}

// ---- GameObject ----

GameObject::GameObject(Game& game, std::string name)
    : game_(&game), id_(game.nextObjectId()), name_(std::move(name)) {}

GameObject::~GameObject() = default;

void GameObject::setName(std::string name) {
  if (name == name_) return;
  // The index is handed only the object, so the entry has to go while name_ still holds the old
  // name and come back once the new one is set.
  if (inScene_) game_->index_.removeName(this);
  name_ = std::move(name);
  if (inScene_) game_->index_.addName(this);
}

void GameObject::setTag(std::string tag) {
  if (tag == tag_) return;
  if (inScene_) game_->index_.removeTag(this);
  tag_ = std::move(tag);
  if (inScene_) game_->index_.addTag(this);
}

// Reads the active_ flags up the chain, not the stored activeInTree_, so the answer holds even
// before a refresh.
bool GameObject::activeInChain() const {
  for (const GameObject* o = this; o; o = o->parent_) {
    if (!o->active_) return false;
  }
  return true;
}

void GameObject::refreshActiveInTree() {
  // Parents first, so that each child reads its parent's fresh value.
  std::vector<GameObject*> tree;
  collectSubtree(*this, tree);
  for (GameObject* o : tree) {
    o->activeInTree_ = o->active_ && (!o->parent_ || o->parent_->activeInHierarchy());
  }
}

void GameObject::setActive(bool active) {
  if (active == active_) return;
  // Taken before active_ changes: switching off a child whose parent is already off alters nothing
  // in effect, so the game is not told.
  const bool wasActive = inScene_ && activeInHierarchy();
  active_ = active;
  if (!inScene_) return;
  refreshActiveInTree();
  if (active && activeInHierarchy()) game_->objectActivated(*this);
  if (!active && wasActive) game_->objectDeactivated(*this);
}

void GameObject::setPositionFromBody(Vec2 p, float rotation, bool rotate) {
  // A root is written directly, without markTransformChanged, so a position that came from the
  // body is not reported back as a move.
  if (!parent_) {
    localPosition_.x = p.x;
    localPosition_.y = p.y;
    if (rotate) localRotation_ = rotation;
    return;
  }
  const Vec3 z = localPosition_;
  setPosition({p.x, p.y, position().z});
  // Puts the exact local depth back, as adding the parents' depth and subtracting it again may
  // round.
  localPosition_.z = z.z;
  if (rotate) localRotation_ = rotation - parent_->rotation();
}

void GameObject::markTransformChanged() {
  // Only a subtree with bodies has anything to follow; bodies made later start where it is.
  if (inScene_ && bodiesBelow_ > 0) game_->bridge_.moved(*this);
}

void GameObject::setLocalPosition(Vec3 p) {
  localPosition_ = p;
  markTransformChanged();
}

void GameObject::setLocalRotation(float degrees) {
  localRotation_ = degrees;
  markTransformChanged();
}

void GameObject::setLocalScale(Vec3 s) {
  localScale_ = s;
  markTransformChanged();
}

Vec2 GameObject::transformPoint(Vec2 local) const {
  Vec2 p = local;
  for (const GameObject* o = this; o; o = o->parent_) {
    // Each level scales, then turns, then shifts, and the order matters: with scale 2, rotation 90
    // and position (10, 0), the point (1, 0) becomes (2, 0), then (0, 2), then (10, 2).
    p = rotate({p.x * o->localScale_.x, p.y * o->localScale_.y}, o->localRotation_);
    p = p + Vec2{o->localPosition_.x, o->localPosition_.y};
  }
  return p;
}

Vec3 GameObject::position() const {
  const Vec2 p = parent_ ? parent_->transformPoint({localPosition_.x, localPosition_.y})
                         : Vec2{localPosition_.x, localPosition_.y};
  float z = localPosition_.z;
  // Depth simply adds up along the chain; scale and rotation do not touch it.
  for (const GameObject* o = parent_; o; o = o->parent_) z += o->localPosition_.z;
  return {p.x, p.y, z};
}

void GameObject::setPosition(Vec3 p) {
  if (!parent_) {
    setLocalPosition(p);
    return;
  }
  // Invert the parent chain: position relative to the parent, unrotated and unscaled.
  const Vec3 origin = parent_->position();
  // With a parent at (10, 0), turned by 90 and scaled by 2, the world point (10, 2) gives d = (0,
  // 2), then (2, 0) after turning back, then (1, 0) after the division.
  Vec2 d{p.x - origin.x, p.y - origin.y};
  d = rotate(d, -parent_->rotation());
  const Vec2 s = parent_->lossyScale();
  // A parent scale of 0 has no inverse, so that axis falls to 0 instead of dividing by zero.
  d = {s.x != 0 ? d.x / s.x : 0, s.y != 0 ? d.y / s.y : 0};
  setLocalPosition({d.x, d.y, p.z - (origin.z)});
}

float GameObject::rotation() const {
  float r = 0;
  // The sum is not wrapped: 270 under 180 gives 450.
  for (const GameObject* o = this; o; o = o->parent_) r += o->localRotation_;
  return r;
}

void GameObject::setRotation(float degrees) {
  setLocalRotation(degrees - (parent_ ? parent_->rotation() : 0));
}

Vec2 GameObject::lossyScale() const {
  Vec2 s{1, 1};
  for (const GameObject* o = this; o; o = o->parent_) {
    s = {s.x * o->localScale_.x, s.y * o->localScale_.y};
  }
  return s;
}

GameObject* GameObject::child(std::string_view name) const {
  for (const auto& c : children_) {
    if (c->name_ == name) return c.get();
  }
  return nullptr;
}

// Appends each parent before its children, an order refreshActiveInTree relies on, and does not
// clear out first.
void collectSubtree(GameObject& root, std::vector<GameObject*>& out) {
  out.push_back(&root);
  for (const auto& c : root.children()) collectSubtree(*c, out);
}

std::string GameObject::path() const {
  return parent_ ? parent_->path() + "/" + name_ : name_;
}

bool GameObject::isKind(const Component& c, const std::type_info& type,
                        bool (*isA)(const Component&)) {
  // Without a type_ the caller's own isA test decides.
  return c.type_ ? c.type_->is(type, c, isA) : isA(c);
}

Component* GameObject::findComponent(const std::type_info& type,
                                     bool (*isA)(const Component&)) const {
  for (const auto& c : components_) {
    if (isKind(*c, type, isA)) return c.get();
  }
  return nullptr;
}

Component& GameObject::addComponent(const std::type_info& type) {
  const ComponentType* t = game_->registry().find(type);
  // An unregistered type throws here, while the overload that takes a name returns null, which its
  // callers must check.
  if (!t) throw std::logic_error(std::string("component type not registered: ") + type.name());
  auto c = game_->registry().create(*t);
  Component& ref = *c;
  attachComponent(std::move(c));
  return ref;
}

Component* GameObject::addComponent(std::string_view typeName) {
  const ComponentType* t = game_->registry().find(typeName);
  if (!t) return nullptr;
  auto c = game_->registry().create(*t);
  Component* ref = c.get();
  attachComponent(std::move(c));
  return ref;
}

void GameObject::attachComponent(std::shared_ptr<Component> c) {
  // The owner comes first because Component::game() goes through it, and the game may need it as
  // soon as it hears of the component.
  c->owner_ = this;
  components_.push_back(c);
  if (inScene_) game_->componentAdded(*this, *c);
}

}  // namespace ms
