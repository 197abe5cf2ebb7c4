#pragma once
// The run controller: countdown, score, keys, element set, pause, restart, the death sequence
// and the defeat screen, saved progress and achievement checks. It sits on the scene object
// "LevelInterface" of every level; runners report pickups and deadly contacts to it.

#include <string>

#include "engine/game.h"
#include "run/run_hud.h"

namespace ms {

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
  bool elem1 = false;
  bool elem2 = false;
  bool elem3 = false;
  bool elem4 = false;
  bool elem5 = false;
  Ref<Image> element1UI;
  Ref<Image> element2UI;
  Ref<Image> element3UI;
  Ref<Image> element4UI;
  Ref<Image> element5UI;
  bool pause = false;
  TemplateRef blockA_1, blockA_2, blockA_3, blockA_4, blockA_5, blockA_6, blockA_7, blockA_8,
      blockA_9, blockA_10, blockA_11, blockA_12, blockA_13, blockA_14, blockA_15, blockA_16,
      blockA_17, blockA_18;
  TemplateRef blockB_1, blockB_2, blockB_3, blockB_4, blockB_5, blockB_6, blockB_7, blockB_8,
      blockB_9;
  Ref<TextLabel> timerText;
  Ref<TextLabel> textScoreAll;
  Ref<TextLabel> textScoreBest;
  Ref<TextLabel> textScore;
  TemplateRef footer_1, footer_2;
  TemplateRef bgTale_1, bgTale_2, bgTale_3, bgTale_4;
  TemplateRef bgTale_lvl_2_1, bgTale_lvl_2_2, bgTale_lvl_2_3, bgTale_lvl_2_4;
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
