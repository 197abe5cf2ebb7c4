#pragma once
// The run controller: countdown, score, keys, element set, pause, restart, the death sequence
// and the defeat screen, saved progress and achievement checks. It sits on the scene object
// "LevelInterface" of every level; runners report pickups and deadly contacts to it.

#include <array>
#include <span>
#include <string>

#include "engine/game.h"
#include "run/run_hud.h"

namespace ms {

/// The families of template slots that the track's pools draw from. The scene files name slot
/// n of a family by its prefix and n (blockA_1 .. blockA_18, bgTale_lvl_2_4).
enum class SlotFamily { BlockA, BlockB, Footer, BgTale, BgTaleLevel2 };

/// One template slot of the run controller: its family and its number from 1, as the field
/// name says.
struct PoolSlot {
  SlotFamily family;
  int number;
};
constexpr PoolSlot blockA(int number) {
  return {SlotFamily::BlockA, number};
}
constexpr PoolSlot blockB(int number) {
  return {SlotFamily::BlockB, number};
}

/// A template slot with the field name the scene files give it.
struct NamedSlot {
  const char* name;
  PoolSlot slot;
};
/// Every template slot of the run controller, family by family in describe order: the one
/// list of the slot fields for the controller, its tests and the content checks.
std::span<const NamedSlot> templateSlots();

/// The number of elements in a set.
inline constexpr std::size_t kElementCount = 5;

class LevelInterface : public Behaviour {
 public:
  void describe(Fields& f) override;
  void onStart() override;
  void onFrame() override;

  /// Shows the key count and the score on the head-up display.
  void uiUpdate();
  /// Lights the collected elements of the current set, dims the others.
  void elementsUI();
  /// Writes "Score", "ScoreBest", "ScoreAll" and "Keys" (no save).
  void saveDatas();
  /// Starts the death sequence (does nothing without a runner).
  void lostWin();

  // ---- what the runners report ----
  /// A key: one more key and lifetime key, `points` more score, then the achievements check.
  void creditKey(int points);
  /// An element (index 0..4): 20 points, its flag set and lit, one more lifetime element,
  /// then the achievements check. An element already held counts again.
  void creditElement(int index);
  /// A deadly contact: stores the progress values at once (saveDatas), then lostWin().
  void die();

  /// The template in a slot (its number from 1 up to the family's size).
  TemplateRef& slot(PoolSlot s);
  /// Reports the achievements whose lifetime counters have reached their thresholds.
  void achievements();
  /// The countdown step of the frame tick.
  void timerTime();
  /// Shows the element-set splash and starts its fade.
  void splashText();
  /// Leaves the run for `scene` as the restart does: "levelname" 0 (the next level 1 starts
  /// fresh), the keys owned stored and the store saved, then the scene asked for.
  void leave(const std::string& scene);

  /// The labels, the score clock, the pause label and the dimmer (its fields are listed
  /// below under the scene files' names).
  RunHud hud;
  TemplateRef portalWindow;
  float randomTimeOpenPortalMin = 10;
  float randomTimeOpenPortalMax = 25;
  float randomTimeOpenPortalNewTime = 0;
  bool portalOpenTime = false;
  TemplateRef openPortal;
  bool timenToScene = true;
  float _timenX = 0;
  float _timenY = 0;
  TemplateRef soundManager;
  ClipName audioOver;
  TemplateRef deathParticle;
  ObjectRef textTimeSplash;
  ObjectRef _deathP;
  std::array<bool, kElementCount> elem{};           ///< elem1 .. elem5: the set collected so far
  std::array<Ref<Image>, kElementCount> elementUI;  ///< element1UI .. element5UI
  bool pause = false;
  std::array<TemplateRef, 18> blockA;  ///< blockA_1 .. blockA_18
  std::array<TemplateRef, 9> blockB;   ///< blockB_1 .. blockB_9
  Ref<TextLabel> timerText;
  Ref<TextLabel> textScoreAll;
  Ref<TextLabel> textScoreBest;
  Ref<TextLabel> textScore;
  std::array<TemplateRef, 2> footer;        ///< footer_1, footer_2
  std::array<TemplateRef, 4> bgTale;        ///< bgTale_1 .. bgTale_4
  std::array<TemplateRef, 4> bgTaleLevel2;  ///< bgTale_lvl_2_1 .. bgTale_lvl_2_4
  int score = 0;
  int scoreBest = 0;
  int scoreAll = 0;
  int keys = 0;
  int _getKeys = 0;
  float _timerDeath = 0;
  float speedMoveAll = 0;
  float _timeLostWin = 0.3f;
  bool _timeLostWinOn = false;
  bool _death = false;
  bool _isSplashTimeText = false;
  bool _alphaSplashTime = false;
  float _alphaOff = 1;
  int _countDeath = 0;
  int countElements = 0;
  int keysMoment = 0;
  int _countComplekts = 0;
  ObjectRef defeatCanvas;
  ObjectRef uICanvas;
  ObjectRef splashTimeUp;

 private:
  /// The slots of one family, in number order.
  std::span<TemplateRef> family(SlotFamily f);
  /// Lists the slot fields of one family.
  void describeSlots(Fields& f, SlotFamily family);
  /// Frame tick step: hides the head-up display, shows and fills the defeat screen.
  void showDefeatScreen();
  /// Clones the sound player with the defeat clip; the clone goes 0.5 s later.
  void playDefeatSound();
  /// The splash's text label (child "Canvas", then "Text"), or null.
  TextLabel* splashLabel() const;
};

/// The moving carrier ("SpawnEnemy", "SpawnEnemy_2", "SpawnEnemyBig"): keeps its body's
/// horizontal velocity at moveSpeed; the death sequence sets moveSpeed to 0.
class MoveX : public Behaviour {
 public:
  void describe(Fields& f) override;
  void onStart() override;
  void onFrame() override;

  float moveSpeed = 0;
  Ref<Rigidbody2D> _myRigidbody;
  Ref<Collider2D> _myCollider;
};

}  // namespace ms
