/*
 * Runs the level selection: what each level costs, how its slot looks, and what a click on it
 * does. The kLevels table drives all of it, while the open flags and the key count live in the
 * preferences and are read in each onStart. A purchase writes them back and reloads the scene, so
 * every display is rebuilt from the stored values rather than updated in place. PriceTag works
 * differently, following its price label on each frame.
 */
#include "menus/level_choice.h"

#include <algorithm>
#include <string>

#include "menus/main_menu_interface.h"
#include "menus/menu_buttons.h"
#include "run/contract_names.h"
#include "run/prefs_keys.h"
#include "run/scene_steps.h"
#include "services/gpgs_ids.h"
#include "services/play_services_manager.h"

namespace ms {

namespace {

// Level n must stay at index n - 1, because slotEntry computes the index that way, and prices must
// rise, because onStart stops at the first one out of reach. A null key marks a level that needs
// no purchase; a null scene marks one that gets no LevelSlot.
constexpr std::array<LevelEntry, 8> kLevels{{
    {1, 0, nullptr, "Level_1", nullptr},
    {2, 100, keys::LevelNumber_2, "Level_2", GPGSIds::achievement_the_world_of_watches},
    {3, 200, keys::LevelNumber_3, "Level_3", GPGSIds::achievement_city_of_mechanisms},
    {4, 400, keys::LevelNumber_4, "Level_4", GPGSIds::achievement_to_factory},
    {5, 700, keys::LevelNumber_5, "Level_5", GPGSIds::achievement_the_bottomless_ocean},
    {6, 1000, keys::LevelNumber_6, "Level_6", GPGSIds::achievement_dump_mechanisms},
    {7, 1500, keys::LevelNumber_7, nullptr, nullptr},
    {8, 2000, keys::LevelNumber_8, nullptr, nullptr},
}};

/// The field names of LevelChoiceInterface, per priced slot (2 to 8).
struct SlotFieldNames {
  const char* button;
  const char* image;
  const char* icon;
  const char* level;
  const char* price;
  const char* key;
};
constexpr std::array<SlotFieldNames, kPricedSlots> kSlotFields{{
    {"buttonLevel_2", "imageLevel_2", "iconLevel_2", "_level2", "textPlata_2", "keyImage_2"},
    {"buttonLevel_3", "imageLevel_3", "iconLevel_3", "_level3", "textPlata_3", "keyImage_3"},
    {"buttonLevel_4", "imageLevel_4", "iconLevel_4", "_level4", "textPlata_4", "keyImage_4"},
    {"buttonLevel_5", "imageLevel_5", "iconLevel_5", "_level5", "textPlata_5", "keyImage_5"},
    {"buttonLevel_6", "imageLevel_6", "iconLevel_6", "_level6", "textPlata_6", "keyImage_6"},
    {"buttonLevel_7", "imageLevel_7", "iconLevel_7", "_level7", "textPlata_7", "keyImage_7"},
    {"buttonLevel_8", "imageLevel_8", "iconLevel_8", "_level8", "textPlata_8", "keyImage_8"},
}};

/// The stored-value field of each level behaviour (levels 2 to 6).
constexpr std::array<const char*, 7> kLevelOpenFields{
    nullptr,        nullptr,        "_levelOpen_2", "_levelOpen_3",
    "_levelOpen_4", "_levelOpen_5", "_levelOpen_6"};

constexpr Color kPriceAffordable{0.87f, 0.74f, 0.53f, 1};
constexpr Color kKeyAffordable{1, 1, 1, 1};
constexpr Color kPictureAffordable{1, 1, 1, 1};
constexpr Color kPictureOutOfReach{1, 1, 1, 0.4f};
constexpr Color kNameLit{0.875f, 0.74f, 0.53f, 1};
constexpr Vec3 kTransitionAt{3.2f, -4.49f, 0};
// Slots 7 and 8 have prices but no scene, so openLevel is not run for them and only their price
// labels react to the keys.
constexpr int kLastOpenableSlot = 6;
// The two labels of a price pill.
constexpr std::string_view kPriceLabel = "TextPlata";
constexpr std::string_view kPlayLabel = "Play";

// Slots count from 1: slot 2 reads index 1. The argument has to lie within 1 to 8.
const LevelEntry& slotEntry(int slot) {
  return kLevels[static_cast<std::size_t>(slot - 1)];
}

}  // namespace

std::span<const LevelEntry> levelTable() {
  return kLevels;
}

// ---- LevelChoiceInterface ----

void LevelChoiceInterface::describe(Fields& f) {
  f.priv("_keys", _keys);
  for (std::size_t i = 0; i < kPricedSlots; ++i) f(kSlotFields[i].button, buttonLevel[i]);
  for (std::size_t i = 0; i < kPricedSlots; ++i) f(kSlotFields[i].image, imageLevel[i]);
  for (std::size_t i = 0; i < kPricedSlots; ++i) f(kSlotFields[i].icon, iconLevel[i]);
  for (std::size_t i = 0; i < kPricedSlots; ++i) f.priv(kSlotFields[i].level, _level[i]);
  for (std::size_t i = 0; i < kPricedSlots; ++i) f(kSlotFields[i].price, textPlata[i]);
  for (std::size_t i = 0; i < kPricedSlots; ++i) f(kSlotFields[i].key, keyImage[i]);
  f("musicLaunch", musicLaunch);
  f.priv("_musLaunchOn", _musLaunchOn);
}

void LevelChoiceInterface::onCreate() {
  if (GameObject* music = launchMenuMusic(game(), musicLaunch)) _musLaunchOn = ObjectRef(music);
}

void LevelChoiceInterface::onStart() {
  PreferencesStore& prefs = game().prefs();
  for (std::size_t i = 0; i < kPricedSlots; ++i) {
    _level[i] = prefs.getInt(slotEntry(kFirstPricedSlot + static_cast<int>(i)).key);
  }
  _keys = prefs.getInt(keys::Keys);
  // Price labels: every slot up to the first one the keys do not reach.
  for (std::size_t i = 0; i < kPricedSlots; ++i) {
    // With 450 keys, slots 2, 3 and 4 (100, 200 and 400) are coloured and slot 5 at 700 ends the
    // loop.
    if (slotEntry(kFirstPricedSlot + static_cast<int>(i)).price > _keys) break;
    if (TextLabel* price = textPlata[i].get()) price->color = kPriceAffordable;
    if (Image* key = keyImage[i].get()) key->color = kKeyAffordable;
  }
  // Comes after the preferences are read, since openLevel decides from _level and _keys.
  for (int slot = kFirstPricedSlot; slot <= kLastOpenableSlot; ++slot) openLevel(slot);
}

// A bought slot gets its own icon and loses its price and key; its button is left as it is. A slot
// not yet bought keeps its price, and the keys decide whether its picture is faded and its button
// enabled.
void LevelChoiceInterface::openLevel(int slot) {
  const std::size_t i = static_cast<std::size_t>(slot - kFirstPricedSlot);
  Image* picture = imageLevel[i].get();
  if (_level[i] == 1) {
    if (picture) picture->sprite = iconLevel[i];
    if (TextLabel* price = textPlata[i].get()) price->enabled = false;
    if (Image* key = keyImage[i].get()) key->enabled = false;
    return;
  }
  // Having exactly the price is enough, which agrees with the test in LevelSlot::onClick.
  const bool affordable = _keys >= slotEntry(slot).price;
  if (picture) picture->color = affordable ? kPictureAffordable : kPictureOutOfReach;
  if (Button* button = buttonLevel[i].get()) button->enabled = affordable;
}

// ---- Level_1 .. Level_6 ----

const LevelEntry& LevelSlot::entry() const {
  // One class serves six levels: registerLevelChoice registers it under each scene name, and the
  // type name tells which entry applies. Entries without a scene are skipped, as comparing with a
  // null pointer is undefined. An unmatched name falls back to level 1.
  const std::string_view name = typeName();
  for (const LevelEntry& e : kLevels) {
    if (e.scene && name == e.scene) return e;
  }
  return kLevels.front();
}

void LevelSlot::describe(Fields& f) {
  f("windowPerehod", windowPerehod);
  f.priv("_perehod", _perehod);
  f("soundManager", soundManager);
  f("audioClick", audioClick);
  f("audioUnlock", audioUnlock);
  const LevelEntry& e = entry();
  // Level 1 has no key and so no stored fields. This test also keeps the null fillers at the start
  // of kLevelOpenFields from being used as a name.
  if (e.key) {
    f.priv(kLevelOpenFields[static_cast<std::size_t>(e.level)], _levelOpen);
    f.priv("_keys", _keys);
  }
}

void LevelSlot::onStart() {
  const LevelEntry& e = entry();
  if (!e.key) return;
  _levelOpen = game().prefs().getInt(e.key);
  _keys = game().prefs().getInt(keys::Keys);
}

void LevelSlot::onPointerOver() {
  const LevelEntry& e = entry();
  // A level still to be bought does not light its name.
  if (e.key && _levelOpen != 1) return;
  if (TextLabel* label = childLabel(game().find(e.scene), {names::TextName})) {
    label->color = kNameLit;
  }
}

void LevelSlot::showTransition() {
  playMenuSound(game(), soundManager, audioClick, true);
  if (GameObject* window = game().instantiate(windowPerehod)) {
    window->setPosition(kTransitionAt);
    _perehod = ObjectRef(window);
  }
}

// Level 1 loads at once, a bought level loads its scene, and an unbought one is paid for if the
// keys suffice. With 250 keys, level 3 at 200 leaves 50 and is marked open, but entering it takes
// another click after the reload.
void LevelSlot::onClick() {
  const LevelEntry& e = entry();
  Game& g = game();
  if (!e.key) {
    showTransition();
    g.prefs().setInt(keys::levelname, 0);
    g.loadScene(e.scene);
    return;
  }
  if (_levelOpen == 1) {
    showTransition();
    g.loadScene(e.scene);
    return;
  }
  // Only a stored 0 can be bought; a value other than 0 or 1 makes the click do nothing.
  if (_levelOpen != 0 || _keys < e.price) return;
  PlayServicesManager::unlock(g, e.achievement);
  _keys -= e.price;
  // The open flag and the reduced key count are both set before the single save(), so that one
  // call covers the level and its payment.
  g.prefs().setInt(e.key, 1);
  g.prefs().setInt(keys::Keys, _keys);
  g.prefs().save();
  playMenuSound(g, soundManager, audioUnlock, true);
  // Reloads the current scene, so the onStart methods read the new flag and key count.
  g.loadScene(g.sceneName());
}

void KeysLabel::onStart() {
  if (auto* label = object().get<TextLabel>()) {
    // A negative stored count is shown as 0; the preference itself is not changed.
    label->text = std::to_string(std::max(0, game().prefs().getInt(keys::Keys)));
  }
}

void PriceTag::describe(Fields& f) {
  f.priv("_price", _price);
  f.priv("_play", _play);
}

void PriceTag::onStart() {
  _price = childLabel(&object(), {kPriceLabel});
  _play = childLabel(&object(), {kPlayLabel});
}

// LevelChoiceInterface::openLevel switches the price label off for a bought level. Copying that
// state every frame means the order of the two onStart calls does not matter. The pill shows with
// the price, and the play label shows only without it.
void PriceTag::onFrame() {
  const TextLabel* price = _price.get();
  if (!price) return;
  if (Image* pill = object().get<Image>()) pill->enabled = price->enabled;
  if (TextLabel* play = _play.get()) play->enabled = !price->enabled;
}

void registerLevelChoice(Registry& r) {
  r.add<LevelChoiceInterface>("LevelChoiceInterface");
  r.add<KeysLabel>("KeysLabel");
  r.add<PriceTag>("PriceTag");
  // Adds LevelSlot under "Level_1" to "Level_6", the names entry() later looks up; levels 7 and 8
  // have no scene and are skipped.
  for (const LevelEntry& e : kLevels) {
    if (e.scene) r.add<LevelSlot>(e.scene);
  }
}

}  // namespace ms
