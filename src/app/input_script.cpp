#include "app/input_script.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "platform/game.h"

namespace ms {

namespace {

bool parseKey(const std::string& word, bool allowEscapeR, Key& key) {
  if (word == "space") return key = Key::Space, true;
  if (word == "mouse" && !allowEscapeR) return key = Key::Mouse0, true;
  if (allowEscapeR && word == "escape") return key = Key::Escape, true;
  if (allowEscapeR && word == "r") return key = Key::R, true;
  return false;
}

bool parseNumber(const std::string& word, double& out) {
  std::istringstream in(word);
  in >> out;
  return !in.fail() && in.eof() && std::isfinite(out);
}

}  // namespace

bool parseInputScript(const std::string& text, const std::string& file,
                      std::vector<ScriptAction>& out, std::string& error) {
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  double last = 0;
  while (std::getline(lines, line)) {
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
    if (a.time < last) return fail("times must not go backwards");
    last = a.time;
    if (words.size() < 2) return fail("expected an action after the time");
    const std::string& action = words[1];
    const std::size_t args = words.size() - 2;
    if (action == "press" || action == "down" || action == "up") {
      if (args != 1 || !parseKey(words[2], false, a.key))
        return fail(action + " takes space or mouse");
      a.kind = action == "press"  ? ScriptAction::Kind::Press
               : action == "down" ? ScriptAction::Kind::Down
                                  : ScriptAction::Kind::Up;
    } else if (action == "key") {
      if (args != 1 || !parseKey(words[2], true, a.key))
        return fail("key takes escape, r or space");
      a.kind = ScriptAction::Kind::Press;
    } else if (action == "pointer") {
      double x = 0;
      double y = 0;
      if (args != 2 || !parseNumber(words[2], x) || !parseNumber(words[3], y)) {
        return fail("pointer takes two numbers X Y");
      }
      a.kind = ScriptAction::Kind::Pointer;
      a.point = {static_cast<float>(x), static_cast<float>(y)};
      if (!std::isfinite(a.point.x) || !std::isfinite(a.point.y)) {
        return fail("pointer position out of range");
      }
    } else if (action == "hover" || action == "click") {
      if (args < 1) return fail(action + " takes an object name");
      a.kind = action == "hover" ? ScriptAction::Kind::Hover : ScriptAction::Kind::Click;
      // Names may contain spaces ("Main Camera").
      for (std::size_t i = 2; i < words.size(); ++i) a.name += (i > 2 ? " " : "") + words[i];
    } else if (action == "quit") {
      if (args != 0) return fail("quit takes nothing");
      a.kind = ScriptAction::Kind::Quit;
    } else {
      return fail("unknown action \"" + action + "\"");
    }
    out.push_back(std::move(a));
  }
  return true;
}

bool ScriptPlayer::apply(Game& game, double frameStart) {
  Input& input = game.input();
  for (Key k : releaseNext_) input.keyUp(k);
  releaseNext_.clear();
  constexpr double kTolerance = 1e-9;
  while (next_ < actions_.size() && actions_[next_].time <= frameStart + kTolerance) {
    const ScriptAction& a = actions_[next_++];
    auto pointAt = [&](const std::string& name) {
      GameObject* o = game.find(name);
      if (!o) o = game.findAny(name);
      if (!o) {
        game.log().write("input: no object named \"" + name + "\"");
        return false;
      }
      const Collider2D* c = o->get<Collider2D>();
      const Vec3 p = o->position();
      input.setPointer(c ? c->worldCenter() : Vec2{p.x, p.y});
      return true;
    };
    switch (a.kind) {
      case ScriptAction::Kind::Press:
        input.keyDown(a.key);
        releaseNext_.push_back(a.key);
        break;
      case ScriptAction::Kind::Down:
        input.keyDown(a.key);
        break;
      case ScriptAction::Kind::Up:
        input.keyUp(a.key);
        break;
      case ScriptAction::Kind::Pointer:
        input.setPointer(a.point);
        break;
      case ScriptAction::Kind::Hover:
        pointAt(a.name);
        break;
      case ScriptAction::Kind::Click:
        if (pointAt(a.name)) {
          input.keyDown(Key::Mouse0);
          releaseNext_.push_back(Key::Mouse0);
        }
        break;
      case ScriptAction::Kind::Quit:
        return false;
    }
  }
  return true;
}

}  // namespace ms
