#include "scenery/collectibles.h"

#include <cmath>
#include <string>

#include "run/contract_names.h"
#include "run/scene_steps.h"

namespace ms {

namespace {
/// Opacity lost and distance sunk per second by a pop-up.
constexpr float kFadeRate = 2;
constexpr float kSinkRate = 2;
/// Pop-ups closer than this side by side and one above the other share a line of text.
constexpr float kApartX = 1.3f;
constexpr float kApartY = 0.75f;
constexpr int kMaxRaises = 6;

/// Raises a new pop-up above any other still showing close by, so that two "10" side by side
/// never read as one "1010".
void keepApart(Game& game, GameObject& popup) {
  Vec3 p = popup.position();
  for (int raise = 0; raise < kMaxRaises; ++raise) {
    bool clash = false;
    for (const auto& root : game.roots()) {
      const GameObject* other = root.get();
      if (other == &popup || !other->get<EffectUp>()) continue;
      const Vec3 q = other->position();
      if (std::abs(q.x - p.x) < kApartX && std::abs(q.y - p.y) < kApartY) {
        clash = true;
        break;
      }
    }
    if (!clash) break;
    p.y += kApartY;
  }
  popup.setPosition(p);
}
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
  GameObject* clone = cloneAt(game(), chosen, object().position());
  if (!clone) return;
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
  if (other.object().tag() != names::PlayerTag) return;
  // One pickup, one pop-up: the runner's second collider touching it adds none.
  if (_scoreUp) return;
  GameObject* popup = cloneAt(game(), scoreUpPrefab, object().position());
  if (!popup) return;
  _scoreUp = ObjectRef(popup);
  keepApart(game(), *popup);
  if (TextLabel* label = childLabel(popup, {names::Canvas, names::Text})) {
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
