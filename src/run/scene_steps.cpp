/*
 * Finds, clones and adjusts scene objects through pointers that may be null, testing each before
 * use so that callers can chain the steps. The named clone builds on the plain one, and the label
 * lookup on the child walk.
 */
#include "run/scene_steps.h"

#include "run/level_interface.h"

namespace ms {

LevelInterface* findLevelInterface(Game& game) {
  return findBehaviour<LevelInterface>(game, names::LevelInterface);
}

GameObject* cloneAt(Game& game, const TemplateRef& source, Vec3 at) {
  GameObject* clone = game.instantiate(source);
  if (clone) clone->setPosition({at.x, at.y, 0});
  return clone;
}

GameObject* cloneNamedAt(Game& game, const TemplateRef& source, Vec3 at) {
  GameObject* clone = cloneAt(game, source, at);
  if (clone) clone->setName(source.name());
  return clone;
}

GameObject* childAt(GameObject* root, std::initializer_list<std::string_view> path) {
  GameObject* at = root;
  for (std::string_view name : path) {
    // Tested before each descent, so a missing link ends the walk; a missing last child falls out
    // of the loop as null, and an empty path gives root itself.
    if (!at) return nullptr;
    at = at->child(name);
  }
  return at;
}

TextLabel* childLabel(GameObject* root, std::initializer_list<std::string_view> path) {
  GameObject* holder = childAt(root, path);
  return holder ? holder->get<TextLabel>() : nullptr;
}

void dimOver(GameObject* dimmer, const GameObject* camera, float alpha) {
  if (!dimmer) return;
  if (camera) {
    const Vec3 at = camera->position();
    dimmer->setPosition({at.x, at.y, 0});
  }
  if (GameObject* child = dimmer->child(names::Image)) {
    if (auto* image = child->get<Image>()) image->color = {1, 1, 1, alpha};
  }
}

GameObject* playOneShot(Game& game, const TemplateRef& player, const ClipName& clip) {
  GameObject* sound = game.instantiate(player);
  if (!sound) return nullptr;
  if (auto* source = sound->get<AudioSource>()) {
    source->clip = clip;
    source->play();
  }
  // Scheduled even when the clone has no audio source, so a silent player is removed too.
  game.destroy(sound, kOneShotLifetime);
  return sound;
}

}  // namespace ms
