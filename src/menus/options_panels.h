#pragma once
// The options screen's panel switching. The option buttons only colour their label; this
// behaviour, beside a button on the same object, moves the panels that the button declares:
// an opening button (BtnVolume, BtnResetData, BtnGenerals) shows its sub-panel and hides the
// options panel, a back button shows the options panel and hides the sub-panel. A panel is
// shown at the origin and hidden at x = 5000, as the reset panel's back button does it.

#include "engine/game.h"

namespace ms {

class OptionsPanelSwitch : public Behaviour {
 public:
  void describe(Fields& /*f*/) override {}
  void onClick() override;
};

/// The general panel's fullscreen control: switches the window between fullscreen and windowed,
/// and shows the state it is in on its child "TextName" ("Full screen: on" or "off").
class FullscreenSwitch : public Behaviour {
 public:
  void describe(Fields& /*f*/) override {}
  void onFrame() override;
  void onClick() override;
};

/// Shows a slider's value as a percentage of its range on its object's label ("50 %").
class SliderValue : public Behaviour {
 public:
  void describe(Fields& f) override;
  void onFrame() override;

  Ref<Slider> slider;
};

}  // namespace ms
