#include "run/contract_names.h"
bool isMusic(const GameObject& o) {
  return o.name() == "musicMenu";  // spelt again: the check fails here
}
