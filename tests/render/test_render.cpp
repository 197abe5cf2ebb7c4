// The scene renderer on a software surface: the picture (camera, sprites, order, canvases,
// widgets, text, poses, particles), determinism, the text cache, camera mapping, UI picking
// and slider drags, and smooth drawing of moving bodies.

#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "../engine/engine_fixture.h"
#include "engine/game_host.h"
#include "render/scene_renderer.h"
#include "render/software_frame.h"

namespace ms {
namespace {

constexpr const char* kSprites = R"({"sprites": {
  "red": {"size": [1, 1], "shapes": [{"rect": [0, 0, 1, 1], "color": "#FF0000"}]},
  "blue": {"size": [1, 1], "shapes": [{"rect": [0, 0, 1, 1], "color": "#0000FF"}]},
  "green": {"size": [1, 1], "shapes": [{"rect": [0, 0, 1, 1], "color": "#00FF00"}]},
  "white": {"size": [1, 1], "shapes": [{"rect": [0, 0, 1, 1], "color": "#FFFFFF"}]},
  "halfRed": {"size": [1, 1], "shapes": [{"rect": [-0.25, 0, 0.5, 1], "color": "#FF0000"}]},
  "redBlue": {"size": [1, 1], "shapes": [{"rect": [-0.25, 0, 0.5, 1], "color": "#FF0000"},
                                         {"rect": [0.25, 0, 0.5, 1], "color": "#0000FF"}]},
  "dusk": {"size": [1, 1], "detail": 0.25,
           "shapes": [{"rect": [0, 0, 1, 1], "gradient": ["#FFFFFF", "#000000"]}]},
  "arrow": {"size": [2, 1], "shapes": [{"polygon": [[-1, -0.5], [1, 0], [-1, 0.5]], "color": "#FFFF00"}]}},
  "controllers": {"c": {"poses": [
    {"when": {"grounded": false}, "sprite": "red"},
    {"frames": ["blue", "green"], "fps": 2}]}}})";

struct Rgb {
  int r, g, b;
};
Rgb rgb(std::uint32_t rgba) {
  return {static_cast<int>(rgba >> 24), static_cast<int>((rgba >> 16) & 255),
          static_cast<int>((rgba >> 8) & 255)};
}
::testing::AssertionResult near(Rgb got, Rgb want, int tolerance = 3) {
  if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
      std::abs(got.b - want.b) <= tolerance) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "got (" << got.r << ", " << got.g << ", " << got.b << "), want (" << want.r << ", "
         << want.g << ", " << want.b << ")";
}

class RenderTest : public ::testing::Test {
 protected:
  RenderTest() {
    EXPECT_EQ(lib.loadText(kSprites, "test sprites"), "");
    EXPECT_EQ(lib.finish(), "");
    renderer = std::make_unique<SceneRenderer>(frame.renderer(), lib);
    fontError = renderer->openFonts();
  }

  GameObject* camera(float height = 10,
                     Color background = {16 / 255.0f, 16 / 255.0f, 32 / 255.0f, 1}) {
    GameObject* cam = game.createObject("Main Camera");
    Camera& c = cam->add<Camera>();
    c.height = height;
    c.background = background;
    return cam;
  }
  GameObject* sprite(const char* name, float x, float y, int order = 0, float z = 0) {
    GameObject* o = game.createObject(name);
    o->setLocalPosition({x, y, z});
    SpriteRenderer& s = o->add<SpriteRenderer>();
    s.sprite.name = name;
    s.sortingOrder = order;
    return o;
  }
  GameObject* canvas(int anchor) {
    GameObject* o = game.createObject("Canvas");
    o->add<Canvas>().anchor = anchor;
    return o;
  }
  GameObject* node(GameObject* parent, float x, float y) {
    GameObject* o = game.createObject("node", parent);
    o->setLocalPosition({x, y, 0});
    return o;
  }
  // The target pixel under a world point.
  Rgb worldPixel(float x, float y) {
    const Vec2 p = renderer->worldToScreen(game, {x, y});
    return rgb(frame.pixel(static_cast<int>(p.x), static_cast<int>(p.y)));
  }
  std::vector<std::uint8_t> bytes(const SoftwareFrame& f) const {
    const SDL_Surface* s = f.surface();
    const auto* p = static_cast<const std::uint8_t*>(s->pixels);
    return {p, p + static_cast<std::ptrdiff_t>(s->pitch) * s->h};
  }
  void step(float dt = 1.0f / 60) {
    game.input().beginFrame();
    game.frame(dt);
  }

  Game game{GameConfig{}};
  SpriteLibrary lib;
  SoftwareFrame frame{320, 180};
  std::unique_ptr<SceneRenderer> renderer;
  std::string fontError;
};

TEST_F(RenderTest, ScreenshotOfATinySceneShowsEachPartWhereItBelongs) {
  ASSERT_TRUE(frame.ok()) << frame.error();
  ASSERT_EQ(fontError, "");
  camera();  // 10 units tall on 180 pixels: 18 pixels a unit
  sprite("red", -3, 0);
  // Screen canvas, top-left: an image 240 x 120 reference pixels, centred 100 px in.
  GameObject* hud = canvas(TopLeft);
  Image& img = node(hud, 100, -100)->add<Image>();
  img.color = {0, 1, 0, 1};
  img.size = {240, 120};
  // A disabled button at the top right, drawn dim.
  GameObject* button = node(canvas(TopRight), -100, -100);
  button->add<Button>().enabled = false;
  Image& face = button->add<Image>();
  face.color = {1, 1, 1, 1};
  face.size = {240, 120};
  // A label in the middle of the bottom edge.
  TextLabel& label = node(canvas(Bottom), 0, 200)->add<TextLabel>();
  label.text = "MMMM";
  label.size = 120;
  label.color = {1, 1, 0, 1};
  game.host().setRenderer(renderer.get());
  step();

  const std::string path =
      (std::filesystem::temp_directory_path() / ("ms-shot-" + std::to_string(::getpid()) + ".png"))
          .string();
  ASSERT_TRUE(frame.saveScreenshot(path)) << frame.error();
  SDL_Surface* png = IMG_Load(path.c_str());
  ASSERT_NE(png, nullptr);
  EXPECT_EQ(png->w, 320);
  EXPECT_EQ(png->h, 180);
  // The file holds the frame's pixels, opaque.
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(png, SDL_PIXELFORMAT_ARGB8888, 0);
  ASSERT_NE(argb, nullptr);
  for (const SDL_Point p : {SDL_Point{2, 170}, SDL_Point{106, 90}, SDL_Point{17, 17},
                            SDL_Point{303, 17}, SDL_Point{319, 179}}) {
    std::uint32_t stored = 0;
    std::memcpy(&stored,
                static_cast<const std::uint8_t*>(argb->pixels) + p.y * argb->pitch + p.x * 4, 4);
    EXPECT_EQ(stored, (frame.pixel(p.x, p.y) >> 8) | 0xff000000u) << p.x << "," << p.y;
  }
  SDL_FreeSurface(argb);
  SDL_FreeSurface(png);
  std::filesystem::remove(path);

  EXPECT_TRUE(near(rgb(frame.pixel(2, 170)), {16, 16, 32}));   // background
  EXPECT_TRUE(near(rgb(frame.pixel(106, 90)), {255, 0, 0}));   // the sprite (world -3, 0)
  EXPECT_TRUE(near(rgb(frame.pixel(118, 90)), {16, 16, 32}));  // just right of it
  // Reference pixels scale by 320 / 1920: the image centre is at (16.7, 16.7), 40 x 20 px.
  EXPECT_TRUE(near(rgb(frame.pixel(17, 17)), {0, 255, 0}));
  EXPECT_TRUE(near(rgb(frame.pixel(17, 29)), {16, 16, 32}));
  // The disabled white button: half as bright, three quarters opaque over the background.
  const int dim = static_cast<int>(std::lround(0.75 * 127.5 + 0.25 * 16));
  EXPECT_TRUE(near(rgb(frame.pixel(303, 17)),
                   {dim, dim, static_cast<int>(std::lround(0.75 * 127.5 + 0.25 * 32))}, 4));
  // Yellow text around (160, 180 - 200 / 6).
  int yellow = 0;
  for (int y = 130; y < 165; ++y) {
    for (int x = 120; x < 200; ++x) {
      const Rgb p = rgb(frame.pixel(x, y));
      if (p.r > 200 && p.g > 200 && p.b < 80) ++yellow;
    }
  }
  EXPECT_GT(yellow, 100);
}

TEST_F(RenderTest, TwoRendersOfOneStateAreByteIdentical) {
  camera();
  sprite("arrow", 1.3f, 0.7f)->setLocalRotation(33);
  sprite("red", -2.2f, -1.1f)->setLocalScale({1.7f, 0.6f, 1});
  GameObject* ps = sprite("white", 3, -2);
  ParticleSystem& p = ps->add<ParticleSystem>();
  p.burst = 30;
  p.rate = 40;
  TextLabel& label = node(canvas(Center), 0, 0)->add<TextLabel>();
  label.text = "Mainspring 1240";
  label.size = 60;
  game.host().setRenderer(renderer.get());
  for (int i = 0; i < 5; ++i) step();
  const auto first = bytes(frame);
  renderer->render(game);  // the same frame again: nothing advances
  EXPECT_EQ(bytes(frame), first);

  // A second renderer on a second surface draws the very same picture.
  SoftwareFrame other(320, 180);
  SceneRenderer again(other.renderer(), lib);
  ASSERT_EQ(again.openFonts(), "");
  again.render(game);
  // Its particles start from this frame, so compare without them.
  ps->setActive(false);
  renderer->render(game);
  again.render(game);
  EXPECT_EQ(bytes(other), bytes(frame));
}

// The first frame paints its sprites ahead, several at a time, and looks exactly as when each
// sprite is painted as it is first drawn; later frames paint nothing already made.
TEST_F(RenderTest, TheFirstFramePaintsItsSpritesAheadAndLooksAsPaintedOneByOne) {
  GameObject* cam = camera();
  GameObject* sky = game.createObject("Sky", cam);  // a layer of the backdrop
  sky->add<SpriteRenderer>().sprite.name = "dusk";
  sky->get<SpriteRenderer>()->fitView = true;
  sky->get<SpriteRenderer>()->sortingOrder = -10;
  sprite("red", -3, 0);
  sprite("arrow", 1.3f, 0.7f)->setLocalRotation(33);
  GameObject* strip = sprite("halfRed", -1, 2);
  strip->get<SpriteRenderer>()->size = {3, 1};
  strip->get<SpriteRenderer>()->tiled = true;
  sprite("redBlue", 3, -2)->get<SpriteRenderer>()->flipX = true;
  Image& img = node(canvas(TopLeft), 100, -100)->add<Image>();
  img.sprite.name = "green";
  img.size = {240, 120};
  game.host().setRenderer(renderer.get());
  step();
  const long painted = renderer->spriteRasterCount();
  EXPECT_EQ(painted, 6);  // one texture a sprite: the tiles share theirs
  EXPECT_EQ(renderer->spritesPaintedAhead(), painted);
  step();
  EXPECT_EQ(renderer->spriteRasterCount(), painted);

  // A renderer whose first frame showed nothing paints each sprite when it first draws it.
  SoftwareFrame other(320, 180);
  SceneRenderer oneByOne(other.renderer(), lib);
  ASSERT_EQ(oneByOne.openFonts(), "");
  std::vector<GameObject*> shown{sky};
  for (const auto& root : game.roots()) {
    if (root.get() != cam) shown.push_back(root.get());
  }
  for (GameObject* o : shown) o->setActive(false);
  oneByOne.render(game);
  for (GameObject* o : shown) o->setActive(true);
  oneByOne.render(game);
  EXPECT_EQ(oneByOne.spritesPaintedAhead(), 0);
  EXPECT_EQ(oneByOne.spriteRasterCount(), painted);
  renderer->render(game);
  EXPECT_EQ(bytes(other), bytes(frame));
}

// A new scene's first frame lets go of the old scene's textures before it paints its own; a
// restart of the same scene keeps them all (its sprites further on included).
TEST_F(RenderTest, ANewSceneDropsTheOldScenesTexturesAndARestartKeepsThem) {
  test::ScenesDir dir;
  auto scene = [](std::initializer_list<const char*> sprites) {
    std::string objects = R"({"name": "Main Camera", "components": [{"type": "Camera"}]})";
    float x = -2;
    for (const char* name : sprites) {
      objects += R"(, {"name": ")" + std::string(name) + R"(", "position": [)" + std::to_string(x) +
                 R"(, 0], "components": [{"type": "SpriteRenderer",
                 "sprite": ")" +
                 name + R"("}]})";
      x += 2;
    }
    return R"({"objects": [)" + objects + "]}";
  };
  dir.write("list.json", R"({"scenes": ["A", "B"]})");
  dir.write("sprites/test.json", kSprites);
  dir.write("A.json", scene({"red", "blue"}));
  dir.write("B.json", scene({"red", "green"}));
  Game scenes(test::configFor(dir));
  ASSERT_EQ(scenes.host().loadProject(), "");
  scenes.host().setRenderer(renderer.get());
  auto frameOf = [&](const char* name) {
    ASSERT_EQ(scenes.loadSceneNow(name), "");
    scenes.input().beginFrame();
    scenes.frame(1.0f / 60);
  };
  frameOf("A");
  EXPECT_EQ(renderer->spriteTextureCount(), 2u);
  frameOf("B");
  EXPECT_EQ(renderer->spriteTextureCount(), 2u) << "blue went, green came, red stayed";
  EXPECT_EQ(renderer->spriteRasterCount(), 3) << "red was not painted again";
  // B again, with its green sprite out of view at its first frame: nothing goes.
  scenes.find("green")->setActive(false);
  frameOf("B");
  EXPECT_EQ(renderer->spriteTextureCount(), 2u);
  EXPECT_EQ(renderer->spriteRasterCount(), 3);
  scenes.host().setRenderer(nullptr);
}

TEST_F(RenderTest, AnUnchangedLabelIsRenderedOnce) {
  camera();
  TextLabel& label = node(canvas(Center), 0, 0)->add<TextLabel>();
  label.text = "0:42";
  game.host().setRenderer(renderer.get());
  for (int i = 0; i < 10; ++i) step();
  EXPECT_EQ(renderer->textRenderCount(), 1);
  label.color = {1, 0, 0, 0.5f};  // colour and alpha are modulation, not new text
  step();
  EXPECT_EQ(renderer->textRenderCount(), 1);
  label.text = "0:41";
  step();
  step();
  EXPECT_EQ(renderer->textRenderCount(), 2);
  label.text = "0:42";  // still cached
  step();
  EXPECT_EQ(renderer->textRenderCount(), 2);
}

TEST_F(RenderTest, MissingFontsNameTheFileAndThePackage) {
  const std::string error =
      renderer->openFonts({"/no/such/DejaVuSans.ttf", "/no/such/DejaVuSans-Bold.ttf"});
  EXPECT_NE(error.find("/no/such/DejaVuSans.ttf"), std::string::npos) << error;
  EXPECT_NE(error.find("fonts-dejavu-core"), std::string::npos) << error;
}

TEST_F(RenderTest, WorldAndScreenRoundTripAtEveryAspect) {
  GameObject* cam = camera(15);
  cam->setLocalPosition({4, -2, -10});
  struct Case {
    int w, h;
  };
  for (const Case c : {Case{320, 180}, Case{180, 320}, Case{1280, 720}, Case{100, 100}}) {
    SoftwareFrame f(c.w, c.h);
    SceneRenderer r(f.renderer(), lib);
    const float ppu = static_cast<float>(c.h) / 15;
    const Vec2 centre = r.worldToScreen(game, {4, -2});
    EXPECT_NEAR(centre.x, c.w / 2.0f, 1e-3f);
    EXPECT_NEAR(centre.y, c.h / 2.0f, 1e-3f);
    // One unit right and up: ppu pixels right and up (screen y grows downwards).
    const Vec2 p = r.worldToScreen(game, {5, -1});
    EXPECT_NEAR(p.x - centre.x, ppu, 1e-3f);
    EXPECT_NEAR(p.y - centre.y, -ppu, 1e-3f);
    // The view is 15 units tall and as wide as the aspect says.
    const Vec2 topLeft = r.screenToWorld(game, {0, 0});
    EXPECT_NEAR(topLeft.y, -2 + 7.5f, 1e-3f);
    EXPECT_NEAR(topLeft.x, 4 - 7.5f * c.w / c.h, 1e-3f);
    for (const Vec2 w : {Vec2{0, 0}, Vec2{-7.25f, 3.5f}, Vec2{12, -9}}) {
      const Vec2 back = r.screenToWorld(game, r.worldToScreen(game, w));
      EXPECT_NEAR(back.x, w.x, 1e-3f);
      EXPECT_NEAR(back.y, w.y, 1e-3f);
    }
  }
}

TEST_F(RenderTest, SortingOrderThenNearerZOnTop) {
  camera();
  sprite("red", 0, 0, 0);
  sprite("blue", 0, 0, 1);
  sprite("green", 0, 0, 0, -1);  // nearer than red but below blue's sorting order
  sprite("red", 3, 0, 2, 0);
  sprite("green", 3, 0, 2, -1);  // same order: the nearer one wins
  sprite("blue", 3, 0, 2, 1);
  renderer->render(game);
  EXPECT_TRUE(near(worldPixel(0, 0), {0, 0, 255}));
  EXPECT_TRUE(near(worldPixel(3, 0), {0, 255, 0}));
}

TEST_F(RenderTest, SizedTiledFlippedAndTintedSprites) {
  camera();
  GameObject* strip = sprite("halfRed", -1, 2);
  strip->get<SpriteRenderer>()->size = {3, 1};
  strip->get<SpriteRenderer>()->tiled = true;
  GameObject* wide = sprite("blue", 0, -2);
  wide->get<SpriteRenderer>()->size = {4, 1};
  GameObject* flipped = sprite("halfRed", 4, 0);
  flipped->get<SpriteRenderer>()->flipX = true;
  GameObject* tinted = sprite("white", -4, 0);
  tinted->get<SpriteRenderer>()->color = {1, 0.5f, 0, 1};
  renderer->render(game);
  // Three tiles from x = -2.5: red left halves at -2.25, -1.25, -0.25.
  for (float x : {-2.25f, -1.25f, -0.25f}) EXPECT_TRUE(near(worldPixel(x, 2), {255, 0, 0})) << x;
  for (float x : {-1.75f, -0.75f, 0.25f}) EXPECT_TRUE(near(worldPixel(x, 2), {16, 16, 32})) << x;
  EXPECT_TRUE(near(worldPixel(-1.8f, -2), {0, 0, 255}));  // stretched to 4 units
  EXPECT_TRUE(near(worldPixel(1.8f, -2), {0, 0, 255}));
  EXPECT_TRUE(near(worldPixel(4.25f, 0), {255, 0, 0}));  // mirrored: the right half
  EXPECT_TRUE(near(worldPixel(3.75f, 0), {16, 16, 32}));
  EXPECT_TRUE(near(worldPixel(-4, 0), {255, 128, 0}, 2));
}

TEST_F(RenderTest, LayersFarWiderThanTheViewKeepTheirPlace) {
  // Drawn 400 units (7200 px) wide, the texture is stretched (a texel is 0.39 u); only the part
  // in view is copied and it must still land where the whole would: red left of x = 1, blue
  // right of it.
  struct Case {
    bool flipX;
    Rgb left, right;
  };
  const Case cases[] = {{false, {255, 0, 0}, {0, 0, 255}}, {true, {0, 0, 255}, {255, 0, 0}}};
  for (const Case& c : cases) {
    Game g{GameConfig{}};
    GameObject* cam = g.createObject("Main Camera");
    cam->add<Camera>().height = 10;
    GameObject* o = g.createObject("redBlue");
    o->setLocalPosition({1, 0, 0});
    SpriteRenderer& sr = o->add<SpriteRenderer>();
    sr.sprite.name = "redBlue";
    sr.size = {400, 4};
    sr.flipX = c.flipX;
    renderer->render(g);
    auto px = [&](float x) {
      const Vec2 p = renderer->worldToScreen(g, {x, 0});
      return rgb(frame.pixel(static_cast<int>(p.x), static_cast<int>(p.y)));
    };
    for (float x : {-8.8f, -2.0f, 0.3f}) EXPECT_TRUE(near(px(x), c.left)) << c.flipX << " " << x;
    for (float x : {1.7f, 4.0f, 8.8f}) EXPECT_TRUE(near(px(x), c.right)) << c.flipX << " " << x;
  }
}

TEST_F(RenderTest, FitViewLayersCoverTheViewAtEveryAspectAndShadeSmoothly) {
  // A coarse (detail 0.25) white-to-black sky fitted to views of three shapes: it reaches
  // every corner, runs top to bottom, and steps no more than a few levels a row.
  const SDL_Point sizes[] = {{320, 180}, {400, 100}, {180, 320}};
  for (const SDL_Point size : sizes) {
    SoftwareFrame f(size.x, size.y);
    SceneRenderer r(f.renderer(), lib);
    Game g{GameConfig{}};
    GameObject* cam = g.createObject("Main Camera");
    cam->add<Camera>().height = 10;
    GameObject* sky = g.createObject("Sky", cam);
    SpriteRenderer& sr = sky->add<SpriteRenderer>();
    sr.sprite.name = "dusk";
    sr.size = {1, 1};  // ignored
    sr.fitView = true;
    r.render(g);
    const int w = size.x - 1;
    const int h = size.y - 1;
    EXPECT_GT(rgb(f.pixel(0, 0)).r, 240) << size.x;
    EXPECT_GT(rgb(f.pixel(w, 0)).r, 240) << size.x;
    EXPECT_LT(rgb(f.pixel(0, h)).r, 15) << size.x;
    EXPECT_LT(rgb(f.pixel(w, h)).r, 15) << size.x;
    int worstStep = 0;
    for (int y = 1; y <= h; ++y) {
      worstStep =
          std::max(worstStep, std::abs(rgb(f.pixel(w / 2, y)).r - rgb(f.pixel(w / 2, y - 1)).r));
    }
    EXPECT_LE(worstStep, 6) << size.x << "x" << size.y;
  }
}

TEST_F(RenderTest, CanvasChildrenScaleWithTheScreenFromTheirAnchor) {
  // 960 x 540 is half the reference screen.
  SoftwareFrame half(960, 540);
  SceneRenderer r(half.renderer(), lib);
  camera();
  struct Case {
    int anchor;
    Vec2 offset;
    Vec2 expectedCentre;
  };
  const Case cases[] = {{TopLeft, {200, -100}, {100, 50}},
                        {Center, {0, 0}, {480, 270}},
                        {BottomRight, {-200, 100}, {860, 490}},
                        {Top, {-300, -60}, {330, 30}}};
  for (const Case& c : cases) {
    GameObject* cv = canvas(c.anchor);
    Image& img = node(cv, c.offset.x, c.offset.y)->add<Image>();
    img.size = {40, 40};
    img.color = {1, 0, 0, 1};
    r.render(game);
    EXPECT_TRUE(near(
        rgb(half.pixel(static_cast<int>(c.expectedCentre.x), static_cast<int>(c.expectedCentre.y))),
        {255, 0, 0}))
        << "anchor " << c.anchor;
    EXPECT_TRUE(near(rgb(half.pixel(static_cast<int>(c.expectedCentre.x) + 12,
                                    static_cast<int>(c.expectedCentre.y))),
                     {16, 16, 32}))
        << "anchor " << c.anchor << ": 40 reference pixels are 20 here";
    game.destroy(cv);
    step();
  }
}

// The engine's hit test (screen_ui.h) lays widgets out where this renderer draws them: the
// pixels below are the renderer's own, turned into world positions by its camera.
TEST_F(RenderTest, PickerFindsTheTopmostLiveWidgetWhereItIsDrawn) {
  camera();
  game.screenUi().screenSize = {320, 180};  // the renderer's target
  GameObject* cv = canvas(Center);
  GameObject* below = node(cv, 0, 0);
  below->add<Button>().size = {400, 200};
  GameObject* above = node(cv, 100, 0);  // drawn later, so on top where they overlap
  above->add<Button>().size = {400, 200};
  GameObject* off = node(cv, -600, 0);
  off->add<Button>().enabled = false;
  GameObject* slider = node(cv, 0, -400);
  slider->add<Slider>();
  auto pickAt = [&](float refX, float refY) {
    // Reference pixels from the centre to screen pixels (320 / 1920), then to the world.
    const Vec2 px{160 + refX / 6, 90 - refY / 6};
    return game.screenUi().pick(game, renderer->screenToWorld(game, px));
  };
  EXPECT_EQ(pickAt(-150, 0), below);
  EXPECT_EQ(pickAt(50, 0), above);
  EXPECT_EQ(pickAt(-600, 0), nullptr);  // disabled
  EXPECT_EQ(pickAt(250, -400), slider);
  EXPECT_EQ(pickAt(0, 400), nullptr);
  above->setActive(false);
  EXPECT_EQ(pickAt(50, 0), below);
}

TEST_F(RenderTest, DraggingASliderMovesItsValueWithinItsRange) {
  camera();
  game.screenUi().screenSize = {320, 180};
  GameObject* s = node(canvas(Center), 0, 0);
  Slider& slider = s->add<Slider>();
  slider.minValue = 2;
  slider.maxValue = 4;
  slider.size = {600, 60};  // 100 x 10 screen pixels
  game.host().setRenderer(renderer.get());
  auto pointer = [&](float px) {
    game.input().setPointer(renderer->screenToWorld(game, {px, 90}));
  };
  pointer(160 + 25);  // three quarters along
  game.input().beginFrame();
  game.input().keyDown(Key::Mouse0);
  game.frame(1.0f / 60);
  EXPECT_NEAR(slider.value, 3.5f, 0.02f);
  pointer(500);  // dragged beyond the end: clamped
  step();
  EXPECT_NEAR(slider.value, 4.0f, 1e-4f);
  game.input().keyUp(Key::Mouse0);
  pointer(110);  // released: moving no longer drags
  step();
  step();
  EXPECT_NEAR(slider.value, 4.0f, 1e-4f);
}

TEST_F(RenderTest, AnimatorControllerPicksThePose) {
  camera();
  GameObject* o = sprite("white", 0, 0);
  Animator& anim = o->add<Animator>();
  anim.controller = "c";
  game.host().setRenderer(renderer.get());
  anim.setBool("grounded", false);
  step(0.25f);
  EXPECT_TRUE(near(worldPixel(0, 0), {255, 0, 0}));
  anim.setBool("grounded", true);
  step(0.25f);  // the cycle starts on its first frame
  EXPECT_TRUE(near(worldPixel(0, 0), {0, 0, 255}));
  step(0.25f);
  EXPECT_TRUE(near(worldPixel(0, 0), {0, 0, 255}));
  step(0.25f);  // half a second at 2 frames a second: the second frame
  EXPECT_TRUE(near(worldPixel(0, 0), {0, 255, 0}));
  anim.controller = "missing";  // unknown: the sprite's own, and one log line
  step();
  step();
  EXPECT_TRUE(near(worldPixel(0, 0), {255, 255, 255}));
  EXPECT_EQ(
      std::count_if(game.log().lines().begin(), game.log().lines().end(),
                    [](const std::string& l) { return l.find("missing") != std::string::npos; }),
      1);
}

TEST_F(RenderTest, ParticleBurstDrawsAroundTheEmitter) {
  camera();
  GameObject* o = game.createObject("emitter");
  o->setLocalPosition({2, 1, 0});
  ParticleSystem& ps = o->add<ParticleSystem>();
  ps.burst = 12;
  ps.rate = 0;
  ps.speed = 0;
  ps.lifetime = 5;
  ps.size = 0.6f;
  ps.startColor = {1, 0, 0, 1};
  game.host().setRenderer(renderer.get());
  step();
  const Rgb centre = worldPixel(2, 1);
  EXPECT_GT(centre.r, 200);
  EXPECT_LT(centre.g, 40);
  EXPECT_TRUE(near(worldPixel(-2, -2), {16, 16, 32}));
}

TEST_F(RenderTest, DebugOverlayOutlinesColliders) {
  camera();
  GameObject* o = game.createObject("box");
  o->add<BoxCollider2D>();  // 1 x 1 at the origin: edges at x = +-0.5 (+-9 px)
  renderer->debugOverlay = true;
  renderer->render(game);
  const Rgb edge = rgb(frame.pixel(160 + 9, 90));
  const Rgb inside = rgb(frame.pixel(160, 90));
  EXPECT_GT(edge.g, 150);
  EXPECT_TRUE(near(inside, {16, 16, 32}));
}

// Keeps the camera 4 units ahead of a target's physics position, in its frame tick.
class Follow : public Behaviour {
 public:
  void describe(Fields& f) override { f("target", target); }
  void onFrame() override {
    if (target) object().setLocalPosition({target->position().x + 4, 0, -10});
  }
  ObjectRef target;
};

// A body moving at constant speed, seen at a frame time: the drawn screen x of each frame.
std::vector<float> screenTrack(float dt, bool cameraFollows) {
  Game game{GameConfig{}};
  game.registry().add<Follow>("Follow");
  SpriteLibrary lib;
  SoftwareFrame frame(320, 180);
  SceneRenderer renderer(frame.renderer(), lib);
  renderer.drawing = false;
  GameObject* cam = game.createObject("Main Camera");
  cam->add<Camera>();
  GameObject* runner = game.createObject("runner");
  Rigidbody2D& rb = runner->add<Rigidbody2D>();
  runner->add<BoxCollider2D>();
  rb.setGravityScale(0);
  if (cameraFollows) cam->add<Follow>().target = runner;
  game.host().setRenderer(&renderer);
  std::vector<float> xs;
  for (int i = 0; i < 240; ++i) {
    rb.setVelocity({9, 0});
    game.input().beginFrame();
    game.frame(dt);
    xs.push_back(renderer.worldToScreen(game, renderer.drawnPosition(game, *runner)).x);
  }
  return xs;
}

float spread(const std::vector<float>& xs) {
  float lo = 1e9f, hi = -1e9f;
  for (std::size_t i = 20; i + 1 < xs.size(); ++i) {
    const float d = xs[i + 1] - xs[i];
    lo = std::min(lo, d);
    hi = std::max(hi, d);
  }
  return hi - lo;
}

TEST(Smoothness, MovingBodyStepsEvenlyOnScreenAt60And120Hz) {
  for (float dt : {1.0f / 60, 1.0f / 120}) {
    EXPECT_LT(spread(screenTrack(dt, false)), 0.01f) << "fixed camera, dt " << dt;
    EXPECT_LT(spread(screenTrack(dt, true)), 0.01f) << "following camera, dt " << dt;
  }
}

TEST(Smoothness, LayersTheCameraCarriesCoverTheViewBetweenItsSteps) {
  // The camera eases after a runner in its frame tick and is drawn between its physics steps;
  // a sky fitted to the view and carried by the camera must move with it, or the view's
  // edge shows the clear colour in frames drawn between two steps.
  for (float dt : {1.0f / 60, 1.0f / 90, 1.0f / 144}) {
    Game game{GameConfig{}};
    game.registry().add<Follow>("Follow");
    SpriteLibrary lib;
    ASSERT_EQ(lib.loadText(kSprites, "test sprites"), "");
    ASSERT_EQ(lib.finish(), "");
    SoftwareFrame frame(320, 180);
    SceneRenderer renderer(frame.renderer(), lib);
    GameObject* cam = game.createObject("Main Camera");
    cam->add<Camera>().background = {0, 0, 0, 1};
    GameObject* sky = game.createObject("Sky", cam);
    SpriteRenderer& sr = sky->add<SpriteRenderer>();
    sr.sprite.name = "white";
    sr.fitView = true;
    GameObject* runner = game.createObject("runner");
    Rigidbody2D& rb = runner->add<Rigidbody2D>();
    runner->add<BoxCollider2D>();
    rb.setGravityScale(0);
    cam->add<Follow>().target = runner;
    game.host().setRenderer(&renderer);
    int darkFrames = 0;
    for (int i = 0; i < 90; ++i) {
      rb.setVelocity({30, 0});
      game.input().beginFrame();
      game.frame(dt);
      bool dark = false;
      for (int x : {0, 1, 2, 317, 318, 319}) {
        for (int y : {0, 90, 179}) dark |= rgb(frame.pixel(x, y)).r < 250;
      }
      darkFrames += dark ? 1 : 0;
    }
    EXPECT_EQ(darkFrames, 0) << "dt " << dt;
  }
}

}  // namespace
}  // namespace ms
