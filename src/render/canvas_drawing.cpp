// SceneRenderer: canvases: a screen-space canvas where the engine's layout puts it (the one the
// hit test uses), a world-space one where its nodes are drawn this frame; their Images, Sliders
// and TextLabels.

#include "render/scene_renderer.h"

#include <algorithm>
#include <cmath>

#include "render/draw_helpers.h"
#include "render/label_fit.h"

namespace ms {

using namespace draw;

// Both kinds of canvas end in drawNode() with a WidgetLayout in target pixels, so the widgets are
// drawn by the same code. A canvas found inside a world-space one comes back here and is placed by
// its own kind.
void SceneRenderer::drawCanvas(Game& game, GameObject& canvasObject, const View& v) {
  const Canvas* canvas = canvasObject.get<Canvas>();
  if (!canvas) return;
  if (canvas->screenSpace) {
    // The layout the hit test uses, on the target's size.
    ScreenUi::layoutCanvas(
        canvasObject, {static_cast<float>(v.width), static_cast<float>(v.height)},
        [&](GameObject& node, const WidgetLayout& l) { drawNode(game, node, l); });
    return;
  }
  // A world-space canvas: its nodes where they are drawn this frame, in world units.
  ScreenUi::walkCanvas(
      canvasObject,
      [&](GameObject& node, bool dimmed) {
        const Drawn d = drawn(game, node);
        WidgetLayout l;
        l.unit = v.pixelsPerUnit;
        l.dimmed = dimmed;
        // World y grows upwards and screen y downwards, hence the subtraction. In a 1280 by 720
        // view at 100 pixels a unit, a node one unit right of and one above the view's centre
        // lands at (740, 260).
        l.center = {(d.position.x - v.center.x) * l.unit + static_cast<float>(v.width) / 2,
                    static_cast<float>(v.height) / 2 - (d.position.y - v.center.y) * l.unit};
        l.scale = node.lossyScale();
        l.rotation = d.rotation;
        drawNode(game, node, l);
      },
      [&](GameObject& inner) { drawCanvas(game, inner, v); });
}

// Image, Slider and TextLabel are drawn in this order, so the text of a node lies over its
// picture. During gathering the label is skipped, while images and sliders still run and so ask
// for their sprites.
void SceneRenderer::drawNode(Game& game, GameObject& node, const WidgetLayout& l) {
  const Vec2 px{l.unit * l.scale.x, l.unit * l.scale.y};
  if (const Image* img = node.get<Image>(); img && img->enabled) {
    const Vec2 size{std::abs(img->size.x * px.x), std::abs(img->size.y * px.y)};
    const Color c = dimmed(img->color, l.dimmed);
    const SpriteDef* def = img->sprite.name.empty() ? nullptr : library_.find(img->sprite.name);
    // After the warning an unknown sprite is drawn as a rounded rectangle, like an image without a
    // sprite name.
    if (!img->sprite.name.empty() && !def)
      warnOnce(game, "unknown sprite \"" + img->sprite.name + "\"");
    if (def && def->slice > 0) {
      // One factor serves both axes, the smaller of the two scales: at scale 2 by 0.5 and 100
      // pixels a unit it is 50.
      drawSliced(*def, l.center, size, l.unit * std::min(std::abs(l.scale.x), std::abs(l.scale.y)),
                 l.rotation, c);
    } else if (def) {
      // The size is already absolute, so the sign of the scale is put back here to keep a mirrored
      // node mirrored.
      const float sx = size.x / def->size.x * (l.scale.x < 0 ? -1.0f : 1.0f);
      const float sy = size.y / def->size.y * (l.scale.y < 0 ? -1.0f : 1.0f);
      drawSprite(*def, l.center, sx, sy, l.rotation, c);
    } else {
      drawRoundedRect(l.center, size, img->cornerRadius * l.unit * std::abs(l.scale.y), c);
    }
  }
  if (const Slider* s = node.get<Slider>()) {
    const Vec2 size{std::abs(s->size.x * px.x), std::abs(s->size.y * px.y)};
    const float span = s->maxValue - s->minValue;
    // An empty range gives 0 instead of a division by zero. A reversed range works as well: from
    // 10 to 0, the value 4 gives -6 / -10 = 0.6.
    const float t = span != 0 ? std::clamp((s->value - s->minValue) / span, 0.0f, 1.0f) : 0.0f;
    const float trackH = size.y * 0.32f;
    const float left = l.center.x - size.x / 2;
    // Four units larger than the track in both directions, so the track drawn over it leaves a rim
    // of two units on each side.
    drawRoundedRect(l.center, {size.x + 4 * l.unit, trackH + 4 * l.unit}, trackH,
                    dimmed({0.851f, 0.659f, 0.306f, 0.45f}, l.dimmed));
    drawRoundedRect(l.center, {size.x, trackH}, trackH / 2,
                    dimmed({0.039f, 0.027f, 0.098f, 0.9f}, l.dimmed));
    const float fillW = size.x * t;
    // The fill grows from the left end: a 200-pixel slider at 0.25 has a 50-pixel fill centred 25
    // pixels in, with the knob at 50. Below one pixel the fill is left out, but the knob is still
    // drawn.
    if (fillW >= 1) {
      drawRoundedRect({left + fillW / 2, l.center.y}, {fillW, trackH}, trackH / 2,
                      dimmed({0.851f, 0.659f, 0.306f, 1}, l.dimmed));
    }
    if (const SpriteDef* knob = internalSprite("ui_knob")) {
      const float d = size.y * 0.9f;
      drawSprite(*knob, {left + fillW, l.center.y}, d / knob->size.x, d / knob->size.y, 0,
                 dimmed({1, 1, 1, 1}, l.dimmed));
    }
  }
  if (const TextLabel* label = node.get<TextLabel>();
      label && label->enabled && !label->text.empty() && !gathering_) {
    if (const TextCache::Text* t = fittedText(text_, *label, l.unit)) {
      const LabelBox box = labelBox(*label, *t, l.center, l.scale);
      const float left = box.left;
      const float top = box.top;
      const float w = box.width;
      const float h = box.height;
      // Unscaled, unturned text is copied pixel for pixel to whole positions, which keeps the
      // glyphs sharp; other text goes through a fractional rectangle.
      const bool plain = std::abs(l.scale.x - 1) < 1e-4f && std::abs(l.scale.y - 1) < 1e-4f &&
                         std::abs(l.rotation) < 0.01f;
      auto blit = [&](float dx, float dy) {
        ++drawCount_;
        if (plain) {
          const SDL_Rect dst{snap(left + dx), snap(top + dy), t->width, t->height};
          SDL_RenderCopy(target_, t->texture, nullptr, &dst);
        } else {
          const SDL_FRect dst{left + dx, top + dy, w, h};
          // The pivot counts from the corner of dst, so the text turns about its anchor even when
          // it is aligned left or right of it. SDL turns clockwise for positive angles, hence the
          // minus below.
          const SDL_FPoint pivot{l.center.x - left, l.center.y - top};
          SDL_RenderCopyExF(target_, t->texture, nullptr, &dst, -l.rotation, &pivot, SDL_FLIP_NONE);
        }
      };
      // An outline: the text in the outline colour around it, fading with the text.
      const float ring = label->outlineWidth * l.unit;
      if (ring > 0 && label->outline.a > 0) {
        Color ink = label->outline;
        ink.a *= std::clamp(label->color.a, 0.0f, 1.0f);
        applyTint(t->texture, dimmed(ink, l.dimmed));
        // About 1 / sqrt(2), so the diagonal copies lie as far out as the straight ones: a ring of
        // 3 gives 2.12 on each axis.
        constexpr float kDiagonal = 0.7071f;
        const float d = ring * kDiagonal;
        const float offsets[8][2] = {{ring, 0}, {-ring, 0}, {0, ring}, {0, -ring},
                                     {d, d},    {-d, d},    {d, -d},   {-d, -d}};
        for (const auto& o : offsets) blit(o[0], o[1]);
      }
      // The tint is state of the texture, which still has the outline's colour here, so it must be
      // set again before the text itself is drawn.
      applyTint(t->texture, dimmed(label->color, l.dimmed));
      blit(0, 0);
    }
  }
}

}  // namespace ms
