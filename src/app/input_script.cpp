/*
 * Turns script text into a time-ordered list of actions, then feeds that list into a game's input
 * one frame at a time. Parsing finds each action word in a table whose row gives the kind and an
 * argument parser, and it stops at the first bad line, so playback can rely on times that never
 * decrease. Playback keeps an index of the next action and a list of pointers to the actions whose
 * key or button goes up in the following frame. Object names stay plain text until their action
 * comes due and are then looked up in the game.
 */
#include "app/input_script.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <sstream>

#include "engine/components.h"
#include "engine/game.h"

namespace ms {

namespace {

// "pad" is the gamepad's south button (the runner's press); a key action also names the
// other buttons the game reads by place.
bool parseKey(const std::string& word, bool allowEscapeR, ScriptAction& a) {
  // The comma expression stores the key and yields true, so the action changes only when a word
  // matches.
  if (word == "space") return a.key = Key::Space, true;
  if (word == "mouse" && !allowEscapeR) return a.key = Key::Mouse0, true;
  if (word == "pad" && !allowEscapeR) return a.pad = PadButton::South, true;
  if (allowEscapeR && word == "escape") return a.key = Key::Escape, true;
  if (allowEscapeR && word == "r") return a.key = Key::R, true;
  constexpr std::pair<const char*, PadButton> kPadWords[] = {{"south", PadButton::South},
                                                             {"west", PadButton::West},
                                                             {"north", PadButton::North},
                                                             {"start", PadButton::Start}};
  for (const auto& [name, button] : kPadWords) {
    if (allowEscapeR && word == name) return a.pad = button, true;
  }
  return false;
}

// The whole word must be a number: "1.5" leaves the stream at its end and passes, while "1.5s"
// stops at the s and fails. out may be overwritten even when the result is false.
bool parseNumber(const std::string& word, double& out) {
  std::istringstream in(word);
  in >> out;
  return !in.fail() && in.eof() && std::isfinite(out);
}

// The words after the action; fills the action or returns why it cannot.
using Args = std::vector<std::string>;
using ArgumentParser = std::string (*)(const Args& args, ScriptAction& a);

// An empty string means success here and in every other argument parser.
std::string keyOnly(const Args& args, ScriptAction& a, const char* action) {
  if (args.size() != 1 || !parseKey(args[0], false, a)) {
    return std::string(action) + " takes space, mouse or pad";
  }
  return {};
}

// Appends to a.name, so the action must arrive with an empty name. The words were split on
// whitespace, so several spaces in a row inside a name become one.
std::string objectName(const Args& args, ScriptAction& a, const char* action) {
  if (args.empty()) return std::string(action) + " takes an object name";
  // Names may contain spaces ("Main Camera").
  for (std::size_t i = 0; i < args.size(); ++i) a.name += (i > 0 ? " " : "") + args[i];
  return {};
}

struct ActionSyntax {
  const char* word;
  ScriptAction::Kind kind;
  ArgumentParser parse;
};

// One row per action word; a new action is a row and, when it feeds input, a case in apply().
constexpr ActionSyntax kActions[] = {
    {"press", ScriptAction::Kind::Press,
     [](const Args& args, ScriptAction& a) { return keyOnly(args, a, "press"); }},
    {"down", ScriptAction::Kind::Down,
     [](const Args& args, ScriptAction& a) { return keyOnly(args, a, "down"); }},
    {"up", ScriptAction::Kind::Up,
     [](const Args& args, ScriptAction& a) { return keyOnly(args, a, "up"); }},
    {"key", ScriptAction::Kind::Press,
     [](const Args& args, ScriptAction& a) {
       return args.size() == 1 && parseKey(args[0], true, a)
                  ? std::string()
                  : std::string("key takes escape, r, space, south, west, north or start");
     }},
    {"pointer", ScriptAction::Kind::Pointer,
     [](const Args& args, ScriptAction& a) {
       double x = 0;
       double y = 0;
       if (args.size() != 2 || !parseNumber(args[0], x) || !parseNumber(args[1], y)) {
         return std::string("pointer takes two numbers X Y");
       }
       a.point = {static_cast<float>(x), static_cast<float>(y)};
       // The check is repeated after narrowing because 1e39 is finite as a double but too large
       // for a float.
       if (!std::isfinite(a.point.x) || !std::isfinite(a.point.y)) {
         return std::string("pointer position out of range");
       }
       return std::string();
     }},
    {"hover", ScriptAction::Kind::Hover,
     [](const Args& args, ScriptAction& a) { return objectName(args, a, "hover"); }},
    {"click", ScriptAction::Kind::Click,
     [](const Args& args, ScriptAction& a) { return objectName(args, a, "click"); }},
    {"drag", ScriptAction::Kind::Drag,
     [](const Args& args, ScriptAction& a) {
       double value = 0;
       // The last word is the value and all words before it form the name: "drag Music Volume 0.5"
       // looks for "Music Volume". Testing the size first keeps args.back() valid.
       if (args.size() < 2 || !parseNumber(args.back(), value)) {
         return std::string("drag takes a slider name and a value");
       }
       if (value < 0 || value > 1) return std::string("drag takes a value from 0 to 1");
       a.value = static_cast<float>(value);
       return objectName(Args(args.begin(), args.end() - 1), a, "drag");
     }},
    {"unplug", ScriptAction::Kind::Unplug,
     [](const Args& args, ScriptAction&) {
       return args.size() == 1 && args[0] == "pad" ? std::string()
                                                   : std::string("unplug takes pad");
     }},
    {"quit", ScriptAction::Kind::Quit,
     [](const Args& args, ScriptAction&) {
       return args.empty() ? std::string() : std::string("quit takes nothing");
     }},
};

}  // namespace

// Actions are appended to out line by line, so after a failure it still holds those from the lines
// before the bad one.
bool parseInputScript(const std::string& text, const std::string& file,
                      std::vector<ScriptAction>& out, std::string& error) {
  // A byte-order mark some editors put first is no part of the first line.
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  std::istringstream lines(text.starts_with(kByteOrderMark) ? text.substr(kByteOrderMark.size())
                                                            : text);
  std::string line;
  int number = 0;
  double last = 0;
  while (std::getline(lines, line)) {
    // Counted before blank and comment lines are skipped, so errors give the line number an editor
    // shows.
    ++number;
    if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    if (words.empty()) continue;
    auto fail = [&](const std::string& why) {
      error = file + ":" + std::to_string(number) + ": " + why;
      return false;
    };
    ScriptAction a;
    a.line = number;
    if (!parseNumber(words[0], a.time) || a.time < 0) return fail("expected a time in seconds");
    // apply() stops at the first action not yet due, so an earlier time further down would run
    // late. Equal times are allowed and run in file order.
    if (a.time < last) return fail("times must not go backwards");
    last = a.time;
    if (words.size() < 2) return fail("expected an action after the time");
    const std::string& action = words[1];
    const auto* syntax = std::find_if(std::begin(kActions), std::end(kActions),
                                      [&](const ActionSyntax& s) { return action == s.word; });
    if (syntax == std::end(kActions)) return fail("unknown action \"" + action + "\"");
    a.kind = syntax->kind;
    const std::vector<std::string> args(words.begin() + 2, words.end());
    if (std::string why = syntax->parse(args, a); !why.empty()) return fail(why);
    out.push_back(std::move(a));
  }
  return true;
}

namespace {

// What a click lets go of in the next frame.
const ScriptAction kMouseRelease = [] {
  ScriptAction a;
  a.key = Key::Mouse0;
  return a;
}();

// The pad is tested first because key holds its default, Space, even in an action meant for the
// gamepad.
void hold(Input& input, const ScriptAction& a) {
  if (a.pad) {
    input.padDown(*a.pad);
  } else {
    input.keyDown(a.key);
  }
}

void release(Input& input, const ScriptAction& a) {
  if (a.pad) {
    input.padUp(*a.pad);
  } else {
    input.keyUp(a.key);
  }
}

}  // namespace

// Moves the pointer only on success; a refusal sets error_ and leaves the pointer where it was.
bool ScriptPlayer::pointAt(Game& game, const ScriptAction& a) {
  auto refuse = [&](const std::string& why) {
    std::ostringstream line;
    line << file_ << ":" << a.line << ": " << why << " at " << a.time << " s";
    error_ = line.str();
    return false;
  };
  GameObject* o = game.find(a.name);
  // The second search runs only when the first finds nothing, so a match from find() wins over
  // another object of the same name.
  if (!o) o = game.findAny(a.name);
  if (!o) return refuse("no object named \"" + a.name + "\"");
  if (a.kind == ScriptAction::Kind::Drag && !o->get<Slider>()) {
    return refuse("\"" + a.name + "\" is not a slider");
  }
  // A screen-space widget is pointed at through the screen layout; a world object at the
  // centre of its collider.
  const std::optional<float> sliderValue =
      a.kind == ScriptAction::Kind::Drag ? std::optional<float>(a.value) : std::nullopt;
  if (const std::optional<Vec2> widget = game.screenUi().widgetPoint(game, *o, sliderValue)) {
    // Only what a player could reach: a widget parked out of view is refused rather than
    // pressed blindly (the press would land on whatever lies at the edge). A widget under
    // another one is pressed as a player would: the one on top takes the press.
    if (std::string why = unreachable(game, *o, *widget); !why.empty()) return refuse(why);
    game.input().setPointer(*widget);
    return true;
  }
  // The fallback below knows only an object's place and not the drag's value, so a drag without a
  // widget point ends here.
  if (a.kind == ScriptAction::Kind::Drag) return refuse("\"" + a.name + "\" is not on the screen");
  const Collider2D* c = o->get<Collider2D>();
  const Vec3 p = o->position();
  // Without a collider the object's own position serves, with z dropped.
  game.input().setPointer(c ? c->worldCenter() : Vec2{p.x, p.y});
  return true;
}

// Compares in screen units, edges included: at a width of 1280, x = 1280 passes and 1280.5 is
// refused.
std::string ScriptPlayer::unreachable(Game& game, GameObject& widget, Vec2 point) {
  const ScreenUi& ui = game.screenUi();
  const Vec2 px = ui.worldToScreen(game, point);
  if (px.x < 0 || px.y < 0 || px.x > ui.screenSize.x || px.y > ui.screenSize.y) {
    return "\"" + widget.name() + "\" lies outside the view";
  }
  return {};
}

// Starts at next_, so an action that failed is not listed, as apply() had already stepped past it.
std::string ScriptPlayer::neverRan(double endTime) const {
  if (next_ >= actions_.size()) return {};
  std::ostringstream line;
  line << file_ << ": " << (actions_.size() - next_ == 1 ? "line " : "lines ");
  for (std::size_t i = next_; i < actions_.size(); ++i) {
    line << (i > next_ ? ", " : "") << actions_[i].line;
  }
  line << " never ran (the run ended at " << endTime << " s)";
  return line.str();
}

ScriptPlayer::Step ScriptPlayer::apply(Game& game, double frameStart) {
  Input& input = game.input();
  // Releases come before this frame's actions, so a key pressed in two successive frames goes up
  // and then down again instead of staying held.
  for (const ScriptAction* a : releaseNext_) release(input, *a);
  releaseNext_.clear();
  constexpr double kTolerance = 1e-9;
  // Frame starts built by adding steps can fall just short: ten additions of 0.1 give slightly
  // less than 1.0. Without the tolerance an action at 1.0 would slip by a frame.
  while (next_ < actions_.size() && actions_[next_].time <= frameStart + kTolerance) {
    const ScriptAction& a = actions_[next_++];
    switch (a.kind) {
      case ScriptAction::Kind::Press:
        hold(input, a);
        // The stored pointer stays valid until the next call because actions_ is not changed after
        // construction.
        releaseNext_.push_back(&a);
        break;
      case ScriptAction::Kind::Down:
        // Not queued for release, so the key stays held until an Up action.
        hold(input, a);
        break;
      case ScriptAction::Kind::Up:
        release(input, a);
        break;
      case ScriptAction::Kind::Unplug:
        input.padGone();
        break;
      case ScriptAction::Kind::Pointer:
        input.setPointer(a.point);
        break;
      case ScriptAction::Kind::Hover:
        if (!pointAt(game, a)) return Step::Failed;
        break;
      case ScriptAction::Kind::Click:
      case ScriptAction::Kind::Drag:
        if (!pointAt(game, a)) return Step::Failed;
        // The pointer is already in place here, so the press lands on the named object's point.
        input.keyDown(Key::Mouse0);
        releaseNext_.push_back(&kMouseRelease);
        break;
      case ScriptAction::Kind::Quit:
        // Later actions due in the same frame are not applied, and neverRan() will list them.
        return Step::Quit;
    }
  }
  return Step::Continue;
}

}  // namespace ms
