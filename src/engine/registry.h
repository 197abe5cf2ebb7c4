#pragma once
// The registry of component types: scene files, clones and add<T>() create through it.

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/behaviour.h"

namespace ms {

struct ComponentType {
  std::string name;
  const std::type_info* type = nullptr;
  std::shared_ptr<Component> (*create)() = nullptr;
  std::shared_ptr<Component> (*clone)(const Component&) = nullptr;
  bool isBehaviour = false;
  /// Whether the type has a physics step / frame tick of its own (behaviours without one are
  /// left out of the lists the frame walks).
  bool stepsEachStep = false;
  bool ticksEachFrame = false;
  std::size_t size = 0;  ///< sizeof the type

  /// Whether components of this type are a `type` (the type itself or a base of it); isA
  /// answers for one component the first time, the answer is remembered for the pair.
  bool is(const std::type_info& type, const Component& c, bool (*isA)(const Component&)) const;

 private:
  mutable std::vector<std::pair<const std::type_info*, bool>> kinds_;
};

/// Every component type by name; scene files, clones and add<T>() go through it.
class Registry {
 public:
  template <class T>
  void add(std::string name) {
    ComponentType t;
    t.name = std::move(name);
    t.type = &typeid(T);
    t.create = [] { return std::static_pointer_cast<Component>(std::make_shared<T>()); };
    t.clone = [](const Component& c) {
      return std::static_pointer_cast<Component>(std::make_shared<T>(static_cast<const T&>(c)));
    };
    t.isBehaviour = std::is_base_of_v<Behaviour, T>;
    if constexpr (std::is_base_of_v<Behaviour, T>) {
      // &T::onFrame names Behaviour's member unless T or a base between declares its own.
      t.stepsEachStep = !std::is_same_v<decltype(&T::onPhysicsStep), void (Behaviour::*)()>;
      t.ticksEachFrame = !std::is_same_v<decltype(&T::onFrame), void (Behaviour::*)()>;
    }
    t.size = sizeof(T);
    addType(std::move(t));
  }
  const ComponentType* find(std::string_view name) const;
  const ComponentType* find(const std::type_info& type) const;
  /// A new component of the type (owner unset).
  std::shared_ptr<Component> create(const ComponentType& type) const;
  std::shared_ptr<Component> clone(const Component& source) const;

 private:
  void addType(ComponentType t);
  std::vector<std::unique_ptr<ComponentType>> types_;
  std::unordered_map<std::string, const ComponentType*> byName_;
  std::unordered_map<std::type_index, const ComponentType*> byType_;
};

}  // namespace ms
