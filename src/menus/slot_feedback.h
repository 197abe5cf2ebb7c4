#pragma once
// The level choice's answers to the player: a slot's name rests again when the pointer leaves
// (it lights only for levels that can be played), a click on a slot that cannot be bought or
// started says why and shakes the slot.

#include "engine/game.h"

namespace ms {

/// On a slot's clickable object: puts the child "TextName" back to the colour the scene gave
/// it when the pointer leaves. The level behaviour lights it (level 1 always, the others only
/// while open), so a locked level's name never lights.
class SlotName : public Behaviour {
 public:
  void describe(Fields& f) override;
  void onStart() override;
  void onPointerExit() override;

 private:
  Color _rest;
};

/// On a child widget over a slot, clickable exactly while the slot's own button is disabled
/// (always on a sealed slot). A click shows its child "Message" for a moment, saying how many
/// more keys the slot needs or that it is sealed, shakes the slot and plays the refusal sound.
class SlotRefusal : public Behaviour {
 public:
  void describe(Fields& f) override;
  void onStart() override;
  void onFrame() override;
  void onClick() override;

  int slot = 2;  ///< the slot (2 to 8), for its price
  bool sealed = false;
  TemplateRef soundManager;
  ClipName audioRefuse;
  float showSeconds = 1.6f;
  float shakeSeconds = 0.4f;
  float shakePixels = 14;

 private:
  ObjectRef _message;  ///< the child "Message", shown after a click
  float _shown = 0;    ///< seconds the message still shows
  float _shaking = 0;  ///< seconds the slot still shakes
  float _restX = 0;    ///< the slot's x at rest
};

void registerSlotFeedback(Registry& r);

}  // namespace ms
