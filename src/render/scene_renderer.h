#pragma once
// SceneRenderer: draws a Game's scene into an SDL_Renderer (a window or a software surface).
// One job a file: the frame (scene_renderer.cpp), the world (world_drawing.cpp), canvases
// (canvas_drawing.cpp), the backdrop (backdrop_drawing.cpp), painting ahead (paint_ahead.cpp),
// the debug overlay (debug_overlay.cpp) and single sprites (sprite_drawing.cpp).
//
// World. The main camera (Game::mainCamera) is orthographic: it shows Camera::height world
// units vertically and as many horizontally as the target's aspect, centred on its object.
// SpriteRenderers draw sorted by sortingOrder, then farther first (larger z is farther), then
// scene order. An object with a Rigidbody2D is drawn between its last two physics states
// (Time::interpolation) and its children move with it; the camera is drawn between its
// positions at the last two physics steps, so a camera that follows a body in a frame tick
// stays in step with the drawn body.
//
// Canvases. A screen-space Canvas is drawn where the engine lays it out for the hit test
// (ScreenUi::layoutCanvas in screen_ui.h), on the target's size: pixels of a 1920x1080
// reference screen scaled by min(w / 1920, h / 1080), from the canvas anchor point. A node is
// the centre of its Image, Button and Slider; a TextLabel's position is its left edge, centre or
// right edge (by align) at the height of the centre of its capitals. Screen-space canvases
// draw over the world by sortingOrder, then scene order; inside a canvas parents draw before
// children, and on one object the Image, then the Slider, then the TextLabel. A world-space canvas
// draws its subtree in world units among the sprites (by its own sortingOrder and z).
//
// Only objects active in the hierarchy draw; a TextLabel or Image with enabled = false does
// not; everything on and under a Button with enabled = false is drawn dimmed, down to an
// enabled Button below it, which starts bright again. Animator
// controllers (sprite_library.h) choose the pose sprite of a SpriteRenderer on the same
// object. ParticleSystems are simulated here, per component, from the scaled game time.
//
// Scene changes fade (scene_fade.h): the last frame of a scene that requested a load is kept
// (drawn even when not drawing, so headless screenshots show the fade too) and drawn over the
// new scene's first quarter second of unscaled time.

#include <SDL2/SDL.h>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/game.h"
#include "render/backdrop_cache.h"
#include "render/drawn_transform.h"
#include "render/particle_simulation.h"
#include "render/pose_tracker.h"
#include "render/scene_fade.h"
#include "render/sprite_cache.h"
#include "render/sprite_library.h"
#include "render/text_cache.h"

namespace ms {

class SceneRenderer : public FrameRenderer {
 public:
  /// Draws into target with sprites from the library (both must outlive this renderer).
  SceneRenderer(SDL_Renderer* target, const SpriteLibrary& sprites);
  ~SceneRenderer() override;
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  /// Opens the fonts (empty paths: found through fontconfig). Returns "" or an error naming
  /// the package fonts-dejavu-core; without fonts, labels are not drawn.
  std::string openFonts(const FontPaths& paths = {});

  /// Advances this frame's particles and poses, then draws the whole frame
  /// (clears the target; the caller presents). With drawing = false it only advances.
  void render(Game& game) override;
  bool drawing = true;
  /// Draws a frame that asks for a scene load even while drawing is false: the last picture
  /// of a scene, as a window shows it, for a screenshot taken once the load has happened.
  bool drawFramesThatLoad = false;
  /// The game frame last drawn (0: none).
  long lastDrawnFrame() const { return lastDrawnFrame_; }
  /// With the software renderer, the settled layers at the back that the camera carries are
  /// drawn once into one texture and reused (backdrop_cache.h); false draws them every frame.
  bool backdrop = true;
  /// Scene changes fade (scene_fade.h): the old scene's last picture over the new scene's
  /// first quarter second; false cuts.
  bool fades = true;
  /// Pixel memory of the picture kept for the fade (0 when not fading).
  std::size_t fadeBytes() const { return fade_.bytes(); }

  /// What the camera shows on the target this frame.
  struct View {
    Vec2 center;
    float pixelsPerUnit = 1;
    int width = 1;
    int height = 1;
  };
  View view(const Game& game) const;
  Vec2 worldToScreen(const Game& game, Vec2 world) const;
  Vec2 screenToWorld(const Game& game, Vec2 pixels) const;
  /// The world position at which an object is drawn this frame (interpolated for bodies).
  Vec2 drawnPosition(const Game& game, const GameObject& object) const;
  /// Canvas pixels per reference pixel on the target: min(w / 1920, h / 1080).
  float uiScale() const;
  /// The target's size in pixels.
  SDL_Point targetSize() const;

  /// The F3 overlay: frame time, physics steps, object count, collider outlines.
  bool debugOverlay = false;

  long textRenderCount() const { return text_.renderCount(); }
  long spriteRasterCount() const { return sprites_.rasterCount(); }
  /// Sprite textures held (tests).
  std::size_t spriteTextureCount() const { return sprites_.size(); }
  /// How many of those were painted ahead, on the first frame of a scene.
  long spritesPaintedAhead() const { return sprites_.paintedAheadCount(); }
  /// Sprites, labels and images drawn by the last render.
  int lastDrawCount() const { return drawCount_; }
  /// World items the last render took from the backdrop.
  std::size_t lastBackdropItems() const { return backdropItems_; }

 private:
  struct WorldItem {
    int order = 0;
    float z = 0;
    int sequence = 0;
    GameObject* object = nullptr;
    Component* component = nullptr;
    const SpriteDef* sprite = nullptr;  // the pose or sprite of a SpriteRenderer
  };
  // The frame (scene_renderer.cpp).
  /// Where an object is drawn this frame: between physics states for bodies and what they
  /// carry, with the camera between its steps for what the camera carries.
  Drawn drawn(const Game& game, const GameObject& o) const;
  /// Whether the object moves with the camera: the camera carries it and no body between.
  bool carriedByCamera(const Game& game, const GameObject& o) const;
  void beginFrame(Game& game);
  void collect(Game& game, GameObject& o, bool insideCanvas);
  const SpriteDef* spriteFor(Game& game, GameObject& o, const SpriteRenderer& sr, float dt);
  const SpriteDef* internalSprite(const char* name) const;
  void warnOnce(Game& game, const std::string& what);

  // The world (world_drawing.cpp).
  void drawWorldItem(Game& game, const WorldItem& item, const View& v);
  void drawSpriteRenderer(Game& game, const WorldItem& item, const View& v);
  void drawParticles(Game& game, ParticleSystem& ps, const View& v);

  // Canvases (canvas_drawing.cpp).
  /// Draws a canvas's subtree.
  void drawCanvas(Game& game, GameObject& canvasObject, const View& v);
  void drawNode(Game& game, GameObject& node, const WidgetLayout& l);

  // The backdrop (backdrop_drawing.cpp).
  /// The leading world items that go into the backdrop (software renderer) this frame.
  std::size_t findBackdropLayers(Game& game, const View& v);
  /// Draws the backdrop in place of the clear and the leading world items it holds (those
  /// findBackdropLayers() found); returns how many it holds (0: none, nothing drawn).
  std::size_t drawBackdrop(Game& game, const View& v, Color clear);

  // Painting ahead (paint_ahead.cpp).
  /// On the first frame of a scene: paints the sprites this frame draws several at a time
  /// (see SpriteCache::paintGathered) before they are drawn.
  void paintAhead(Game& game, const View& v, std::size_t backdropItems, Color clear);

  // The debug overlay (debug_overlay.cpp).
  void drawDebug(Game& game, const View& v);

  // One sprite, panel or box on the target (sprite_drawing.cpp).
  void drawSprite(const SpriteDef& def, Vec2 origin, float sx, float sy, float rotation,
                  Color tint);
  /// Whether a sprite drawn over this box of target pixels (turned about origin) can show.
  bool inView(float left, float top, float w, float h, Vec2 origin, float rotation) const;
  /// Copies a texture in pieces unscaled, its top left corner at `at`.
  void copyPieces(const SpriteTexture& tex, SDL_Point at, Color tint);
  void copyStretchedClipped(const SpriteTexture& tex, const SDL_Rect& dst, int flip);
  void drawSliced(const SpriteDef& def, Vec2 center, Vec2 sizePx, float unitPx, float rotation,
                  Color tint);
  void drawRoundedRect(Vec2 center, Vec2 size, float radius, Color color);

  SDL_Renderer* target_;
  SDL_Point frameSize_{1, 1};  ///< the target's size during render()
  const SpriteLibrary& library_;
  SpriteLibrary internal_;
  SpriteCache sprites_;
  TextCache text_;
  BackdropCache backdrop_;
  std::vector<BackdropCache::Layer> backdropLayers_;
  ParticleSimulation particles_;
  PoseTracker poses_;
  std::set<std::string> warned_;
  std::vector<WorldItem> items_;
  std::vector<GameObject*> screenCanvases_;
  std::vector<GameObject*> animated_;

  // Frame bookkeeping.
  bool gathering_ = false;  ///< walking the frame for paintAhead(): nothing is drawn
  std::optional<std::size_t> paintedAheadFor_;  ///< scenes loaded when the last one ran
  std::string paintedAheadScene_;               ///< the scene it ran for
  SceneFade fade_;
  std::size_t fadedFor_ = 0;  ///< scenes loaded when the last fade started
  long lastFrame_ = -1;
  double lastTime_ = 0;
  float lastInterpolation_ = 0;
  float frameDt_ = 0;
  int stepsThisFrame_ = 0;
  // The camera between physics steps.
  const GameObject* cameraObject_ = nullptr;
  Vec2 cameraPrevious_;
  Vec2 cameraCurrent_;
  // Debug overlay.
  std::uint64_t lastRenderCounter_ = 0;
  float frameMs_ = 0;
  int drawCount_ = 0;
  std::size_t backdropItems_ = 0;
  long lastDrawnFrame_ = 0;
};

}  // namespace ms
