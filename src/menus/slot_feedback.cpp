/*
 * Answers the pointer on the slots of the level choice: one behaviour restores a name's colour,
 * the other explains a refused click. A click sets the message text and starts two countdowns; the
 * frame step runs them down, hides the message and swings the parent slot back to rest. Both
 * behaviours take their resting values in the start step, so it must run before the colour or the
 * slot's x is changed.
 */
#include "menus/slot_feedback.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "menus/level_choice.h"
#include "menus/menu_buttons.h"
#include "run/contract_names.h"
#include "run/prefs_keys.h"

namespace ms {

namespace {
constexpr float kShakeTurnsPerSecond = 9;
constexpr const char* kSealedText = "Sealed: no world behind it yet";
}  // namespace

void SlotName::describe(Fields& f) {
  f.priv("_rest", _rest);
}

void SlotName::onStart() {
  GameObject* name = object().child(names::TextName);
  if (const TextLabel* label = name ? name->get<TextLabel>() : nullptr) _rest = label->color;
}

void SlotName::onPointerExit() {
  GameObject* name = object().child(names::TextName);
  if (TextLabel* label = name ? name->get<TextLabel>() : nullptr) label->color = _rest;
}

void SlotRefusal::describe(Fields& f) {
  f("slot", slot);
  f("sealed", sealed);
  f("soundManager", soundManager);
  f("audioRefuse", audioRefuse);
  f("showSeconds", showSeconds);
  f("shakeSeconds", shakeSeconds);
  f("shakePixels", shakePixels);
  f.priv("_shown", _shown);
  f.priv("_shaking", _shaking);
  f.priv("_restX", _restX);
  f.priv("_message", _message);
}

void SlotRefusal::onStart() {
  GameObject* slotObject = object().parent();
  GameObject* message = object().child("Message");
  _message = ObjectRef(message);
  if (message) message->setActive(false);
  // Every shake is centred on this x, so a slot that other code moves later jumps back here on its
  // next shake.
  if (slotObject) _restX = slotObject->localPosition().x;
}

void SlotRefusal::onFrame() {
  GameObject* slotObject = object().parent();
  if (!slotObject) return;
  const Button* slotButton = slotObject->get<Button>();
  if (Button* own = object().get<Button>()) {
    // Worked out again each frame, so the widget follows the slot's button as it opens or locks. A
    // slot without a Button does not count as disabled, which leaves only sealed ones clickable.
    own->enabled = sealed || (slotButton && !slotButton->enabled);
  }
  // Menus keep running while a run is paused, so the answer uses the unscaled clock.
  const float dt = game().time().unscaledDelta();
  if (_shown > 0) {
    _shown -= dt;
    // Tested inside the running countdown, so the message is hidden once, on the frame that
    // reaches zero.
    if (_shown <= 0) {
      if (GameObject* message = _message.get()) message->setActive(false);
    }
  }
  if (_shaking > 0) {
    _shaking = std::max(0.0f, _shaking - dt);
    // The swing shrinks with the time left: with 0.1 of 0.4 seconds to go fade is 0.25, so 14
    // pixels become at most 3.5. At zero the offset is zero, which puts the slot exactly at
    // _restX.
    const float fade = _shaking / std::max(1e-3f, shakeSeconds);
    const float swing = std::sin(_shaking * kShakeTurnsPerSecond * 6.2831853f);
    Vec3 p = slotObject->localPosition();
    p.x = _restX + shakePixels * fade * swing;
    slotObject->setLocalPosition(p);
  }
}

void SlotRefusal::onClick() {
  GameObject* message = _message.get();
  if (TextLabel* label = message ? message->get<TextLabel>() : nullptr) {
    if (sealed) {
      label->text = kSealedText;
    } else {
      const auto table = levelTable();
      // The clamp keeps the index inside the table: slot 0 reads entry 0 and slot 12 reads entry
      // 7.
      const int price = table[static_cast<std::size_t>(std::clamp(slot, 1, 8) - 1)].price;
      // A price of 5 with 3 keys gives 2; the floor keeps the text from asking for zero or fewer.
      const int need = std::max(1, price - game().prefs().getInt(keys::Keys));
      label->text = "Needs " + std::to_string(need) + " more key" + (need == 1 ? "" : "s");
    }
    message->setActive(true);
  }
  // Another click during the answer restarts both countdowns in full.
  _shown = showSeconds;
  _shaking = shakeSeconds;
  playMenuSound(game(), soundManager, audioRefuse);
}

void registerSlotFeedback(Registry& r) {
  r.add<SlotName>("SlotName");
  r.add<SlotRefusal>("SlotRefusal");
}

}  // namespace ms
