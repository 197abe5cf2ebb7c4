#pragma once
// Input scripts for headless runs: lines "TIME ACTION [ARG]", TIME in seconds of unscaled time
// since start; an action happens in the first frame that starts at or after TIME.
//   press space|mouse|pad  down for one frame   down space|mouse|pad / up space|mouse|pad
//                       (pad: the gamepad's south button)
//   key escape|r|space  a key pressed for one frame
//   key south|west|north|start  a gamepad button pressed for one frame
//   unplug pad          the gamepad goes away (its held buttons are let go)
//   pointer X Y         pointer to a world position
//   hover NAME          pointer to the centre of the named object: a screen-space widget's
//                       box, or a world object's collider
//   click NAME          hover, then mouse button 0 pressed there
//   drag NAME VALUE     pointer to the point of the named slider's track that stands for
//                       VALUE, mouse button 0 pressed there (the slider takes the value)
//   quit                ends the run
// '#' starts a comment; a UTF-8 byte-order mark at the start is skipped. A malformed line is an
// error naming the file, line and reason (a drag's VALUE lies from 0 to 1). The name of hover,
// click and drag is looked up when the action happens, among every object active or not: if
// none bears it in that frame, if a drag's object is no slider, or if the widget lies outside
// the view (where no player could press it), the run stops with an error naming the file and
// line. Lines the run never reached are told at its end.

#include <optional>
#include <string>
#include <vector>

#include "engine/input.h"

namespace ms {

class Game;
class GameObject;

struct ScriptAction {
  enum class Kind { Press, Down, Up, Unplug, Pointer, Hover, Click, Drag, Quit };
  double time = 0;
  Kind kind = Kind::Press;
  Key key = Key::Space;
  std::optional<PadButton> pad;  ///< set: a gamepad button instead of key
  Vec2 point;
  float value = 0;  ///< drag: the slider value
  std::string name;
  int line = 0;
};

/// Parses a script; on error returns false with "FILE:LINE: reason" in error.
bool parseInputScript(const std::string& text, const std::string& file,
                      std::vector<ScriptAction>& out, std::string& error);

/// Plays a parsed script into a game's input, frame by frame.
class ScriptPlayer {
 public:
  enum class Step { Continue, Quit, Failed };

  /// file names the script in errors.
  explicit ScriptPlayer(std::vector<ScriptAction> actions, std::string file = "input")
      : actions_(std::move(actions)), file_(std::move(file)) {}
  /// Applies every action due at frameStart (after input().beginFrame()). Quit when the script
  /// asks to quit; Failed, with error() set to "FILE:LINE: reason", when an action cannot happen.
  Step apply(Game& game, double frameStart);
  const std::string& error() const { return error_; }
  /// "FILE: lines 4, 9 never ran (the run ended at T s)" for the actions not yet due, or "".
  std::string neverRan(double endTime) const;

 private:
  bool pointAt(Game& game, const ScriptAction& action);
  /// Why a player could not reach widget at point, or "".
  static std::string unreachable(Game& game, GameObject& widget, Vec2 point);

  std::vector<ScriptAction> actions_;
  std::string file_;
  std::string error_;
  std::size_t next_ = 0;
  std::vector<const ScriptAction*> releaseNext_;  // pressed for one frame
};

}  // namespace ms
