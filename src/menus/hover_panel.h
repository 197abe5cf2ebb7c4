#pragma once
// The lit frame of a hovered menu button: swaps the Image of its object to the hover sprite
// while the pointer is over it and back to the sprite the scene gave it when the pointer
// leaves, and shows the button's child "Gears" (the small gears beside the label), when it has
// one, only while hovered. The label's colour and size are the button's own business.

#include "engine/game.h"

namespace ms {

class HoverPanel : public Behaviour {
 public:
  void describe(Fields& f) override;
  void onStart() override;
  void onPointerOver() override;
  void onPointerExit() override;

  SpriteName hoverSprite;

 private:
  SpriteName _restSprite;
};

}  // namespace ms
