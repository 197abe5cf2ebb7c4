// SceneRenderer: the frame: what the camera shows, the per-frame state (time, camera
// steps, particles, poses), the items to draw, and the order of the drawing jobs.

#include "render/scene_renderer.h"

#include <algorithm>
#include <cmath>

#include "render/draw_helpers.h"

namespace ms {

using namespace draw;

namespace {

constexpr float kTeleport2 = 16.0f;  // squared distance a body cannot cover in one step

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

}  // namespace

SceneRenderer::SceneRenderer(SDL_Renderer* target, const SpriteLibrary& sprites)
    : target_(target),
      library_(sprites),
      sprites_(target, sprites),
      text_(target),
      poses_(sprites) {
  // The built-in sprites go into a library of their own, so they never mix with the names of the
  // one passed in; internalSprite() searches both.
  internal_.loadText(kInternalSprites, "internal sprites");
  internal_.finish();
}

SceneRenderer::~SceneRenderer() = default;

std::string SceneRenderer::openFonts(const FontPaths& paths) {
  return text_.open(paths);
}

SDL_Point SceneRenderer::targetSize() const {
  SDL_Point size{1, 1};
  // Without a target the size stays 1 x 1, so the scales computed from it do not become zero.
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
  v.pixelsPerUnit = static_cast<float>(v.height) / 15;  // without a camera: nothing in the world
  if (cam) {
    // The camera's scale as the engine computes it; its centre where it is drawn this frame.
    v.pixelsPerUnit =
        cameraView(game, {static_cast<float>(v.width), static_cast<float>(v.height)}).pixelsPerUnit;
    // The centre has three sources. A camera on a body is drawn where that body is drawn, the
    // camera remembered by beginFrame() is placed between its last two steps, and a camera not
    // remembered yet is taken where it stands.
    const GameObject* carrier = nullptr;
    if (nearestBody(*cam, &carrier)) {
      v.center = drawnTransform(*cam, game.time().interpolation()).position;
    } else if (cam == cameraObject_) {
      const float a = game.time().interpolation();
      // Steps at x = 10 and 11 with an interpolation of 0.25 put the centre at 10.25.
      v.center = cameraPrevious_ + (cameraCurrent_ - cameraPrevious_) * a;
    } else {
      v.center = {cam->position().x, cam->position().y};
    }
  }
  return v;
}

Vec2 SceneRenderer::worldToScreen(const Game& game, Vec2 world) const {
  const View v = view(game);
  // World y points up and screen y down, hence the swapped sign. In an 800 x 600 view centred on
  // the origin at 40 pixels a unit, world (1, 2) lands on (440, 220).
  return {(world.x - v.center.x) * v.pixelsPerUnit + static_cast<float>(v.width) / 2,
          static_cast<float>(v.height) / 2 - (world.y - v.center.y) * v.pixelsPerUnit};
}

Vec2 SceneRenderer::screenToWorld(const Game& game, Vec2 pixels) const {
  const View v = view(game);
  // The exact inverse of worldToScreen(); the two must change together.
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
    // view() puts the centre at current + (previous - current) * (1 - interpolation). Adding the
    // same offset here keeps a carried object still relative to the view.
    const float back = 1.0f - game.time().interpolation();
    d.position = d.position + (cameraPrevious_ - cameraCurrent_) * back;
  }
  return d;
}

void SceneRenderer::warnOnce(Game& game, const std::string& what) {
  // insert() reports a new entry only the first time, so a message repeated in each frame is
  // logged once.
  if (warned_.insert(what).second) game.log().write("render: " + what);
}

const SpriteDef* SceneRenderer::internalSprite(const char* name) const {
  // A sprite of the same name in the game's library replaces the built-in one.
  if (const SpriteDef* d = library_.find(name)) return d;
  return internal_.find(name);
}

bool SceneRenderer::carriedByCamera(const Game& game, const GameObject& o) const {
  if (!cameraObject_ || cameraObject_ != game.mainCamera()) return false;
  for (const GameObject* a = &o; a; a = a->parent()) {
    // A live body at or below the camera moves the object by its own steps, so the camera's offset
    // must not be added. The test comes before the comparison with the camera, so a body on the
    // camera itself also ends the walk with false.
    if (const Rigidbody2D* rb = a->get<Rigidbody2D>(); rb && rb->body() != kNoBody) return false;
    if (a == cameraObject_) return true;
  }
  return false;
}

// ---------------------------------------------------------------------------------------------
// Per-frame state: time, camera steps, particles, poses.

void SceneRenderer::beginFrame(Game& game) {
  const Time& time = game.time();
  const bool newFrame = time.frame() != lastFrame_;
  frameDt_ = 0;
  stepsThisFrame_ = 0;
  if (newFrame) {
    // A stall counts as at most a quarter of a second, and time running backwards as none. When
    // the same game frame is rendered again frameDt_ stays 0, so particles and poses stand still.
    frameDt_ = static_cast<float>(std::clamp(time.time() - lastTime_, 0.0, 0.25));
    if (lastFrame_ < 0) frameDt_ = time.delta();
    // Physics steps of this frame, from how the accumulator moved.
    const double fixed = Time::kFixedStep;
    // In units of a step: an interpolation of 0.25 before, 1.5 steps of time added and 0.75 left
    // over mean that 1 step ran. Rounding absorbs the floating-point error.
    const double steps = (lastInterpolation_ * fixed + time.delta()) / fixed - time.interpolation();
    stepsThisFrame_ = std::clamp(static_cast<int>(std::lround(steps)), 0, Time::kMaxStepsPerFrame);
    lastFrame_ = time.frame();
    lastTime_ = time.time();
    lastInterpolation_ = time.interpolation();

    const GameObject* cam = game.mainCamera();
    if (cam) {
      const Vec2 now{cam->position().x, cam->position().y};
      const Vec2 moved = now - cameraCurrent_;
      // A different camera, or a jump of more than 8 units (64 squared), is treated as a cut: both
      // positions are set at once, so the view does not sweep across the distance.
      if (cam != cameraObject_ || moved.x * moved.x + moved.y * moved.y > kTeleport2 * 4) {
        cameraObject_ = cam;
        cameraPrevious_ = cameraCurrent_ = now;
      } else if (stepsThisFrame_ > 0) {
        // Assumes the movement was spread evenly over the steps and goes back by one of them: 4
        // units in 2 steps put the previous position 2 units behind.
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

  // The lists hold raw pointers to objects, components and sprites, so they are rebuilt on each
  // call and must not be used after the scene changes.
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
      // The sequence number is the item's place in the walk through the hierarchy and settles ties
      // when items_ is sorted. An object without a sprite adds no item.
      if (def)
        items_.push_back({sr->sortingOrder, z, static_cast<int>(items_.size()), &o, sr, def});
    } else if (auto* ps = dynamic_cast<ParticleSystem*>(comp)) {
      particles_.update(game, *ps, drawnPosition(game, o), frameDt_);
      const SpriteRenderer* own = o.get<SpriteRenderer>();
      // Particles sort with the sprite on the same object, or at order 0 when it has none.
      items_.push_back({own ? own->sortingOrder : 0, z, static_cast<int>(items_.size()), &o, ps});
    } else if (auto* canvas = dynamic_cast<Canvas*>(comp); canvas && !insideCanvas) {
      // Only an outermost canvas gets here. Screen canvases are drawn after the world, the others
      // are sorted among the world items.
      if (canvas->screenSpace) {
        screenCanvases_.push_back(&o);
      } else {
        items_.push_back({canvas->sortingOrder, z, static_cast<int>(items_.size()), &o, canvas});
      }
    }
  }
  // Children of a canvas are still searched for sprites and particles, but canvases below it get
  // no entry of their own.
  const bool inside = insideCanvas || o.get<Canvas>() != nullptr;
  for (const auto& child : o.children()) {
    if (child->activeSelf()) collect(game, *child, inside);
  }
}

const SpriteDef* SceneRenderer::spriteFor(Game& game, GameObject& o, const SpriteRenderer& sr,
                                          float dt) {
  const Animator* anim = o.get<Animator>();
  // The animator's pose wins. An unknown controller, or one with no pose that holds, falls back to
  // the sprite named by the renderer.
  if (anim && !anim->controller.empty()) {
    if (const ControllerDef* ctl = library_.controller(anim->controller); !ctl) {
      warnOnce(game, "unknown animation controller \"" + anim->controller + "\"");
    } else if (const SpriteDef* d = poses_.sprite(game, o, *anim, *ctl, dt)) {
      return d;
    }
  }
  // An empty name means nothing to draw and is not worth a warning.
  if (sr.sprite.name.empty()) return nullptr;
  const SpriteDef* d = library_.find(sr.sprite.name);
  if (!d) warnOnce(game, "unknown sprite \"" + sr.sprite.name + "\"");
  return d;
}

void SceneRenderer::render(Game& game) {
  // Runs before any early return, so camera steps, particles and poses keep up in frames that are
  // not drawn.
  beginFrame(game);
  if (!target_) return;
  const double realTime = game.time().unscaledTime();
  // A changed count means a new scene has been loaded. start() must come before the update()
  // below, which would otherwise release the kept picture.
  if (fades && game.scenesLoaded().size() != fadedFor_) {
    fadedFor_ = game.scenesLoaded().size();
    fade_.start(realTime);  // out of the kept picture of the old scene, when there is one
  }
  fade_.update(realTime);
  // The last frame of a scene is drawn even when not drawing, to be kept for the fade.
  const bool keep = fades && game.sceneLoadRequested();
  if (!drawing && !keep && !(drawFramesThatLoad && game.sceneLoadRequested())) return;
  lastDrawnFrame_ = static_cast<long>(game.time().frame());
  drawCount_ = 0;
  const std::uint64_t now = SDL_GetPerformanceCounter();
  if (lastRenderCounter_ != 0) {
    const float ms = static_cast<float>(static_cast<double>(now - lastRenderCounter_) * 1000.0 /
                                        static_cast<double>(SDL_GetPerformanceFrequency()));
    // A smoothed frame time in which the newest frame weighs a tenth: 10 ms followed by a 20 ms
    // frame reads 11. The first measurement is taken as it is.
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
    // Lower orders are drawn first; within an order the larger z comes first and is covered by the
    // smaller. Without a camera the world items are not drawn, so sorting is skipped.
    std::stable_sort(items_.begin(), items_.end(), [](const WorldItem& a, const WorldItem& b) {
      if (a.order != b.order) return a.order < b.order;
      if (a.z != b.z) return a.z > b.z;
      return a.sequence < b.sequence;
    });
    // Depends on the sort above: `first` splits the sorted list into leading items for the
    // backdrop and the rest, drawn one by one.
    if (sprites_.software() && backdrop) first = findBackdropLayers(game, v);
  }
  std::stable_sort(screenCanvases_.begin(), screenCanvases_.end(),
                   [](GameObject* a, GameObject* b) {
                     // The stable sort keeps canvases of equal order in hierarchy order.
                     return a->get<Canvas>()->sortingOrder < b->get<Canvas>()->sortingOrder;
                   });
  if (game.scenesLoaded().size() != paintedAheadFor_) {
    // Done once per loaded scene, before its first picture is drawn.
    paintedAheadFor_ = game.scenesLoaded().size();
    paintAhead(game, v, first, bg);
  }
  // drawBackdrop() has the last word on the split: if it returns 0, the target is cleared below
  // and all world items are drawn singly.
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
    drawCanvas(game, *canvas, v);
  }
  fade_.draw(target_, realTime);
  // Has to stay after the fade and before the debug overlay: a load during a fade then continues
  // from the mixed picture, and the overlay is not kept in it.
  if (keep) fade_.capture(target_, frameSize_);  // what the target shows, fade and all
  if (debugOverlay) drawDebug(game, v);
  backdrop_.endFrame(game.time().frame());
  sprites_.endFrame();
  text_.endFrame();
}

}  // namespace ms
