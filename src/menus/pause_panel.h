#pragma once
// The pause panel's buttons, shown with the pause label while a run is paused: Resume (as
// Escape does), Restart (as R does while running; the levels only) and Level choice (the run
// left with its keys kept, as a restart keeps them). Each lights its label under the pointer like
// the menu buttons, sounds when the pointer moves onto it and when it is pressed. Escape and R keep
// their own rules: R still does nothing while paused.

#include "engine/game.h"

namespace ms {

enum class PauseAction { Resume, Restart, LevelChoice };

struct PauseButtonKind {
  std::string_view name;
  PauseAction action;
};

class PauseButton : public Behaviour {
 public:
  void describe(Fields& f) override;
  void onPointerOver() override;
  void onPointerExit() override;
  void onClick() override;

  /// The row of the kind table for the name this behaviour is registered under.
  const PauseButtonKind& kind() const;

  TemplateRef soundManager;
  ClipName audioOver;
  ClipName audioClick;

 private:
  bool _hoverSounded = false;  // the hover sound played for this stay; cleared on exit
};

void registerPauseButtons(Registry& r);

}  // namespace ms
