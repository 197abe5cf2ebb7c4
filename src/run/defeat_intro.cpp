/*
 * Animates the defeat canvas once it becomes active: onFrame notices the change from hidden to
 * shown and calls begin, which reads the target back from the label's text and notes where the
 * children rest. Slide and count both follow the one elapsed time _t. The best score is read at
 * level start, because the run controller overwrites the stored one when it fills the screen.
 */
#include "run/defeat_intro.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "run/prefs_keys.h"

namespace ms {

void DefeatIntro::describe(Fields& f) {
  f("canvas", canvas);
  f("textScore", textScore);
  f("newBest", newBest);
  f("slideSeconds", slideSeconds);
  f("slidePixels", slidePixels);
  f("countSeconds", countSeconds);
  f("countSecondsPerPoint", countSecondsPerPoint);
  f.priv("_bestBefore", _bestBefore);
  f.priv("_shown", _shown);
  f.priv("_t", _t);
  f.priv("_target", _target);
}

void DefeatIntro::onStart() {
  _bestBefore = game().prefs().getInt(keys::ScoreBest);
  if (GameObject* mark = newBest.get()) mark->setActive(false);
}

void DefeatIntro::begin() {
  _t = 0;
  _target = 0;
  if (const TextLabel* label = textScore.get()) {
    const std::string& s = label->text;
    // Text that is not a number leaves _target at 0.
    std::from_chars(s.data(), s.data() + s.size(), _target);
  }
  // At 0.05 s a point, a score of 4 counts for 0.2 s; from 12 points on the 0.6 s cap holds.
  _countFor =
      std::min(countSeconds, countSecondsPerPoint * static_cast<float>(std::max(0, _target)));
  _rest.clear();
  if (GameObject* c = canvas.get()) {
    for (const auto& child : c->children()) _rest.push_back(child->localPosition());
  }
}

void DefeatIntro::onFrame() {
  GameObject* c = canvas.get();
  if (!c) return;
  const bool shown = c->activeInHierarchy();
  if (shown && !_shown) begin();
  _shown = shown;
  if (!shown) return;
  const float total = std::max(slideSeconds, _countFor);
  // This tests the time before the frame's step, so the frame that passes the total still runs and
  // lands on offset 0 and the exact score.
  if (_t > total) return;
  _t += game().time().unscaledDelta();

  // Slide: eased out, every child by the same offset.
  const float p = slideSeconds > 0 ? std::clamp(_t / slideSeconds, 0.0f, 1.0f) : 1.0f;
  const float offset = slidePixels * std::pow(1 - p, 3.0f);
  const auto& children = c->children();
  for (std::size_t i = 0; i < children.size() && i < _rest.size(); ++i) {
    Vec3 at = _rest[i];
    at.y -= offset;
    children[i]->setLocalPosition(at);
  }

  // Count: from 0 to the score, ending on the exact value.
  const float q = _countFor > 0 ? std::clamp(_t / _countFor, 0.0f, 1.0f) : 1.0f;
  if (TextLabel* label = textScore.get()) {
    const int shownScore = q >= 1 ? _target : static_cast<int>(std::floor(_target * q));
    label->text = std::to_string(shownScore);
  }
  if (q >= 1 && _target > _bestBefore) {
    if (GameObject* mark = newBest.get()) mark->setActive(true);
  }
}

}  // namespace ms
