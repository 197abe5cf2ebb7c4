/*
 * Files objects in per-name and per-tag lists, in the order they were added, and answers lookups
 * from them. Activity is tested at lookup, so toggling an object needs no refiling. Removal
 * searches under the object's current name or tag, so it must run before that text changes, and
 * adding after.
 */
#include "engine/object_index.h"

#include <algorithm>

#include "engine/object.h"

namespace ms {

GameObject* ObjectIndex::firstActiveIn(const std::vector<GameObject*>& list) {
  for (GameObject* o : list) {
    if (o->activeInHierarchy()) return o;
  }
  return nullptr;
}

void ObjectIndex::add(Index& index, const std::string& key, GameObject* o) {
  index[key].push_back(o);
}

void ObjectIndex::remove(Index& index, const std::string& key, GameObject* o) {
  auto it = index.find(key);
  if (it == index.end()) return;
  // An object is filed once under a key; the oldest leave first, so the search is short.
  auto& v = it->second;
  // Erasing in place keeps the order that decides which object is first.
  if (auto at = std::find(v.begin(), v.end(), o); at != v.end()) v.erase(at);
  if (!v.empty()) return;
  // Equal names at different addresses can leave several slots pointing at this list, so all are
  // checked before it is freed.
  for (Remembered& r : remembered_) {
    if (r.list == &v) r = {};
  }
  index.erase(it);
}

GameObject* ObjectIndex::firstActive(const Index& index, std::string_view key) {
  auto it = index.find(key);
  return it == index.end() ? nullptr : firstActiveIn(it->second);
}

void ObjectIndex::addName(GameObject* o) {
  add(byName_, o->name(), o);
}

void ObjectIndex::removeName(GameObject* o) {
  remove(byName_, o->name(), o);
}

void ObjectIndex::addTag(GameObject* o) {
  add(byTag_, o->tag(), o);
}

void ObjectIndex::removeTag(GameObject* o) {
  remove(byTag_, o->tag(), o);
}

GameObject* ObjectIndex::findAndRemember(std::string_view name) const {
  Remembered& r = rememberedFor(name);
  auto it = byName_.find(name);
  // A miss leaves the slot's earlier name and list, which still belong together.
  if (it == byName_.end()) return nullptr;
  r.name.assign(name);
  r.list = &it->second;
  return firstActiveIn(it->second);
}

GameObject* ObjectIndex::findWithTag(std::string_view tag) const {
  return firstActive(byTag_, tag);
}

GameObject* ObjectIndex::findAny(std::string_view name) const {
  auto it = byName_.find(name);
  // With an inactive object filed before an active one, this returns the inactive one; find()
  // returns the other.
  return it == byName_.end() || it->second.empty() ? nullptr : it->second.front();
}

std::vector<GameObject*> ObjectIndex::findAllWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  auto it = byTag_.find(tag);
  if (it == byTag_.end()) return out;
  for (GameObject* o : it->second) {
    if (o->activeInHierarchy()) out.push_back(o);
  }
  return out;
}

}  // namespace ms
