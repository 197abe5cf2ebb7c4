#include "render/scene_renderer.h"

#include "render/drawn_transform.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <tuple>

namespace ms {

namespace {

constexpr float kDimColor = 0.5f;
constexpr float kDimAlpha = 0.75f;
constexpr float kTeleport2 = 16.0f;        // squared distance a body cannot cover in one step
constexpr long kGeometryArea = 160 * 160;  // texture pixels from which software turns use quads

// Sprites the renderer draws with when the library has none of its own.
constexpr const char* kInternalSprites = R"({"sprites": {
  "ui_dot": {"size": [1, 1], "shapes": [
    {"circle": [0, 0, 0.5], "radial": [[0, "#FFFFFF"], [0.45, "#FFFFFFE0"], [1, "#FFFFFF00"]]}]},
  "ui_knob": {"size": [1, 1], "shapes": [
    {"circle": [0, -0.03, 0.5], "color": "#160E24", "opacity": 0.5, "blur": 0.04},
    {"circle": [0, 0, 0.46], "color": "#452A0F"},
    {"circle": [0, 0, 0.41], "gradient": ["#FFF1B8", "#E6B552", "#94601F"]},
    {"circle": [0, 0, 0.18], "radial": ["#7A5221", "#B07D33"]}]}
}})";

std::uint8_t channel(float v) {
  return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

void applyTint(SDL_Texture* t, Color c) {
  SDL_SetTextureColorMod(t, channel(c.r), channel(c.g), channel(c.b));
  SDL_SetTextureAlphaMod(t, channel(c.a));
}

Color dimmed(Color c, float dim) {
  if (dim >= 1) return c;
  return {c.r * kDimColor, c.g * kDimColor, c.b * kDimColor, c.a * kDimAlpha};
}

int snap(float v) {
  return static_cast<int>(std::floor(v + 0.5f));
}

}  // namespace

SceneRenderer::SceneRenderer(SDL_Renderer* target, const SpriteLibrary& sprites)
    : target_(target),
      library_(sprites),
      sprites_(target, sprites),
      text_(target),
      poses_(sprites) {
  internal_.loadText(kInternalSprites, "internal sprites");
  internal_.finish();
}

SceneRenderer::~SceneRenderer() = default;

std::string SceneRenderer::openFonts(const FontPaths& paths) {
  return text_.open(paths);
}

SDL_Point SceneRenderer::targetSize() const {
  SDL_Point size{1, 1};
  if (target_) SDL_GetRendererOutputSize(target_, &size.x, &size.y);
  size.x = std::max(1, size.x);
  size.y = std::max(1, size.y);
  return size;
}

float SceneRenderer::uiScale() const {
  const SDL_Point s = targetSize();
  return ms::uiScale(static_cast<float>(s.x), static_cast<float>(s.y));
}

SceneRenderer::View SceneRenderer::view(const Game& game) const {
  View v;
  const SDL_Point s = targetSize();
  v.width = s.x;
  v.height = s.y;
  const GameObject* cam = game.mainCamera();
  float height = 15;
  if (cam) {
    height = std::max(0.01f, cam->get<Camera>()->height);
    const GameObject* carrier = nullptr;
    if (nearestBody(*cam, &carrier)) {
      v.center = drawnTransform(*cam, game.time().interpolation()).position;
    } else if (cam == cameraObject_) {
      const float a = game.time().interpolation();
      v.center = cameraPrevious_ + (cameraCurrent_ - cameraPrevious_) * a;
    } else {
      v.center = {cam->position().x, cam->position().y};
    }
  }
  v.pixelsPerUnit = static_cast<float>(v.height) / height;
  return v;
}

Vec2 SceneRenderer::worldToScreen(const Game& game, Vec2 world) const {
  const View v = view(game);
  return {(world.x - v.center.x) * v.pixelsPerUnit + static_cast<float>(v.width) / 2,
          static_cast<float>(v.height) / 2 - (world.y - v.center.y) * v.pixelsPerUnit};
}

Vec2 SceneRenderer::screenToWorld(const Game& game, Vec2 pixels) const {
  const View v = view(game);
  return {(pixels.x - static_cast<float>(v.width) / 2) / v.pixelsPerUnit + v.center.x,
          (static_cast<float>(v.height) / 2 - pixels.y) / v.pixelsPerUnit + v.center.y};
}

Vec2 SceneRenderer::drawnPosition(const Game& game, const GameObject& object) const {
  return drawn(game, object).position;
}

Drawn SceneRenderer::drawn(const Game& game, const GameObject& o) const {
  Drawn d = drawnTransform(o, game.time().interpolation());
  // What the camera carries (without a body of its own on the way) moves with the camera as
  // it is drawn between its steps, so layers fitted to the view stay on it.
  if (carriedByCamera(game, o)) {
    const float back = 1.0f - game.time().interpolation();
    d.position = d.position + (cameraPrevious_ - cameraCurrent_) * back;
  }
  return d;
}

void SceneRenderer::warnOnce(Game& game, const std::string& what) {
  if (warned_.insert(what).second) game.log().write("render: " + what);
}

const SpriteDef* SceneRenderer::internalSprite(const char* name) const {
  if (const SpriteDef* d = library_.find(name)) return d;
  return internal_.find(name);
}

// ---------------------------------------------------------------------------------------------
// Per-frame state: time, camera steps, particles, poses.

void SceneRenderer::beginFrame(Game& game) {
  const Time& time = game.time();
  const bool newFrame = time.frame() != lastFrame_;
  frameDt_ = 0;
  stepsThisFrame_ = 0;
  if (newFrame) {
    frameDt_ = static_cast<float>(std::clamp(time.time() - lastTime_, 0.0, 0.25));
    if (lastFrame_ < 0) frameDt_ = time.delta();
    // Physics steps of this frame, from how the accumulator moved.
    const double fixed = Time::kFixedStep;
    const double steps = (lastInterpolation_ * fixed + time.delta()) / fixed - time.interpolation();
    stepsThisFrame_ = std::clamp(static_cast<int>(std::lround(steps)), 0, Time::kMaxStepsPerFrame);
    lastFrame_ = time.frame();
    lastTime_ = time.time();
    lastInterpolation_ = time.interpolation();

    const GameObject* cam = game.mainCamera();
    if (cam) {
      const Vec2 now{cam->position().x, cam->position().y};
      const Vec2 moved = now - cameraCurrent_;
      if (cam != cameraObject_ || moved.x * moved.x + moved.y * moved.y > kTeleport2 * 4) {
        cameraObject_ = cam;
        cameraPrevious_ = cameraCurrent_ = now;
      } else if (stepsThisFrame_ > 0) {
        cameraPrevious_ = now - moved * (1.0f / static_cast<float>(stepsThisFrame_));
        cameraCurrent_ = now;
      } else if (!(now == cameraCurrent_)) {
        // Moved without a physics step: it moves on its own, draw it where it is.
        cameraPrevious_ = cameraCurrent_ = now;
      }
    } else {
      cameraObject_ = nullptr;
    }
  }

  items_.clear();
  screenCanvases_.clear();
  animated_.clear();
  for (const auto& root : game.roots()) {
    if (root->activeSelf()) collect(game, *root, false);
  }

  if (newFrame) {
    particles_.dropRemoved();
    poses_.dropRemoved();
  }
}

void SceneRenderer::collect(Game& game, GameObject& o, bool insideCanvas) {
  const float z = o.position().z;
  for (const auto& c : o.components()) {
    Component* comp = c.get();
    if (auto* sr = dynamic_cast<SpriteRenderer*>(comp)) {
      const SpriteDef* def = spriteFor(game, o, *sr, frameDt_);
      if (def)
        items_.push_back({sr->sortingOrder, z, static_cast<int>(items_.size()), &o, sr, def});
    } else if (auto* ps = dynamic_cast<ParticleSystem*>(comp)) {
      particles_.update(game, *ps, drawnPosition(game, o), frameDt_);
      const SpriteRenderer* own = o.get<SpriteRenderer>();
      items_.push_back({own ? own->sortingOrder : 0, z, static_cast<int>(items_.size()), &o, ps});
    } else if (auto* canvas = dynamic_cast<Canvas*>(comp); canvas && !insideCanvas) {
      if (canvas->screenSpace) {
        screenCanvases_.push_back(&o);
      } else {
        items_.push_back({canvas->sortingOrder, z, static_cast<int>(items_.size()), &o, canvas});
      }
    }
  }
  const bool inside = insideCanvas || o.get<Canvas>() != nullptr;
  for (const auto& child : o.children()) {
    if (child->activeSelf()) collect(game, *child, inside);
  }
}

const SpriteDef* SceneRenderer::spriteFor(Game& game, GameObject& o, const SpriteRenderer& sr,
                                          float dt) {
  const Animator* anim = o.get<Animator>();
  if (anim && !anim->controller.empty()) {
    if (const ControllerDef* ctl = library_.controller(anim->controller); !ctl) {
      warnOnce(game, "unknown animation controller \"" + anim->controller + "\"");
    } else if (const SpriteDef* d = poses_.sprite(game, o, *anim, *ctl, dt)) {
      return d;
    }
  }
  if (sr.sprite.name.empty()) return nullptr;
  const SpriteDef* d = library_.find(sr.sprite.name);
  if (!d) warnOnce(game, "unknown sprite \"" + sr.sprite.name + "\"");
  return d;
}

template <class F>
void SceneRenderer::visitCanvas(Game& game, GameObject& canvasObject, const View& v, F&& visit) {
  const Canvas* canvas = canvasObject.get<Canvas>();
  if (!canvas) return;
  const Vec3 origin = canvasObject.position();
  const Vec2 originScale = canvasObject.lossyScale();
  const float originRotation = canvasObject.rotation();
  const bool screen = canvas->screenSpace;
  const float unit = screen ? uiScale() : v.pixelsPerUnit;
  const Vec2 anchor =
      anchorPoint(canvas->anchor, static_cast<float>(v.width), static_cast<float>(v.height));
  auto safeDiv = [](float a, float b) { return std::abs(b) > 1e-6f ? a / b : a; };
  std::function<void(GameObject&, float)> walk = [&](GameObject& node, float dim) {
    if (!node.activeSelf()) return;
    if (&node != &canvasObject && node.get<Canvas>()) {
      visitCanvas(game, node, v, visit);
      return;
    }
    if (const Button* b = node.get<Button>(); b && !b->enabled) dim = 0.5f;
    NodeLayout l;
    l.unit = unit;
    l.dim = dim;
    const Vec2 scale = node.lossyScale();
    if (screen) {
      const Vec3 p = node.position();
      l.center = {anchor.x + (p.x - origin.x) * unit, anchor.y - (p.y - origin.y) * unit};
      l.scale = {safeDiv(scale.x, originScale.x), safeDiv(scale.y, originScale.y)};
      l.rotation = node.rotation() - originRotation;
    } else {
      const Drawn d = drawn(game, node);
      l.center = {(d.position.x - v.center.x) * unit + static_cast<float>(v.width) / 2,
                  static_cast<float>(v.height) / 2 - (d.position.y - v.center.y) * unit};
      l.scale = scale;
      l.rotation = d.rotation;
    }
    visit(node, l);
    for (const auto& child : node.children()) walk(*child, dim);
  };
  walk(canvasObject, 1.0f);
}

// ---------------------------------------------------------------------------------------------
// Drawing

void SceneRenderer::render(Game& game) {
  beginFrame(game);
  if (!drawing || !target_) return;
  drawCount_ = 0;
  const std::uint64_t now = SDL_GetPerformanceCounter();
  if (lastRenderCounter_ != 0) {
    const float ms = static_cast<float>(static_cast<double>(now - lastRenderCounter_) * 1000.0 /
                                        static_cast<double>(SDL_GetPerformanceFrequency()));
    frameMs_ = frameMs_ <= 0 ? ms : frameMs_ * 0.9f + ms * 0.1f;
  }
  lastRenderCounter_ = now;
  frameSize_ = targetSize();
  sprites_.setTargetSize(frameSize_);

  const View v = view(game);
  Color bg{0, 0, 0, 1};
  if (const GameObject* cam = game.mainCamera()) bg = cam->get<Camera>()->background;
  std::size_t first = 0;  // the first world item not in the backdrop
  if (game.mainCamera()) {
    std::stable_sort(items_.begin(), items_.end(), [](const WorldItem& a, const WorldItem& b) {
      if (a.order != b.order) return a.order < b.order;
      if (a.z != b.z) return a.z > b.z;
      return a.sequence < b.sequence;
    });
    if (sprites_.software() && backdrop) first = findBackdropLayers(game, v);
  }
  std::stable_sort(screenCanvases_.begin(), screenCanvases_.end(),
                   [](GameObject* a, GameObject* b) {
                     return a->get<Canvas>()->sortingOrder < b->get<Canvas>()->sortingOrder;
                   });
  if (game.scenesLoaded().size() != paintedAheadFor_) {
    paintedAheadFor_ = game.scenesLoaded().size();
    paintAhead(game, v, first, bg);
  }
  if (first > 0) first = drawBackdrop(game, v, bg);
  backdropItems_ = first;
  if (first == 0) {
    SDL_SetRenderDrawBlendMode(target_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(target_, channel(bg.r), channel(bg.g), channel(bg.b), 255);
    SDL_RenderClear(target_);
  }
  if (game.mainCamera()) {
    for (std::size_t i = first; i < items_.size(); ++i) drawWorldItem(game, items_[i], v);
  }
  for (GameObject* canvas : screenCanvases_) {
    visitCanvas(game, *canvas, v,
                [&](GameObject& node, const NodeLayout& l) { drawNode(game, node, l); });
  }
  if (debugOverlay) drawDebug(game, v);
  backdrop_.endFrame(game.time().frame());
  sprites_.endFrame();
  text_.endFrame();
}

void SceneRenderer::paintAhead(Game& game, const View& v, std::size_t backdropItems, Color clear) {
  // The same walk as the drawing below, with the sprite cache noting what it is asked for.
  const bool backdropRedrawn =
      backdropItems > 0 && !backdrop_.holds(backdropLayers_, {v.width, v.height}, clear);
  gathering_ = true;
  sprites_.gather();
  if (game.mainCamera()) {
    for (std::size_t i = 0; i < items_.size(); ++i) {
      const bool once = i < backdropItems;
      if (once && !backdropRedrawn) continue;
      sprites_.setDrawingOnce(once);
      drawWorldItem(game, items_[i], v);
    }
    sprites_.setDrawingOnce(false);
  }
  for (GameObject* canvas : screenCanvases_) {
    visitCanvas(game, *canvas, v,
                [&](GameObject& node, const NodeLayout& l) { drawNode(game, node, l); });
  }
  gathering_ = false;
  // Another scene than last time: what its first frame does not draw belongs to the old one
  // (a restart of the same scene keeps everything, its blocks ahead included).
  const std::string scene = game.scenesLoaded().empty() ? "" : game.scenesLoaded().back();
  sprites_.paintGathered(!paintedAheadScene_.empty() && scene != paintedAheadScene_);
  paintedAheadScene_ = scene;
}

std::size_t SceneRenderer::findBackdropLayers(Game& game, const View& v) {
  // The leading sprites that the camera carries and that keep their look in the view.
  std::vector<BackdropCache::Layer>& layers = backdropLayers_;
  layers.clear();
  for (const WorldItem& item : items_) {
    const auto* sr = dynamic_cast<const SpriteRenderer*>(item.component);
    if (!sr || !carriedByCamera(game, *item.object)) break;
    const Drawn d = drawn(game, *item.object);
    const Vec2 scale = item.object->lossyScale();
    // Placement in the view to a sixteenth of a pixel.
    auto sixteenths = [](float px) { return std::round(px * 16.0f); };
    BackdropCache::Layer layer;
    layer.component = sr;
    layer.state = {sixteenths((d.position.x - v.center.x) * v.pixelsPerUnit),
                   sixteenths((d.position.y - v.center.y) * v.pixelsPerUnit),
                   d.rotation,
                   scale.x,
                   scale.y,
                   sr->size.x,
                   sr->size.y,
                   sr->color.r,
                   sr->color.g,
                   sr->color.b,
                   sr->color.a,
                   static_cast<float>(sr->tiled) + 2.0f * static_cast<float>(sr->fitView) +
                       4.0f * static_cast<float>(sr->flipX),
                   v.pixelsPerUnit};
    layer.sprite = item.sprite;  // a pose may change it
    if (!backdrop_.settled(layer, game.time().frame())) break;
    layers.push_back(layer);
  }
  return layers.size();
}

std::size_t SceneRenderer::drawBackdrop(Game& game, const View& v, Color clear) {
  const std::vector<BackdropCache::Layer>& layers = backdropLayers_;
  const SDL_Point size{v.width, v.height};
  if (!backdrop_.holds(layers, size, clear)) {
    if (!backdrop_.begin(target_, layers, size, clear)) return 0;
    sprites_.setDrawingOnce(true);
    for (std::size_t i = 0; i < layers.size(); ++i) drawWorldItem(game, items_[i], v);
    sprites_.setDrawingOnce(false);
    backdrop_.end(target_);
  }
  backdrop_.draw(target_);
  return layers.size();
}

bool SceneRenderer::carriedByCamera(const Game& game, const GameObject& o) const {
  if (!cameraObject_ || cameraObject_ != game.mainCamera()) return false;
  for (const GameObject* a = &o; a; a = a->parent()) {
    if (const Rigidbody2D* rb = a->get<Rigidbody2D>(); rb && rb->body() != kNoBody) return false;
    if (a == cameraObject_) return true;
  }
  return false;
}

void SceneRenderer::drawWorldItem(Game& game, const WorldItem& item, const View& v) {
  if (dynamic_cast<SpriteRenderer*>(item.component)) {
    drawSpriteRenderer(game, item, v);
  } else if (auto* ps = dynamic_cast<ParticleSystem*>(item.component)) {
    drawParticles(game, *ps, v);
  } else if (dynamic_cast<Canvas*>(item.component)) {
    visitCanvas(game, *item.object, v,
                [&](GameObject& node, const NodeLayout& l) { drawNode(game, node, l); });
  }
}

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

void SceneRenderer::drawSpriteRenderer(Game& game, const WorldItem& item, const View& v) {
  const SpriteDef* def = item.sprite;
  GameObject& o = *item.object;
  const auto& sr = static_cast<const SpriteRenderer&>(*item.component);
  const Drawn d = drawn(game, o);
  const Vec2 scale = o.lossyScale();
  const bool sized = sr.size.x > 0 && sr.size.y > 0;
  const Vec2 drawSize = sized ? sr.size : def->size;
  const float mirror = sr.flipX ? -1.0f : 1.0f;
  const float ppu = v.pixelsPerUnit;
  auto toScreen = [&](Vec2 w) {
    return Vec2{(w.x - v.center.x) * ppu + static_cast<float>(v.width) / 2,
                static_cast<float>(v.height) / 2 - (w.y - v.center.y) * ppu};
  };
  if (sr.fitView) {
    drawSprite(*def, toScreen(d.position), static_cast<float>(v.width) / def->size.x * mirror,
               static_cast<float>(v.height) / def->size.y, 0, sr.color);
    return;
  }
  if (sized && sr.tiled) {
    // Repeat the sprite at its own size across the area, from its lower left corner.
    const int nx = std::max(1, static_cast<int>(std::ceil(drawSize.x / def->size.x - 1e-3f)));
    const int ny = std::max(1, static_cast<int>(std::ceil(drawSize.y / def->size.y - 1e-3f)));
    const int limit = 4096;
    if (static_cast<long>(nx) * ny > limit) return;
    for (int j = 0; j < ny; ++j) {
      for (int i = 0; i < nx; ++i) {
        const Vec2 local{-drawSize.x / 2 + def->size.x * (static_cast<float>(i) + 0.5f),
                         -drawSize.y / 2 + def->size.y * (static_cast<float>(j) + 0.5f)};
        const Vec2 offset = rotate({local.x * scale.x, local.y * scale.y}, d.rotation);
        drawSprite(*def, toScreen(d.position + offset), ppu * scale.x * mirror, ppu * scale.y,
                   d.rotation, sr.color);
      }
    }
    return;
  }
  if (sized && def->slice > 0) {
    const float unit = ppu * std::min(std::abs(scale.x), std::abs(scale.y));
    drawSliced(*def, toScreen(d.position),
               {drawSize.x * ppu * std::abs(scale.x), drawSize.y * ppu * std::abs(scale.y)}, unit,
               d.rotation, sr.color);
    return;
  }
  const float sx = ppu * scale.x * drawSize.x / def->size.x * mirror;
  const float sy = ppu * scale.y * drawSize.y / def->size.y;
  drawSprite(*def, toScreen(d.position), sx, sy, d.rotation, sr.color);
}

void SceneRenderer::drawParticles(Game& game, ParticleSystem& ps, const View& v) {
  (void)game;
  const auto& particles = particles_.particles(ps);
  if (particles.empty()) return;
  const SpriteDef* dot = internalSprite("particle_dot");
  if (!dot) dot = internal_.find("ui_dot");
  if (!dot) return;
  for (const ParticleSimulation::Particle& p : particles) {
    const float t = std::clamp(p.age / p.life, 0.0f, 1.0f);
    Color c = ps.startColor;
    c.a *= t < 0.6f ? 1.0f : 1.0f - (t - 0.6f) / 0.4f;
    const float size = p.size * (1.0f - 0.5f * t);
    const Vec2 at{(p.position.x - v.center.x) * v.pixelsPerUnit + static_cast<float>(v.width) / 2,
                  static_cast<float>(v.height) / 2 - (p.position.y - v.center.y) * v.pixelsPerUnit};
    const float s = v.pixelsPerUnit * size / dot->size.x;
    drawSprite(*dot, at, s, s, 0, c);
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

void SceneRenderer::drawNode(Game& game, GameObject& node, const NodeLayout& l) {
  const Vec2 px{l.unit * l.scale.x, l.unit * l.scale.y};
  if (const Image* img = node.get<Image>(); img && img->enabled) {
    const Vec2 size{std::abs(img->size.x * px.x), std::abs(img->size.y * px.y)};
    const Color c = dimmed(img->color, l.dim);
    const SpriteDef* def = img->sprite.name.empty() ? nullptr : library_.find(img->sprite.name);
    if (!img->sprite.name.empty() && !def)
      warnOnce(game, "unknown sprite \"" + img->sprite.name + "\"");
    if (def && def->slice > 0) {
      drawSliced(*def, l.center, size, l.unit * std::min(std::abs(l.scale.x), std::abs(l.scale.y)),
                 l.rotation, c);
    } else if (def) {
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
    const float t = span != 0 ? std::clamp((s->value - s->minValue) / span, 0.0f, 1.0f) : 0.0f;
    const float trackH = size.y * 0.32f;
    const float left = l.center.x - size.x / 2;
    drawRoundedRect(l.center, {size.x + 4 * l.unit, trackH + 4 * l.unit}, trackH,
                    dimmed({0.851f, 0.659f, 0.306f, 0.45f}, l.dim));
    drawRoundedRect(l.center, {size.x, trackH}, trackH / 2,
                    dimmed({0.039f, 0.027f, 0.098f, 0.9f}, l.dim));
    const float fillW = size.x * t;
    if (fillW >= 1) {
      drawRoundedRect({left + fillW / 2, l.center.y}, {fillW, trackH}, trackH / 2,
                      dimmed({0.851f, 0.659f, 0.306f, 1}, l.dim));
    }
    if (const SpriteDef* knob = internalSprite("ui_knob")) {
      const float d = size.y * 0.9f;
      drawSprite(*knob, {left + fillW, l.center.y}, d / knob->size.x, d / knob->size.y, 0,
                 dimmed({1, 1, 1, 1}, l.dim));
    }
  }
  if (const TextLabel* label = node.get<TextLabel>();
      label && label->enabled && !label->text.empty() && !gathering_) {
    const int pixelSize = std::max(1, snap(label->size * l.unit));
    if (const TextCache::Text* t = text_.get(label->text, pixelSize, label->bold)) {
      const float w = static_cast<float>(t->width) * std::abs(l.scale.x);
      const float h = static_cast<float>(t->height) * std::abs(l.scale.y);
      float left = l.center.x - w / 2;
      if (label->align == TextLabel::AlignLeft) left = l.center.x;
      if (label->align == TextLabel::AlignRight) left = l.center.x - w;
      const bool multiline = label->text.find('\n') != std::string::npos;
      const float top =
          multiline ? l.center.y - h / 2 : l.center.y - t->capCenter * std::abs(l.scale.y);
      applyTint(t->texture, dimmed(label->color, l.dim));
      ++drawCount_;
      if (std::abs(l.scale.x - 1) < 1e-4f && std::abs(l.scale.y - 1) < 1e-4f &&
          std::abs(l.rotation) < 0.01f) {
        const SDL_Rect dst{snap(left), snap(top), t->width, t->height};
        SDL_RenderCopy(target_, t->texture, nullptr, &dst);
      } else {
        const SDL_FRect dst{left, top, w, h};
        const SDL_FPoint pivot{l.center.x - left, l.center.y - top};
        SDL_RenderCopyExF(target_, t->texture, nullptr, &dst, -l.rotation, &pivot, SDL_FLIP_NONE);
      }
    }
  }
}

void SceneRenderer::drawDebug(Game& game, const View& v) {
  auto toScreen = [&](Vec2 w) {
    return SDL_FPoint{(w.x - v.center.x) * v.pixelsPerUnit + static_cast<float>(v.width) / 2,
                      static_cast<float>(v.height) / 2 - (w.y - v.center.y) * v.pixelsPerUnit};
  };
  SDL_SetRenderDrawBlendMode(target_, SDL_BLENDMODE_BLEND);
  std::function<void(GameObject&)> walk = [&](GameObject& o) {
    if (!o.activeSelf()) return;
    const Drawn d = drawn(game, o);
    const Vec2 scale = o.lossyScale();
    for (const auto& c : o.components()) {
      auto* col = dynamic_cast<Collider2D*>(c.get());
      if (!col) continue;
      if (col->isTrigger()) {
        SDL_SetRenderDrawColor(target_, 255, 220, 60, 220);
      } else if (o.get<Rigidbody2D>()) {
        SDL_SetRenderDrawColor(target_, 80, 230, 255, 230);
      } else {
        SDL_SetRenderDrawColor(target_, 90, 255, 120, 220);
      }
      const Vec2 off = rotate({col->offset().x * scale.x, col->offset().y * scale.y}, d.rotation);
      std::vector<SDL_FPoint> pts;
      if (auto* box = dynamic_cast<BoxCollider2D*>(col)) {
        const Vec2 h{box->size().x * scale.x / 2, box->size().y * scale.y / 2};
        const Vec2 corners[5] = {{-h.x, -h.y}, {h.x, -h.y}, {h.x, h.y}, {-h.x, h.y}, {-h.x, -h.y}};
        for (const Vec2& k : corners)
          pts.push_back(toScreen(d.position + off + rotate(k, d.rotation)));
      } else if (auto* circle = dynamic_cast<CircleCollider2D*>(col)) {
        const float r = circle->radius() * std::max(std::abs(scale.x), std::abs(scale.y));
        for (int i = 0; i <= 24; ++i) {
          const float t = static_cast<float>(i) / 24 * 2 * std::numbers::pi_v<float>;
          pts.push_back(toScreen(d.position + off + Vec2{r * std::cos(t), r * std::sin(t)}));
        }
      }
      if (pts.size() > 1) SDL_RenderDrawLinesF(target_, pts.data(), static_cast<int>(pts.size()));
    }
    for (const auto& child : o.children()) walk(*child);
  };
  if (game.mainCamera()) {
    for (const auto& root : game.roots()) walk(*root);
  }
  char lines[4][96];
  std::snprintf(lines[0], sizeof lines[0], "frame %.2f ms (%.0f fps)",
                static_cast<double>(frameMs_),
                frameMs_ > 0 ? 1000.0 / static_cast<double>(frameMs_) : 0.0);
  std::snprintf(lines[1], sizeof lines[1], "physics steps %d", stepsThisFrame_);
  std::snprintf(lines[2], sizeof lines[2], "objects %zu", game.objectCount());
  std::snprintf(lines[3], sizeof lines[3], "drawn %d  textures %zu (%.1f MB)  text %zu", drawCount_,
                sprites_.size(), static_cast<double>(sprites_.textureBytes()) / (1024.0 * 1024.0),
                text_.size());
  const float k = std::max(0.5f, uiScale());
  const int size = std::max(10, snap(22 * k));
  drawRoundedRect({snap(12 * k) + 280 * k, snap(12 * k) + 70 * k}, {560 * k, 140 * k}, 10 * k,
                  {0.03f, 0.02f, 0.08f, 0.7f});
  for (int i = 0; i < 4; ++i) {
    if (const TextCache::Text* t = text_.get(lines[i], size, false)) {
      applyTint(t->texture, {0.9f, 1.0f, 0.85f, 1});
      const SDL_Rect dst{snap(24 * k), snap(20 * k + static_cast<float>(i) * 31 * k), t->width,
                         t->height};
      SDL_RenderCopy(target_, t->texture, nullptr, &dst);
    }
  }
}

}  // namespace ms
