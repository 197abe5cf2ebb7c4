#pragma once
// The index of the scene's objects by name and by tag, so that finding one is not a scan.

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

  Index byName_;
  Index byTag_;
};

}  // namespace ms
