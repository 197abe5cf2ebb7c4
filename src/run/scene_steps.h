#pragma once
// Small steps that many behaviours repeat: finding a behaviour by its object's name, cloning a
// template at a place on the z = 0 plane, reading a label down a path of children, and playing
// a one-shot sound through a sound-player template. Each tolerates what is missing (an empty
// template, an absent object or child) by doing nothing and returning null.

#include <initializer_list>
#include <string_view>

#include "engine/game.h"
#include "run/contract_names.h"

namespace ms {

class LevelInterface;

/// The behaviour of type T on the first active object named `name`, or null.
template <class T>
T* findBehaviour(Game& game, std::string_view name) {
  GameObject* holder = game.find(name);
  return holder ? holder->get<T>() : nullptr;
}

/// The run controller on "LevelInterface", or null.
LevelInterface* findLevelInterface(Game& game);

/// Clones `source` and puts the clone at (at.x, at.y, 0); null when the template is empty.
GameObject* cloneAt(Game& game, const TemplateRef& source, Vec3 at);
/// As cloneAt, then gives the clone its template's exact name (no clone suffix), for clones
/// that other behaviours recognise by name.
GameObject* cloneNamedAt(Game& game, const TemplateRef& source, Vec3 at);

/// The object at a path of child names below `root` ({"Canvas", "Text"}), or null.
GameObject* childAt(GameObject* root, std::initializer_list<std::string_view> path);
/// The text label at a path of child names below `root`, or null.
TextLabel* childLabel(GameObject* root, std::initializer_list<std::string_view> path);

/// Puts the dimmer over the camera's view, at (x, y, 0) of the camera, and sets the colour of
/// the image on its child "Image" to white at this opacity. Without a camera the dimmer stays
/// where it is; without a dimmer nothing happens.
void dimOver(GameObject* dimmer, const GameObject* camera, float alpha);

/// How long a one-shot sound player lives after it starts, in seconds of game time.
inline constexpr float kOneShotLifetime = 0.5f;
/// Clones the sound-player template, plays `clip` on its audio source and removes the clone
/// kOneShotLifetime later. Returns the player, or null when the template is empty.
GameObject* playOneShot(Game& game, const TemplateRef& player, const ClipName& clip);

}  // namespace ms
