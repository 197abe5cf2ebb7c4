#pragma once
// The logo screen: waits `delay` seconds, then loads the scene at position 1 of the scene list
// (the main menu). It reacts to no input.

#include <string_view>

#include "engine/game.h"

namespace ms {

class LogoScreen : public Behaviour {
 public:
  void describe(Fields& f) override;
  /// Schedules the delayed call "LoadScene" `delay` seconds later.
  void onStart() override;
  bool call(std::string_view operation) override;

  /// Loads the scene at position 1 of the scene list.
  void LoadScene();

  float delay = 3;
};

}  // namespace ms
