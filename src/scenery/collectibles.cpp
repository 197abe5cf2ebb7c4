#include "scenery/collectibles.h"

#include <string>

namespace ms {

namespace {
/// Opacity lost and distance sunk per second by a pop-up.
constexpr float kFadeRate = 2;
constexpr float kSinkRate = 2;
}  // namespace

// ---- Element ----

void Element::describe(Fields& f) {
  f("element_1", element_1);
  f("element_2", element_2);
  f("element_3", element_3);
  f("element_4", element_4);
  f("element_5", element_5);
  f.priv("_newElement", _newElement);
  f.priv("_element", _element);
  f.priv("_indexElement", _indexElement);
}

void Element::onStart() {
  _newElement = {element_1, element_2, element_3, element_4, element_5};
  _indexElement = game().random().range(0, static_cast<int>(_newElement.size()));
  const TemplateRef& chosen = _newElement[static_cast<std::size_t>(_indexElement)];
  GameObject* clone = game().instantiate(chosen);
  if (!clone) return;
  const Vec3 at = object().position();
  clone->setPosition({at.x, at.y, 0});
  _element = ObjectRef(clone);
  // Cloning added a suffix; the runners recognise elements by the template's exact name.
  object().setName(chosen.name());
  clone->setName(object().name());
}

// ---- EffectScore ----

void EffectScore::describe(Fields& f) {
  f("scoreUpPrefab", scoreUpPrefab);
  f.priv("_scoreUp", _scoreUp);
  f("textScor", textScor);
}

void EffectScore::onTriggerEnter(Collider2D& other) {
  if (other.object().tag() != "Player") return;
  GameObject* popup = game().instantiate(scoreUpPrefab);
  if (!popup) return;
  const Vec3 at = object().position();
  popup->setPosition({at.x, at.y, 0});
  _scoreUp = ObjectRef(popup);
  GameObject* canvas = popup->child("Canvas");
  GameObject* textObject = canvas ? canvas->child("Text") : nullptr;
  if (auto* label = textObject ? textObject->get<TextLabel>() : nullptr) {
    label->text = std::to_string(textScor);
  }
}

// ---- EffectUp ----

void EffectUp::describe(Fields& f) {
  f("text", text);
  f.priv("_textColor", _textColor);
}

void EffectUp::onFrame() {
  const float dt = game().time().delta();
  _textColor -= kFadeRate * dt;
  if (TextLabel* label = text.get()) label->color.a = _textColor;
  const Vec3 p = object().position();
  object().setPosition({p.x, p.y - kSinkRate * dt, 0});
  if (_textColor <= 0) game().destroy(&object());
}

}  // namespace ms
