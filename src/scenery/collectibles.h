#pragma once
// Pickups on the track: the element spawn point, and the score pop-up that shows where the
// runner touched a pickup and fades out while it sinks.

#include <vector>

#include "engine/game.h"

namespace ms {

/// An element spawn point. At start it clones one of its five element templates, drawn
/// uniformly, at its own x and y (z = 0, at the root), and gives both itself and the clone
/// the template's exact name ("Element_1" .. "Element_5"), the name the runners look for.
class Element : public Behaviour {
 public:
  void describe(Fields& f) override;
  void onStart() override;

  TemplateRef element_1;
  TemplateRef element_2;
  TemplateRef element_3;
  TemplateRef element_4;
  TemplateRef element_5;
  std::vector<TemplateRef> _newElement = std::vector<TemplateRef>(5);
  ObjectRef _element;
  int _indexElement = 0;
};

/// On a pickup: when an object tagged "Player" touches it, clones the pop-up template at the
/// pickup (z = 0) and writes textScor into its "Canvas"/"Text" label.
class EffectScore : public Behaviour {
 public:
  void describe(Fields& f) override;
  void onTriggerEnter(Collider2D& other) override;

  TemplateRef scoreUpPrefab;
  ObjectRef _scoreUp;
  int textScor = 0;
};

/// On the pop-up: fades text out and sinks at 2 per second of game time, then removes its
/// object once fully transparent (0.5 s at normal speed). Stands still while paused.
class EffectUp : public Behaviour {
 public:
  void describe(Fields& f) override;
  void onFrame() override;

  Ref<TextLabel> text;
  float _textColor = 1;
};

}  // namespace ms
