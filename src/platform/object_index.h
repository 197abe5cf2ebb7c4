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

  /// Some object's active state changed (its own flag or a parent's): answers may change.
  void activityChanged() { ++version_; }

  /// First active object with this name / tag, or null.
  GameObject* find(std::string_view name) const;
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
  static void remove(Index& index, const std::string& key, GameObject* o);
  static GameObject* firstActive(const Index& index, std::string_view key);

  // The last answers of find(). Behaviours ask for the same few names every frame, and hashing
  // the name costs more than the rest of a lookup. An answer is kept with the index version it
  // was found at; every change that can alter an answer (an object entering or leaving,
  // renamed, activated or deactivated) moves the version on, so a stale answer is never used.
  struct Remembered {
    std::string name;
    std::uint64_t version = 0;
    GameObject* found = nullptr;
  };
  static constexpr std::size_t kRemembered = 16;
  /// The slot for a name, picked by where the caller's text lies (callers ask with constants).
  Remembered& rememberedFor(std::string_view name) const;

  Index byName_;
  Index byTag_;
  std::uint64_t version_ = 1;
  mutable std::array<Remembered, kRemembered> remembered_;
};

}  // namespace ms
