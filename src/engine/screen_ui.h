#pragma once
// Screen-space widgets without a renderer: the layout of screen-space canvases, the hit test of
// their buttons and sliders, and slider dragging. The window, a headless run (with or without
// a screenshot) and a replay all go through this one code, so the same pointer gives the same
// pointer over, pointer exit and click events on the same frames whatever draws the frame.
//
// Layout. A screen-space Canvas lays its subtree out in pixels of a screen of `screenSize`
// (the window's drawable size; headless the 1920x1080 reference), scaled by
// min(w / 1920, h / 1080). A node's position relative to the canvas object is measured from the
// canvas anchor point (x right, y up) and is the centre of its Button and Slider; their size is
// reference pixels times the node's scale relative to the canvas. A canvas nested in another
// starts a layout of its own. Pixels run from the screen's top-left corner, y down.
//
// Pointer. The input's pointer is a world position; it becomes screen pixels through the main
// camera (its logical position: `height` world units shown vertically, centred on it).

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/math.h"

namespace ms {

class Game;
class GameObject;
class Component;

inline constexpr float kReferenceWidth = 1920;
inline constexpr float kReferenceHeight = 1080;

/// Where a node of a screen-space canvas lies on the screen.
struct WidgetLayout {
  Vec2 center;       ///< pixels
  float unit = 1;    ///< pixels per canvas unit at scale 1
  Vec2 scale{1, 1};  ///< the node's scale relative to its canvas
  float rotation = 0;
  bool dimmed = false;  ///< on or under a disabled Button
};

/// What the main camera shows on a screen of this size: its logical position, and pixels per
/// world unit (`height` world units shown vertically). The origin and 1 without a camera.
struct CameraView {
  Vec2 center;
  float pixelsPerUnit = 1;
};
CameraView cameraView(const Game& game, Vec2 screen);

/// The anchor point (an Anchor of components.h) of a w x h screen, in pixels.
Vec2 anchorPoint(int anchor, float w, float h);
/// Canvas pixels per reference pixel on a w x h screen.
float uiScale(float w, float h);

class ScreenUi {
 public:
  /// The size of the screen the widgets are laid out on, in pixels. The window sets its own;
  /// headless it stays the reference size.
  Vec2 screenSize{kReferenceWidth, kReferenceHeight};

  /// World to screen pixels and back, through the main camera (identity scale without one).
  Vec2 worldToScreen(const Game& game, Vec2 world) const;
  Vec2 screenToWorld(const Game& game, Vec2 pixels) const;

  using LayoutVisit = std::function<void(GameObject&, const WidgetLayout&)>;
  /// Visits every active node of the screen-space canvas on canvasObject (nested canvases with
  /// their own layout), parents before children.
  void visitCanvas(GameObject& canvasObject, const LayoutVisit& visit) const {
    layoutCanvas(canvasObject, screenSize, visit);
  }
  /// The one layout of a screen-space canvas, on a screen of screenSize pixels: the hit test
  /// and the renderer (on its target's size) both go through it.
  static void layoutCanvas(GameObject& canvasObject, Vec2 screenSize, const LayoutVisit& visit);
  /// The one walk of a canvas's subtree: every active node, parents before children, with
  /// whether it is on or under a disabled Button; a canvas nested in it goes to `nested`
  /// instead (it starts a layout of its own).
  static void walkCanvas(GameObject& canvasObject,
                         const std::function<void(GameObject&, bool dimmed)>& visit,
                         const std::function<void(GameObject&)>& nested);
  /// The active screen-space canvases, in drawing order (sortingOrder, then scene order).
  std::vector<GameObject*> canvases(const Game& game) const;

  /// The topmost active Slider or enabled Button of a screen-space canvas under the pointer's
  /// world position, or null.
  GameObject* pick(const Game& game, Vec2 pointerWorld) const;
  /// The layout of a node of a screen-space canvas, or empty when it is not on one (or not
  /// active in the hierarchy).
  std::optional<WidgetLayout> layoutOf(const Game& game, const GameObject& node) const;
  /// The world point of a widget's centre; for a Slider, given a value, the point of its track
  /// that stands for that value. Empty when the object is not a screen-space widget.
  std::optional<Vec2> widgetPoint(const Game& game, const GameObject& node,
                                  std::optional<float> sliderValue = {}) const;

  /// Slider dragging, once per frame in the pointer step: a press on a slider grabs it; while
  /// mouse button 0 is held the slider follows the pointer along its track (clamped to its
  /// range); a release lets go.
  void dragSliders(Game& game);

 private:
  std::weak_ptr<Component> dragged_;
};

}  // namespace ms
