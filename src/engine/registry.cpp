/*
 * Keeps one record per component type and makes components from those records. Each component made
 * here points back to its record, and clone() reads that pointer to pick the right copy function.
 * Records sit behind unique_ptr, so their addresses survive growth of the list.
 */
#include "engine/registry.h"

namespace ms {

bool ComponentType::is(const std::type_info& queried, const Component& c,
                       bool (*isA)(const Component&)) const {
  if (&queried == type) return true;
  for (const auto& [known, answer] : kinds_) {
    if (known == &queried) return answer;
  }
  const bool answer = isA(c);
  kinds_.emplace_back(&queried, answer);
  return answer;
}

void Registry::addType(ComponentType t) {
  auto owned = std::make_unique<ComponentType>(std::move(t));
  // Adding a name or type again repoints the lookup to the newer record.
  byName_[owned->name] = owned.get();
  byType_[std::type_index(*owned->type)] = owned.get();
  types_.push_back(std::move(owned));
}

const ComponentType* Registry::find(std::string_view name) const {
  auto it = byName_.find(std::string(name));
  return it == byName_.end() ? nullptr : it->second;
}

const ComponentType* Registry::find(const std::type_info& type) const {
  auto it = byType_.find(std::type_index(type));
  return it == byType_.end() ? nullptr : it->second;
}

std::shared_ptr<Component> Registry::create(const ComponentType& type) const {
  auto c = type.create();
  c->type_ = &type;
  return c;
}

std::shared_ptr<Component> Registry::clone(const Component& source) const {
  auto c = source.type_->clone(source);
  c->type_ = source.type_;
  // The copy starts unowned and not yet created or started, whatever state the source was in.
  c->owner_ = nullptr;
  c->removed_ = false;
  if (c->isBehaviour()) {
    auto* b = static_cast<Behaviour*>(c.get());
    b->started_ = b->created_ = false;
  }
  c->resetRuntime();
  return c;
}

}  // namespace ms
