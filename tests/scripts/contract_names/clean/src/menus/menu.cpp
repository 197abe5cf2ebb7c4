// Spelt in a comment: "musicMenu" (comments do not count).
/* nor in a block comment: "timen" */
#include "run/contract_names.h"
void registerAll(Registry& r) {
  r.add<Runner>("timen");
}
bool isMusic(const GameObject& o) {
  return o.name() == ms::names::MusicMenu;
}
const char* other = "musicMenu_2";
