/*
 * Places screen-space widgets in pixels and answers which one is under the pointer. canvases()
 * finds the outermost canvases in sorting order, and layoutCanvas walks each to give every active
 * node a WidgetLayout. Picking, layout lookup and slider dragging all work from these layouts, so
 * they agree on where a widget is. Positions go in and out in world units and pass through the
 * main camera's view, which depends on screenSize.
 */
#include "engine/screen_ui.h"

#include <algorithm>
#include <cmath>

#include "engine/components.h"
#include "engine/game.h"

namespace ms {

namespace {

// A divisor near zero leaves `a` undivided, so a canvas scaled to nothing gives no infinite
// scales.
float safeDiv(float a, float b) {
  return std::abs(b) > 1e-6f ? a / b : a;
}

/// The half size in pixels of a widget's hit box, or empty for a node that is not pickable.
std::optional<Vec2> hitHalfSize(const GameObject& node, const WidgetLayout& l) {
  // A slider takes precedence over a button on the same node, and a disabled button cannot be hit.
  // abs() keeps the box valid under mirrored, negative scales.
  Vec2 size;
  if (const Slider* s = node.get<Slider>()) {
    size = s->size;
  } else if (const Button* b = node.get<Button>(); b && b->enabled) {
    size = b->size;
  } else {
    return std::nullopt;
  }
  return Vec2{std::abs(size.x * l.unit * l.scale.x) / 2, std::abs(size.y * l.unit * l.scale.y) / 2};
}

}  // namespace

CameraView cameraView(const Game& game, Vec2 screen) {
  CameraView v;
  if (const GameObject* cam = game.mainCamera()) {
    // The lower bound prevents a division by zero. A height of 10 on a screen 600 pixels high
    // gives 60 pixels per unit.
    const float height = std::max(0.01f, cam->get<Camera>()->height);
    v.center = {cam->position().x, cam->position().y};
    v.pixelsPerUnit = screen.y / height;
  }
  return v;
}

Vec2 anchorPoint(int anchor, float w, float h) {
  const float xs[3] = {0, w / 2, w};
  const float ys[3] = {0, h / 2, h};
  // Anchors count row by row from the top left: 5 gives column 2 and row 1, the middle of the
  // right edge. Values out of range go to the nearest corner.
  const int a = std::clamp(anchor, 0, 8);
  return {xs[a % 3], ys[a / 3]};
}

float uiScale(float w, float h) {
  return std::min(w / kReferenceWidth, h / kReferenceHeight);
}

// World y grows upwards and pixel y downwards, hence the swapped subtraction. With the camera at
// the origin and 100 pixels per unit on 800x600, (1, 2) lands at (500, 100). screenToWorld is the
// exact inverse and has to change with it.
Vec2 ScreenUi::worldToScreen(const Game& game, Vec2 world) const {
  const CameraView v = cameraView(game, screenSize);
  return {(world.x - v.center.x) * v.pixelsPerUnit + screenSize.x / 2,
          screenSize.y / 2 - (world.y - v.center.y) * v.pixelsPerUnit};
}

Vec2 ScreenUi::screenToWorld(const Game& game, Vec2 pixels) const {
  const CameraView v = cameraView(game, screenSize);
  return {(pixels.x - screenSize.x / 2) / v.pixelsPerUnit + v.center.x,
          (screenSize.y / 2 - pixels.y) / v.pixelsPerUnit + v.center.y};
}

void ScreenUi::walkCanvas(GameObject& canvasObject,
                          const std::function<void(GameObject&, bool dimmed)>& visit,
                          const std::function<void(GameObject&)>& nested) {
  std::function<void(GameObject&, bool)> walk = [&](GameObject& node, bool dimmed) {
    // An inactive node hides its whole subtree.
    if (!node.activeSelf()) return;
    // A canvas inside this one goes to `nested` and is not walked here; the test against
    // canvasObject keeps the starting canvas from being taken for one.
    if (&node != &canvasObject && node.get<Canvas>()) {
      nested(node);
      return;
    }
    // A disabled Button dims its subtree; an enabled one below it starts bright again.
    if (const Button* b = node.get<Button>()) dimmed = !b->enabled;
    visit(node, dimmed);
    for (const auto& child : node.children()) walk(*child, dimmed);
  };
  walk(canvasObject, false);
}

void ScreenUi::layoutCanvas(GameObject& canvasObject, Vec2 screenSize, const LayoutVisit& visit) {
  const Canvas* canvas = canvasObject.get<Canvas>();
  if (!canvas || !canvas->screenSpace) return;
  const Vec3 origin = canvasObject.position();
  const Vec2 originScale = canvasObject.lossyScale();
  const float originRotation = canvasObject.rotation();
  const float unit = uiScale(screenSize.x, screenSize.y);
  const Vec2 anchor = anchorPoint(canvas->anchor, screenSize.x, screenSize.y);
  walkCanvas(
      canvasObject,
      [&](GameObject& node, bool dimmed) {
        WidgetLayout l;
        l.unit = unit;
        l.dimmed = dimmed;
        const Vec3 p = node.position();
        const Vec2 scale = node.lossyScale();
        // Offsets from the canvas's own origin are scaled to pixels around the anchor. With the
        // anchor at (400, 300) and unit 2, an offset of (10, 5) gives (420, 290).
        l.center = {anchor.x + (p.x - origin.x) * unit, anchor.y - (p.y - origin.y) * unit};
        l.scale = {safeDiv(scale.x, originScale.x), safeDiv(scale.y, originScale.y)};
        l.rotation = node.rotation() - originRotation;
        visit(node, l);
      },
      [&](GameObject& inner) { layoutCanvas(inner, screenSize, visit); });
}

std::vector<GameObject*> ScreenUi::canvases(const Game& game) const {
  std::vector<GameObject*> out;
  std::function<void(GameObject&)> find = [&](GameObject& o) {
    if (!o.activeSelf()) return;
    if (const Canvas* c = o.get<Canvas>()) {
      if (c->screenSpace) out.push_back(&o);
      // The search stops at any canvas, as layoutCanvas reaches the nested ones itself.
      return;
    }
    for (const auto& child : o.children()) find(*child);
  };
  for (const auto& root : game.roots()) find(*root);
  // Being stable, the sort keeps canvases of equal order in scene order, which pick() depends on
  // to settle overlaps.
  std::stable_sort(out.begin(), out.end(), [](GameObject* a, GameObject* b) {
    return a->get<Canvas>()->sortingOrder < b->get<Canvas>()->sortingOrder;
  });
  return out;
}

GameObject* ScreenUi::pick(const Game& game, Vec2 pointerWorld) const {
  // A point on the very edge of a widget (a slider's end, where its first or last value lies)
  // comes back from world units a rounding error away: within this many pixels it still hits.
  constexpr float kEdgePixels = 0.01f;
  const Vec2 px = worldToScreen(game, pointerWorld);
  GameObject* top = nullptr;
  for (GameObject* canvas : canvases(game)) {
    visitCanvas(*canvas, [&](GameObject& node, const WidgetLayout& l) {
      const std::optional<Vec2> half = hitHalfSize(node, l);
      if (half && std::abs(px.x - l.center.x) <= half->x + kEdgePixels &&
          std::abs(px.y - l.center.y) <= half->y + kEdgePixels)
        top = &node;
    });
  }
  return top;
}

std::optional<WidgetLayout> ScreenUi::layoutOf(const Game& game, const GameObject& node) const {
  if (!node.inScene() || !node.activeInHierarchy()) return std::nullopt;
  std::optional<WidgetLayout> found;
  for (GameObject* canvas : canvases(game)) {
    visitCanvas(*canvas, [&](GameObject& n, const WidgetLayout& l) {
      if (&n == &node) found = l;
    });
    if (found) break;
  }
  return found;
}

std::optional<Vec2> ScreenUi::widgetPoint(const Game& game, const GameObject& node,
                                          std::optional<float> sliderValue) const {
  const std::optional<WidgetLayout> l = layoutOf(game, node);
  if (!l) return std::nullopt;
  Vec2 px = l->center;
  const Slider* s = node.get<Slider>();
  if (s && sliderValue) {
    const float width = std::abs(s->size.x * l->unit * l->scale.x);
    const float range = s->maxValue - s->minValue;
    // The reverse of the sum in dragSliders: for 2.5 in a range of 0 to 10, t is 0.25, and a width
    // of 200 centred at 400 gives x = 350. An empty range uses the left end.
    const float t = std::abs(range) > 1e-9f ? (*sliderValue - s->minValue) / range : 0.0f;
    px.x = l->center.x - width / 2 + std::clamp(t, 0.0f, 1.0f) * width;
  } else if (!s && !node.get<Button>()) {
    return std::nullopt;
  }
  return screenToWorld(game, px);
}

void ScreenUi::dragSliders(Game& game) {
  Input& in = game.input();
  if (!in.hasPointer()) return;
  // The slider is chosen only on the press, so a drag goes on when the pointer leaves the widget.
  // A press elsewhere clears the choice.
  if (in.pressedThisFrame(Key::Mouse0)) {
    GameObject* hit = pick(game, in.pointer());
    Slider* s = hit ? hit->get<Slider>() : nullptr;
    dragged_ = s ? std::weak_ptr<Component>(s->shared_from_this()) : std::weak_ptr<Component>();
  } else if (!in.held(Key::Mouse0)) {
    dragged_.reset();
  }
  // Held weakly, so a slider destroyed during a drag just ends it.
  auto locked = dragged_.lock();
  auto* slider = dynamic_cast<Slider*>(locked.get());
  if (!slider || slider->removed()) return;
  const std::optional<WidgetLayout> l = layoutOf(game, slider->object());
  if (!l) return;
  const float width = std::abs(slider->size.x * l->unit * l->scale.x);
  // A slider without width has no positions to tell apart, and the division below would fail.
  if (width <= 0) return;
  const Vec2 px = worldToScreen(game, in.pointer());
  const float t = std::clamp((px.x - (l->center.x - width / 2)) / width, 0.0f, 1.0f);
  slider->value = slider->minValue + (slider->maxValue - slider->minValue) * t;
}

}  // namespace ms
