#pragma once
// The bonus run behind the portal: no countdown, no element set, no restart and no defeat
// screen. The score keeps growing by one point a second from the value carried in, keys add
// to it, Escape pauses, and the run ends at the exit (PortalOut) or by death; both lead back
// to "Level_1" with the score and keys carried through the preferences store and "levelname"
// set to 1.

#include "engine/game.h"
#include "run/run_hud.h"

namespace ms {

/// The scene the bonus run returns to.
inline constexpr const char* kReturnScene = "Level_1";

/// The bonus run's controller, on the scene object "LevelInterface" of the bonus scene.
class LevelBonusInterface : public Behaviour {
 public:
  void describe(Fields& f) override;
  void onStart() override;
  void onFrame() override;

  /// Shows the key count and the score on the head-up display.
  void uiUpdate();
  /// Starts the death sequence (does nothing without a runner): death effect and sound, the
  /// runners removed, "Score" and "Keys" stored; 0.3 s later the return to the level.
  void lostWin();
  /// A key: one more key and `points` more score, shown at once.
  void creditKey(int points);
  /// A deadly contact: the death sequence (lostWin).
  void die() { lostWin(); }
  /// Stores "levelname" = 1 (no save) and asks for "Level_1".
  void returnToLevel();

  /// The labels, the score clock, the pause label and the dimmer (its fields are listed
  /// below under the scene files' names).
  RunHud hud;
  TemplateRef soundManager;
  ClipName audioOver;
  TemplateRef deathParticle;
  ObjectRef _deathP;
  bool pause = false;
  Ref<TextLabel> textScoreAll;
  Ref<TextLabel> textScoreBest;
  Ref<TextLabel> textScore;
  int score = 0;
  int scoreBest = 0;
  int scoreAll = 0;
  int keys = 0;
  int _getKeys = 0;
  float _timerDeath = 0;
  float speedMoveAll = 0;
  bool _isSplashTimeText = false;
  bool _alphaSplashTime = false;
  float _alphaOff = 1;
  float _timeLostWin = 0.3f;
  bool _timeLostWinOn = false;

 private:
  // Set once the return to the level has been asked for: a pause in that frame would carry the
  // stopped clock into the level.
  bool returning_ = false;
};

/// The exit of the bonus level: any collider leaving its trigger stores the bonus run's
/// "Score" and "Keys", sets "levelname" = 1 and loads "Level_1".
class PortalOut : public Behaviour {
 public:
  void describe(Fields&) override {}
  void onTriggerExit(Collider2D& other) override;
};

}  // namespace ms
