// SceneRenderer: putting one sprite, nine-sliced panel or rounded box on the target:
// culling, the cached texture at its drawn scale, and the software renderer's cheaper paths.

#include "render/scene_renderer.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "render/draw_helpers.h"

namespace ms {

using namespace draw;

namespace {

constexpr long kGeometryArea = 160 * 160;  // texture pixels from which software turns use quads

}  // namespace

void SceneRenderer::drawSprite(const SpriteDef& def, Vec2 origin, float sx, float sy,
                               float rotation, Color tint) {
  if (tint.a <= 0.002f || std::abs(sx) < 1e-4f || std::abs(sy) < 1e-4f) return;
  const SpriteBounds& b = def.bounds;
  const float w = b.width() * std::abs(sx);
  const float h = b.height() * std::abs(sy);
  const float left = origin.x + (sx < 0 ? b.maxX * sx : b.minX * sx);
  const float top = origin.y - (sy < 0 ? b.minY * sy : b.maxY * sy);
  if (!inView(left, top, w, h, origin, rotation)) return;
  int flip = SDL_FLIP_NONE;
  if (sx < 0) flip |= SDL_FLIP_HORIZONTAL;
  if (sy < 0) flip |= SDL_FLIP_VERTICAL;
  const bool upright = std::abs(wrapDegrees(rotation)) < 0.01f;
  const SpriteTexture* tex = upright && flip == SDL_FLIP_NONE
                                 ? sprites_.getUpright(def, std::abs(sx), std::abs(sy))
                                 : sprites_.get(def, std::abs(sx), std::abs(sy));
  if (!tex) return;
  if (!tex->texture) {
    // In pieces: drawn at its own size, where it sits.
    ++drawCount_;
    copyPieces(*tex, {snap(left), snap(top)}, tint);
    return;
  }
  applyTint(tex->texture, tint);
  if (tex->opaque) {
    SDL_SetTextureBlendMode(tex->texture,
                            tint.a >= 0.999f && std::abs(wrapDegrees(rotation)) < 0.01f
                                ? SDL_BLENDMODE_NONE
                                : SDL_BLENDMODE_BLEND);
  }
  ++drawCount_;
  if (std::abs(wrapDegrees(rotation)) < 0.01f) {
    const int x0 = snap(left);
    const int y0 = snap(top);
    SDL_Rect dst{x0, y0, std::max(1, snap(left + w) - x0), std::max(1, snap(top + h) - y0)};
    if (sprites_.software()) {
      // A pixel of rounding is not worth a stretch, which is slow in software.
      if (std::abs(dst.w - tex->width) <= 1 && std::abs(dst.h - tex->height) <= 1) {
        dst.w = tex->width;
        dst.h = tex->height;
      } else {
        copyStretchedClipped(*tex, dst, flip);
        return;
      }
    }
    if (flip == SDL_FLIP_NONE) {
      SDL_RenderCopy(target_, tex->texture, nullptr, &dst);
    } else {
      SDL_RenderCopyEx(target_, tex->texture, nullptr, &dst, 0, nullptr,
                       static_cast<SDL_RendererFlip>(flip));
    }
    return;
  }
  if (!sprites_.software() || static_cast<long>(tex->width) * tex->height < kGeometryArea) {
    const SDL_FRect dst{left, top, w, h};
    const SDL_FPoint center{origin.x - left, origin.y - top};
    SDL_RenderCopyExF(target_, tex->texture, nullptr, &dst, -rotation, &center,
                      static_cast<SDL_RendererFlip>(flip));
    return;
  }
  // SDL's software renderer turns a large texture slowly (it builds a rotated copy on every
  // draw); a textured quad costs only the covered pixels.
  const Vec2 corners[4] = {{left, top}, {left + w, top}, {left + w, top + h}, {left, top + h}};
  float u[4] = {0, 1, 1, 0};
  float vv[4] = {0, 0, 1, 1};
  if (flip & SDL_FLIP_HORIZONTAL) std::swap(u[0], u[1]), std::swap(u[2], u[3]);
  if (flip & SDL_FLIP_VERTICAL) std::swap(vv[0], vv[3]), std::swap(vv[1], vv[2]);
  SDL_Vertex vertices[4];
  const SDL_Color white{255, 255, 255, 255};
  for (int i = 0; i < 4; ++i) {
    const Vec2 d = corners[i] - origin;
    // Screen y points down, so a counter-clockwise world turn is clockwise here.
    const Vec2 r = rotate({d.x, -d.y}, rotation);
    // A tiny per-corner nudge keeps SDL from taking an axis-aligned quad (a turn of 90 or
    // 180 degrees) for a plain rectangle copy, which would lose the turn.
    const float nudge = 0.001f * static_cast<float>(i + 1);
    vertices[i].position = {origin.x + r.x + nudge, origin.y - r.y + nudge * 1.3f};
    vertices[i].color = white;
    vertices[i].tex_coord = {u[i], vv[i]};
  }
  const int indices[6] = {0, 1, 2, 0, 2, 3};
  SDL_RenderGeometry(target_, tex->texture, vertices, 4, indices, 6);
}

bool SceneRenderer::inView(float left, float top, float w, float h, Vec2 origin,
                           float rotation) const {
  float x0 = left, y0 = top, x1 = left + w, y1 = top + h;
  if (std::abs(wrapDegrees(rotation)) >= 0.01f) {
    // A turned sprite stays within the circle through its farthest corner.
    const float rx = std::max(std::abs(x0 - origin.x), std::abs(x1 - origin.x));
    const float ry = std::max(std::abs(y0 - origin.y), std::abs(y1 - origin.y));
    const float r = std::sqrt(rx * rx + ry * ry);
    x0 = origin.x - r, x1 = origin.x + r, y0 = origin.y - r, y1 = origin.y + r;
  }
  // A pixel of margin for rounding.
  return x1 >= -1 && y1 >= -1 && x0 <= static_cast<float>(frameSize_.x) + 1 &&
         y0 <= static_cast<float>(frameSize_.y) + 1;
}

void SceneRenderer::copyPieces(const SpriteTexture& tex, SDL_Point at, Color tint) {
  const bool solidAllowed = tint.a >= 0.999f && tex.blend == SDL_BLENDMODE_BLEND;
  for (const SpriteTexture::Piece& piece : tex.pieces) {
    const SDL_Rect out{at.x + piece.rect.x, at.y + piece.rect.y, piece.rect.w, piece.rect.h};
    if (out.x >= frameSize_.x || out.y >= frameSize_.y || out.x + out.w <= 0 ||
        out.y + out.h <= 0) {
      continue;
    }
    applyTint(piece.texture, tint);
    SDL_SetTextureBlendMode(piece.texture,
                            piece.solid && solidAllowed ? SDL_BLENDMODE_NONE : tex.blend);
    SDL_RenderCopy(target_, piece.texture, nullptr, &out);
  }
}

void SceneRenderer::copyStretchedClipped(const SpriteTexture& tex, const SDL_Rect& dst, int flip) {
  // SDL's software renderer stretches through a scratch surface of the whole destination, so
  // a layer wider than the view would be stretched in full: copy only the part in view.
  const int vx0 = std::max(dst.x, 0);
  const int vy0 = std::max(dst.y, 0);
  const int vx1 = std::min(dst.x + dst.w, frameSize_.x);
  const int vy1 = std::min(dst.y + dst.h, frameSize_.y);
  if (vx0 >= vx1 || vy0 >= vy1) return;
  const double kx = static_cast<double>(tex.width) / dst.w;
  const double ky = static_cast<double>(tex.height) / dst.h;
  // Texture pixels covering the visible part, measured from the drawn (possibly flipped) side.
  int s0 = static_cast<int>(std::floor((vx0 - dst.x) * kx));
  int s1 = std::min(tex.width, static_cast<int>(std::ceil((vx1 - dst.x) * kx)));
  int t0 = static_cast<int>(std::floor((vy0 - dst.y) * ky));
  int t1 = std::min(tex.height, static_cast<int>(std::ceil((vy1 - dst.y) * ky)));
  const SDL_FRect out{static_cast<float>(dst.x + s0 / kx), static_cast<float>(dst.y + t0 / ky),
                      static_cast<float>((s1 - s0) / kx), static_cast<float>((t1 - t0) / ky)};
  if (flip & SDL_FLIP_HORIZONTAL) std::tie(s0, s1) = std::pair(tex.width - s1, tex.width - s0);
  if (flip & SDL_FLIP_VERTICAL) std::tie(t0, t1) = std::pair(tex.height - t1, tex.height - t0);
  const SDL_Rect src{s0, t0, s1 - s0, t1 - t0};
  if (flip == SDL_FLIP_NONE) {
    SDL_RenderCopyF(target_, tex.texture, &src, &out);
  } else {
    SDL_RenderCopyExF(target_, tex.texture, &src, &out, 0, nullptr,
                      static_cast<SDL_RendererFlip>(flip));
  }
}

void SceneRenderer::drawSliced(const SpriteDef& def, Vec2 center, Vec2 sizePx, float unitPx,
                               float rotation, Color tint) {
  (void)rotation;  // sliced panels are drawn upright
  if (tint.a <= 0.002f || unitPx <= 0) return;
  const SpriteTexture* tex = sprites_.get(def, unitPx, unitPx);
  if (!tex) return;
  const SpriteBounds& b = tex->bounds;
  const float ex = static_cast<float>(tex->width) / std::max(1e-6f, b.width());
  const float ey = static_cast<float>(tex->height) / std::max(1e-6f, b.height());
  // The natural box inside the texture (it may hold a glow around it).
  const float nx0 = (-def.size.x / 2 - b.minX) * ex;
  const float nx1 = (def.size.x / 2 - b.minX) * ex;
  const float ny0 = (b.maxY - def.size.y / 2) * ey;
  const float ny1 = (b.maxY + def.size.y / 2) * ey;
  const float border = def.slice * unitPx;
  const float bx = std::min(border, std::abs(sizePx.x) / 2);
  const float by = std::min(border, std::abs(sizePx.y) / 2);
  const float sbx = def.slice * ex;
  const float sby = def.slice * ey;
  const float sx[4] = {nx0, nx0 + sbx, nx1 - sbx, nx1};
  const float sy[4] = {ny0, ny0 + sby, ny1 - sby, ny1};
  const float x0 = center.x - std::abs(sizePx.x) / 2;
  const float y0 = center.y - std::abs(sizePx.y) / 2;
  const int dx[4] = {snap(x0), snap(x0 + bx), snap(x0 + std::abs(sizePx.x) - bx),
                     snap(x0 + std::abs(sizePx.x))};
  const int dy[4] = {snap(y0), snap(y0 + by), snap(y0 + std::abs(sizePx.y) - by),
                     snap(y0 + std::abs(sizePx.y))};
  applyTint(tex->texture, tint);
  ++drawCount_;
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 3; ++i) {
      const SDL_Rect src{snap(sx[i]), snap(sy[j]), snap(sx[i + 1]) - snap(sx[i]),
                         snap(sy[j + 1]) - snap(sy[j])};
      const SDL_Rect dst{dx[i], dy[j], dx[i + 1] - dx[i], dy[j + 1] - dy[j]};
      if (src.w <= 0 || src.h <= 0 || dst.w <= 0 || dst.h <= 0) continue;
      SDL_RenderCopy(target_, tex->texture, &src, &dst);
    }
  }
}

void SceneRenderer::drawRoundedRect(Vec2 center, Vec2 size, float radius, Color color) {
  if (color.a <= 0.002f || gathering_) return;
  const int x0 = snap(center.x - size.x / 2);
  const int y0 = snap(center.y - size.y / 2);
  const int w = snap(center.x + size.x / 2) - x0;
  const int h = snap(center.y + size.y / 2) - y0;
  if (w <= 0 || h <= 0) return;
  ++drawCount_;
  if (radius < 0.5f) {
    SDL_SetRenderDrawBlendMode(target_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(target_, channel(color.r), channel(color.g), channel(color.b),
                           channel(color.a));
    const SDL_Rect r{x0, y0, w, h};
    SDL_RenderFillRect(target_, &r);
    return;
  }
  const SpriteTexture* tex = sprites_.roundedRect(w, h, snap(radius));
  if (!tex) return;
  applyTint(tex->texture, color);
  const SDL_Rect dst{x0, y0, w, h};
  SDL_RenderCopy(target_, tex->texture, nullptr, &dst);
}

}  // namespace ms
