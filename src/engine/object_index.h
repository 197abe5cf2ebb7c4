#pragma once
// The index of the scene's objects by name and by tag, so that finding one is not a scan.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ms {

class GameObject;

class ObjectIndex {
 public:
  /// Files the object under its current name / tag (in the order objects enter).
  void addName(GameObject* o);
  void removeName(GameObject* o);
  void addTag(GameObject* o);
  void removeTag(GameObject* o);

  /// First active object with this name / tag, or null.
  GameObject* find(std::string_view name) const {
    const Remembered& r = rememberedFor(name);
    return r.list && r.name == name ? firstActiveIn(*r.list) : findAndRemember(name);
  }
  GameObject* findWithTag(std::string_view tag) const;
  std::vector<GameObject*> findAllWithTag(std::string_view tag) const;
  /// Any object with this name, active or not.
  GameObject* findAny(std::string_view name) const;

 private:
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  using Index =
      std::unordered_map<std::string, std::vector<GameObject*>, NameHash, std::equal_to<>>;
  static void add(Index& index, const std::string& key, GameObject* o);
  void remove(Index& index, const std::string& key, GameObject* o);
  static GameObject* firstActive(const Index& index, std::string_view key);
  static GameObject* firstActiveIn(const std::vector<GameObject*>& list);
  GameObject* findAndRemember(std::string_view name) const;

  // Where find() last found the list of a name. Behaviours ask for the same few names every
  // frame, and hashing the name costs more than the rest of a lookup. A list stays where it is
  // while its name has objects (the map's nodes do not move); when the last one leaves, the
  // list goes and so does every memory of it. Answers are still picked from the list at each
  // call, so activation and removal are always seen.
  struct Remembered {
    std::string name;
    const std::vector<GameObject*>* list = nullptr;
  };
  static constexpr std::size_t kRemembered = 16;
  /// The slot for a name, picked by where the caller's text lies (callers ask with constants).
  Remembered& rememberedFor(std::string_view name) const {
    const auto address = reinterpret_cast<std::uintptr_t>(name.data());
    return remembered_[(address >> 3) % kRemembered];
  }

  Index byName_;
  Index byTag_;
  mutable std::array<Remembered, kRemembered> remembered_;
};

}  // namespace ms
