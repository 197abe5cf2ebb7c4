#pragma once
// Registers the menu and scene-flow behaviours by name.

namespace ms {

class Registry;

/// Adds the logo screen, the main menu, the menu buttons, the level choice and the options.
void registerMenuBehaviours(Registry& r);

}  // namespace ms
