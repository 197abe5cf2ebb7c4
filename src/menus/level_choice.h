#pragma once
// The level choice: eight slots. LevelChoiceInterface draws every slot's state from the store
// when the screen starts (open, affordable, out of reach). One level behaviour per slot,
// Level_1 to Level_6, highlights the level's name, sells the level for keys and starts it;
// after a purchase the screen reloads, so every slot is drawn again from the store.
//
// The six level behaviours are one implementation registered under six names; each finds its
// price, store key, scene and achievement in the level table by that name.

#include <array>
#include <span>
#include <string_view>

#include "engine/game.h"

namespace ms {

/// One row of the level table.
struct LevelEntry {
  int level = 1;
  int price = 0;                      ///< keys; 0 for level 1, which is always open
  const char* key = nullptr;          ///< "LevelNumber_N"; null for level 1
  const char* scene = nullptr;        ///< null for slots 7 and 8
  const char* achievement = nullptr;  ///< reported on purchase
};

/// Slots 1 to 8, in order.
std::span<const LevelEntry> levelTable();

/// The slots that LevelChoiceInterface draws: 2 to 8.
inline constexpr int kFirstPricedSlot = 2;
inline constexpr int kPricedSlots = 7;

class LevelChoiceInterface : public Behaviour {
 public:
  void describe(Fields& f) override;
  /// The menu music step of the main menu.
  void onCreate() override;
  /// The slot display.
  void onStart() override;

  int _keys = 0;
  std::array<Ref<Button>, kPricedSlots> buttonLevel;  ///< buttonLevel_2 .. buttonLevel_8
  std::array<Ref<Image>, kPricedSlots> imageLevel;
  std::array<SpriteName, kPricedSlots> iconLevel;
  std::array<int, kPricedSlots> _level{};  ///< _level2 .. _level8
  std::array<Ref<TextLabel>, kPricedSlots> textPlata;
  std::array<Ref<Image>, kPricedSlots> keyImage;
  TemplateRef musicLaunch;
  ObjectRef _musLaunchOn;

 private:
  /// The slot state of one slot (2 to 6).
  void openLevel(int slot);
};

/// Level_1 .. Level_6 on the clickable object of their slot.
class LevelSlot : public Behaviour {
 public:
  void describe(Fields& f) override;
  /// Levels 2 to 6: read the level's key and "Keys".
  void onStart() override;
  /// The name highlight (level 1 always; the others while open).
  void onPointerOver() override;
  /// Level 1: start it. Levels 2 to 6: start the open level, or buy it with enough keys.
  void onClick() override;

  /// The row of the level table for the name this behaviour is registered under.
  const LevelEntry& entry() const;

  TemplateRef windowPerehod;
  ObjectRef _perehod;
  /// The sounds of a start (audioClick) and of a purchase (audioUnlock), each played on a
  /// clone of soundManager kept across the load that follows.
  TemplateRef soundManager;
  ClipName audioClick;
  ClipName audioUnlock;
  int _levelOpen = 0;  ///< _levelOpen_N: the value read from the level's key
  int _keys = 0;

 private:
  void showTransition();
};

/// Shows the keys owned ("Keys") on its object's label when the screen starts.
class KeysLabel : public Behaviour {
 public:
  void describe(Fields& /*f*/) override {}
  void onStart() override;
};

/// A slot's price pill: shown while the slot's price label ("TextPlata") is, and its "Play"
/// label in its place once the level is open (the interface hides the price of an open level).
class PriceTag : public Behaviour {
 public:
  void describe(Fields& f) override;
  void onStart() override;
  void onFrame() override;

 private:
  Ref<TextLabel> _price;  ///< the child "TextPlata"'s label, found when it starts
  Ref<TextLabel> _play;   ///< the child "Play"'s label
};

void registerLevelChoice(Registry& r);

}  // namespace ms
