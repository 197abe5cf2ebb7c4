#pragma once
// Weak handles. A handle to a scene object or component turns empty when the target is
// removed (at the end of the frame of its removal); it never dangles. An empty handle is a
// normal state: every user checks it.

#include <memory>
#include <string>

namespace ms {

class GameObject;
class Component;

/// A reference to a scene object.
class ObjectRef {
 public:
  ObjectRef() = default;
  ObjectRef(GameObject* object);  // NOLINT: implicit from a pointer is the common use
  GameObject* get() const { return object_.expired() ? nullptr : raw_; }
  GameObject* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }
  void reset() {
    object_.reset();
    raw_ = nullptr;
  }

 private:
  // The weak pointer says whether the object still exists; the raw one spares a lock on every
  // read (the engine runs on one thread, so an unexpired object cannot go while it is used).
  std::weak_ptr<GameObject> object_;
  GameObject* raw_ = nullptr;
};

/// A reference to a stored object template (scenes/templates). Templates live as long as the
/// game, so this never turns empty once set.
class TemplateRef {
 public:
  TemplateRef() = default;
  explicit TemplateRef(const GameObject* prototype) : prototype_(prototype) {}
  const GameObject* get() const { return prototype_; }
  explicit operator bool() const { return prototype_ != nullptr; }
  /// The template's name ("" when empty).
  const std::string& name() const;

 private:
  const GameObject* prototype_ = nullptr;
};

/// A reference to a component of some type on a scene object (type-erased part of Ref<T>).
class AnyRef {
 public:
  virtual ~AnyRef() = default;
  /// Points this handle at the component of its type on object; false when there is none.
  virtual bool bind(GameObject* object) = 0;
  /// The name of the component type this handle accepts.
  virtual const char* typeLabel() const = 0;
  Component* component() const { return component_.expired() ? nullptr : raw_; }
  /// The object that carries the component, or null.
  GameObject* object() const;
  void reset() { point(nullptr); }
  /// Points this handle at c without a type check (engine use: clone remapping).
  void rebindTo(Component* c) { point(c); }

 protected:
  /// Points at c (owned by a shared pointer) or at nothing.
  void point(Component* c);

 private:
  // As in ObjectRef: the weak pointer tells whether it exists, the raw one is what is read.
  std::weak_ptr<Component> component_;
  Component* raw_ = nullptr;
};

/// A reference to a component of type T (an engine component or a behaviour).
template <class T>
class Ref : public AnyRef {
 public:
  Ref() = default;
  Ref(T* c);  // NOLINT: implicit from a pointer is the common use
  T* get() const { return static_cast<T*>(component()); }
  T* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool bind(GameObject* object) override;
  const char* typeLabel() const override;
};

}  // namespace ms
