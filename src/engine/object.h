#pragma once
// Scene objects and components. An object has a name, a tag, a layer, an active flag, a
// transform (local position, rotation about z in degrees, scale; parent chain), children,
// engine components and behaviours. Objects are owned by their parent (roots by the game);
// everything else holds them through weak handles.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/handles.h"
#include "engine/math.h"
#include "engine/physics.h"

namespace ms {

class Fields;
class Game;
class GameObject;
struct ComponentType;

/// Base of every engine component and behaviour.
class Component : public std::enable_shared_from_this<Component> {
 public:
  Component() = default;
  Component(const Component&) : std::enable_shared_from_this<Component>() {}
  Component& operator=(const Component&) { return *this; }
  virtual ~Component() = default;

  /// Lists the fields once, in declaration order (see fields.h).
  virtual void describe(Fields& fields) = 0;
  /// Clears runtime links (bodies, players) after a copy; engine components only.
  virtual void resetRuntime() {}

  /// The registered type name ("Rigidbody2D", "LevelInterface").
  const char* typeName() const;
  /// True for behaviours (the game's rules), false for engine components.
  bool isBehaviour() const;
  GameObject& object() const { return *owner_; }
  Game& game() const;
  bool removed() const { return removed_; }

 private:
  friend class GameObject;
  friend class Game;
  friend class PhysicsBridge;
  friend class Registry;
  friend class SceneBuilder;
  GameObject* owner_ = nullptr;
  const ComponentType* type_ = nullptr;
  bool removed_ = false;
};

/// A node of the running scene or of a stored template.
class GameObject : public std::enable_shared_from_this<GameObject> {
 public:
  GameObject(Game& game, std::string name);
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  Game& game() const { return *game_; }
  /// Unique for the life of the game (dump ids, determinism).
  std::uint64_t id() const { return id_; }

  const std::string& name() const { return name_; }
  void setName(std::string name);
  const std::string& tag() const { return tag_; }
  void setTag(std::string tag);
  int layer() const { return layer_; }
  void setLayer(int layer) { layer_ = layer; }

  /// The object's own active flag.
  bool activeSelf() const { return active_; }
  /// Active and every parent active.
  bool activeInHierarchy() const { return inScene_ ? activeInTree_ : activeInChain(); }
  void setActive(bool active);

  // Transform. World values compose the parent chain.
  Vec3 localPosition() const { return localPosition_; }
  void setLocalPosition(Vec3 p);
  float localRotation() const { return localRotation_; }
  void setLocalRotation(float degrees);
  Vec3 localScale() const { return localScale_; }
  void setLocalScale(Vec3 s);
  Vec3 position() const;
  void setPosition(Vec3 p);
  float rotation() const;
  void setRotation(float degrees);
  /// World scale (product of the chain; x and y).
  Vec2 lossyScale() const;
  /// World point of a point given in this object's local space.
  Vec2 transformPoint(Vec2 local) const;

  GameObject* parent() const { return parent_; }
  const std::vector<std::shared_ptr<GameObject>>& children() const { return children_; }
  /// The first direct child with this name, active or not; null when none.
  GameObject* child(std::string_view name) const;
  /// Names from the root joined by "/".
  std::string path() const;
  /// True for objects of the running scene; false for stored templates.
  bool inScene() const { return inScene_; }
  /// True once removal has been requested (it takes effect at the end of the frame).
  bool removalPending() const { return removalPending_; }

  /// The first component of type T (or derived from T), or null. Cheap: whether a component
  /// type is a T is worked out once per pair of types and remembered by the registry.
  template <class T>
  T* get() const {
    static_assert(std::is_base_of_v<Component, T>);
    return static_cast<T*>(findComponent(
        typeid(T), [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; }));
  }
  /// The component as a T (or derived from T), or null; as cheap as get<T>().
  template <class T>
  static T* as(Component& c) {
    static_assert(std::is_base_of_v<Component, T>);
    return isKind(c, typeid(T),
                  [](const Component& x) { return dynamic_cast<const T*>(&x) != nullptr; })
               ? static_cast<T*>(&c)
               : nullptr;
  }
  /// Adds a registered component type; runs its creation step when the object is live.
  template <class T>
  T& add() {
    return static_cast<T&>(addComponent(typeid(T)));
  }
  Component& addComponent(const std::type_info& type);
  Component* addComponent(std::string_view typeName);
  const std::vector<std::shared_ptr<Component>>& components() const { return components_; }

 private:
  friend class Game;
  friend class PhysicsBridge;
  friend class SceneBuilder;
  Component* findComponent(const std::type_info& type, bool (*isA)(const Component&)) const;
  static bool isKind(const Component& c, const std::type_info& type, bool (*isA)(const Component&));
  void markTransformChanged();
  /// Recomputes the cached activeInHierarchy() of this subtree (in the scene only).
  void refreshActiveInTree();
  bool activeInChain() const;
  void setPositionFromBody(Vec2 p, float rotation, bool rotate);
  void attachComponent(std::shared_ptr<Component> c);

  Game* game_;
  std::uint64_t id_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool active_ = true;
  bool inScene_ = false;
  bool activeInTree_ = true;  // activeInHierarchy() while in the scene (kept by setActive)
  bool removalPending_ = false;
  Vec3 localPosition_;
  float localRotation_ = 0;
  Vec3 localScale_{1, 1, 1};
  GameObject* parent_ = nullptr;
  BodyId body_ = kNoBody;         // the body that follows this transform (its own or a static one)
  int bodiesBelow_ = 0;           // bodies in this subtree, so moves skip parts without any
  std::uint64_t followedAt_ = 0;  // the physics sync that last moved this subtree's bodies
  std::vector<std::shared_ptr<GameObject>> children_;
  std::vector<std::shared_ptr<Component>> components_;
};

/// The object and everything under it, depth first (parents before children).
void collectSubtree(GameObject& root, std::vector<GameObject*>& out);

// ---- handle templates that need the full types ----

inline ObjectRef::ObjectRef(GameObject* object) {
  if (object) {
    object_ = object->weak_from_this();
    raw_ = object;
  }
}

template <class T>
Ref<T>::Ref(T* c) {
  if (c) point(c);
}

template <class T>
bool Ref<T>::bind(GameObject* object) {
  T* c = object ? object->get<T>() : nullptr;
  point(c);
  return c != nullptr;
}

template <class T>
const char* Ref<T>::typeLabel() const {
  return typeid(T).name();
}

}  // namespace ms
