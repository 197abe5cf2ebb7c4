// Every label of every screen inside its panel, with the longest values the game can show
// (scores and keys of seven digits), at several window sizes: each label's text is set as the
// renderer sets it (label_fit.h) and laid out as the screen lays it out, and its box must stay
// inside the smallest panel (an Image of the same canvas) that holds its anchor point, with a
// margin, and inside the screen.

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/registry.h"
#include "engine/game.h"
#include "engine/game_host.h"
#include "engine/object.h"
#include "engine/screen_ui.h"
#include "render/label_fit.h"
#include "render/software_frame.h"

namespace ms {
namespace {

constexpr const char* kLongest = "9999999";

/// Sets the text of every label called `name` under `root` (the name as a path tail).
void setTexts(GameObject& root, const std::string& name, const std::string& text) {
  if (TextLabel* l = root.get<TextLabel>(); l && root.name() == name) l->text = text;
  for (const auto& child : root.children()) setTexts(*child, name, text);
}

void forRoots(Game& game, const std::function<void(GameObject&)>& visit) {
  for (const auto& root : game.roots()) visit(*root);
}

/// The values a run shows, at their longest: the head-up display, the pause label and the
/// defeat panel (shown).
void longestRun(Game& game) {
  forRoots(game, [](GameObject& root) {
    for (const char* name :
         {"ScoreText", "KeysText", "TextScore", "TextScoreBest", "TextScoreAll"}) {
      setTexts(root, name, kLongest);
    }
    setTexts(root, "TimerText", "0:59");
    if (root.name() == "DefeatCanvas") root.setActive(true);
    if (root.name() == "PauseCanvas") {
      if (GameObject* pause = root.child("TextPause")) {
        pause->setActive(true);
        pause->setLocalPosition({0, 0, 0});
      }
    }
  });
}

/// The scores and achievements over a menu, every best run seven digits long.
void longestLeaderboard(Game& game) {
  game.localServices()->showLeaderboard();
  game.frame(1.0f / 60);
  forRoots(game, [](GameObject& root) {
    for (int i = 1; i <= 5; ++i) {
      setTexts(root, "Score_" + std::to_string(i), std::to_string(i) + ".   " + kLongest);
    }
  });
}

/// One options panel in view, the others where they wait.
std::function<void(Game&)> optionsPanel(const char* shown) {
  return [shown](Game& game) {
    GameObject* canvas = game.find("OptionsCanvas");
    ASSERT_NE(canvas, nullptr);
    for (const auto& panel : canvas->children()) {
      panel->setLocalPosition({panel->name() == shown ? 0.0f : 5000.0f, 0, 0});
    }
  };
}

struct Screen {
  const char* name;
  const char* scene;
  std::function<void(Game&)> show;
};

const std::vector<Screen>& screens() {
  static const std::vector<Screen> all = {
      {"main menu", "MainMenu", [](Game&) {}},
      {"scores over the main menu", "MainMenu", longestLeaderboard},
      {"level choice", "Levels", [](Game&) {}},
      {"scores over the level choice", "Levels", longestLeaderboard},
      {"options", "Options", optionsPanel("UiOptions")},
      {"volume", "Options", optionsPanel("UiVolume")},
      {"reset data", "Options", optionsPanel("UiResetData")},
      {"general", "Options", optionsPanel("UiGenerals")},
      {"level 1", "Level_1", longestRun},
      {"level 2", "Level_2", longestRun},
      {"level 3", "Level_3", longestRun},
      {"level 4", "Level_4", longestRun},
      {"level 5", "Level_5", longestRun},
      {"level 6", "Level_6", longestRun},
      {"bonus level", "BonusPortalLevel_1", longestRun},
  };
  return all;
}

struct Rect {
  float left, top, right, bottom;
  bool holds(Vec2 p) const { return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom; }
  float area() const { return (right - left) * (bottom - top); }
};

/// The labels of one screen that leave their panel, one line each ("" when all fit).
std::string misfits(Game& game, TextCache& text, int width, int height) {
  ScreenUi& ui = game.screenUi();
  ui.screenSize = {static_cast<float>(width), static_cast<float>(height)};
  const Rect screen{0, 0, static_cast<float>(width), static_cast<float>(height)};
  std::ostringstream out;
  for (GameObject* canvas : ui.canvases(game)) {
    std::vector<Rect> panels;
    std::vector<std::pair<GameObject*, WidgetLayout>> labels;
    ui.visitCanvas(*canvas, [&](GameObject& node, const WidgetLayout& l) {
      if (const Image* img = node.get<Image>(); img && img->enabled && img->color.a > 0) {
        const float w = std::abs(img->size.x * l.unit * l.scale.x);
        const float h = std::abs(img->size.y * l.unit * l.scale.y);
        panels.push_back(
            {l.center.x - w / 2, l.center.y - h / 2, l.center.x + w / 2, l.center.y + h / 2});
      }
      const TextLabel* label = node.get<TextLabel>();
      if (label && label->enabled && !label->text.empty() && screen.holds(l.center)) {
        labels.emplace_back(&node, l);
      }
    });
    for (const auto& [node, l] : labels) {
      const TextLabel& label = *node->get<TextLabel>();
      const TextCache::Text* t = fittedText(text, label, l.unit);
      if (!t) continue;
      const LabelBox box = labelBox(label, *t, l.center, l.scale);
      Rect panel = screen;
      for (const Rect& p : panels) {
        if (p.holds(l.center) && p.area() < panel.area()) panel = p;
      }
      const float side = 12 * l.unit;  // reference pixels between the text and the panel edge
      const float rim = 6 * l.unit;
      const bool fits = box.left >= panel.left + side &&
                        box.left + box.width <= panel.right - side &&
                        box.capTop >= panel.top + rim && box.capBottom <= panel.bottom - rim;
      if (!fits) {
        out << "  " << node->name() << " \"" << label.text << "\" spans x " << box.left << " to "
            << box.left + box.width << ", y " << box.capTop << " to " << box.capBottom
            << " in a panel from x " << panel.left + side << " to " << panel.right - side << ", y "
            << panel.top + rim << " to " << panel.bottom - rim << "\n";
      }
    }
  }
  return out.str();
}

TEST(LabelFit, EveryLabelStaysInsideItsPanelWithTheLongestValues) {
  SoftwareFrame frame(8, 8);
  ASSERT_TRUE(frame.ok()) << frame.error();
  TextCache text(frame.renderer());
  ASSERT_EQ(text.open(), "");
  const std::pair<int, int> sizes[] = {{1280, 720}, {1920, 1080}, {1024, 768}, {2560, 1080}};
  for (const Screen& s : screens()) {
    GameConfig config;
    config.scenesDir = std::string(MS_SOURCE_DIR) + "/scenes";
    Game game(config);
    registerGameBehaviours(game.registry());
    ASSERT_EQ(game.host().loadProject(), "");
    game.prefs().setInt("Keys", 9999999);
    ASSERT_EQ(game.loadSceneNow(s.scene), "");
    for (int i = 0; i < 90; ++i) game.frame(1.0f / 60);
    s.show(game);
    for (const auto& [w, h] : sizes) {
      const std::string wrong = misfits(game, text, w, h);
      EXPECT_EQ(wrong, "") << s.name << " at " << w << "x" << h << ":\n" << wrong;
    }
  }
}

TEST(LabelFit, ALabelWithAMaxWidthIsSetSmallerToFitIt) {
  SoftwareFrame frame(8, 8);
  ASSERT_TRUE(frame.ok()) << frame.error();
  TextCache text(frame.renderer());
  ASSERT_EQ(text.open(), "");
  TextLabel label;
  label.size = 52;
  label.text = "1234";
  label.maxWidth = 150;
  for (float unit : {2.0f / 3, 1.0f, 4.0f / 3}) {
    const TextCache::Text* four = fittedText(text, label, unit);
    ASSERT_NE(four, nullptr);
    EXPECT_GT(four->height, 52 * unit) << "four digits keep the full size at " << unit;
    label.text = kLongest;
    const TextCache::Text* seven = fittedText(text, label, unit);
    ASSERT_NE(seven, nullptr);
    EXPECT_LE(seven->width, 150 * unit) << unit;
    EXPECT_GE(seven->width, 130 * unit) << "no smaller than it needs at " << unit;
    label.text = "1234";
  }
}

}  // namespace
}  // namespace ms
