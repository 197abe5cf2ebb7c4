// Software rendering cost of one 1280x720 frame: a few hundred sprites and twenty labels
// through the scene renderer, next to bare SDL2 copies of the same textures (the ratio is the
// engine's own overhead); a full level-like frame with its screen-wide layers; and how evenly
// a body moving at constant speed steps across the screen at 60 and 120 frames a second.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/game_host.h"
#include "render/scene_renderer.h"
#include "render/software_frame.h"

namespace ms {
namespace {

// Builds throwaway scenes inside a Game and times how long software rendering takes to draw them.
// The sprite scene is measured twice, through SceneRenderer and as precomputed SDL copies, and
// each benchmark leaves its mean in a global that main divides once all benchmarks have run. The
// level scene is timed the same way but stands alone. The smoothness benchmark reads positions
// back instead of pixels or times. The drawing benchmarks keep their own clock total around the
// frame itself, so scene building and the first cache fill stay out of their counters.
constexpr int kWidth = 1280;
constexpr int kHeight = 720;

// Loaded on the first call and shared by every benchmark after that. The object is never deleted,
// so no destructor runs for it at exit. A load error is printed to stderr and the run carries on.
const SpriteLibrary& library() {
  static SpriteLibrary* lib = [] {
    auto* l = new SpriteLibrary();
    const std::string error = l->loadDirectory(MS_SOURCE_DIR "/scenes/sprites");
    if (!error.empty()) std::fprintf(stderr, "%s\n", error.c_str());
    return l;
  }();
  return *lib;
}

/// The benchmark scene: a camera, 300 sprites (track tiles, keys, gems, hazards), and twenty
/// labels on a screen-space canvas.
void buildSprites(Game& game) {
  GameObject* cam = game.createObject("Main Camera");
  cam->add<Camera>().height = 15;
  // BM_BareSdlFrame repeats this camera by hand, with 15 as the view height and +2 for the y of
  // -2, so a change here must be made there too.
  cam->setLocalPosition({0, -2, -10});
  auto sprite = [&](const char* name, float x, float y, int order) {
    GameObject* o = game.createObject(name);
    o->setLocalPosition({x, y, 0});
    SpriteRenderer& s = o->add<SpriteRenderer>();
    s.sprite.name = name;
    s.sortingOrder = order;
  };
  int count = 0;
  // A row holds 27 tiles, so the cap of 240 is reached 24 tiles into the ninth row (8 * 27 = 216).
  // With 40 keys, 10 gems and 10 spikes that makes 300 sprites.
  for (int row = 0; row < 9 && count < 240; ++row) {
    for (int col = -13; col < 14 && count < 240; ++col, ++count) {
      const char* name = row == 0 ? "tile_top" : row < 3 ? "tile_body" : "tile_body_deep";
      sprite(name, static_cast<float>(col) + 0.5f, -1.0f - static_cast<float>(row), 1);
    }
  }
  for (int i = 0; i < 40; ++i) sprite("key", -12.0f + 0.6f * i, 2.0f + 0.3f * (i % 3), 5);
  for (int i = 0; i < 10; ++i) {
    const std::string gem = "element_" + std::to_string(1 + i % 5);
    GameObject* o = game.createObject(gem);
    o->setLocalPosition({-10.0f + 2.2f * i, 3.5f, 0});
    o->add<SpriteRenderer>().sprite.name = gem;
  }
  for (int i = 0; i < 10; ++i) sprite("spikes", -6.5f + i, -0.125f, 2);
  GameObject* hud = game.createObject("HUD");
  hud->add<Canvas>().anchor = TopLeft;
  for (int i = 0; i < 20; ++i) {
    GameObject* o = game.createObject("label", hud);
    // Ten labels to a row in two rows; negative y goes down from the top left anchor. Label 13
    // sits at (370, -120).
    o->setLocalPosition({100.0f + 90.0f * (i % 10), -60.0f - 60.0f * (i / 10), 0});
    TextLabel& t = o->add<TextLabel>();
    t.text = std::to_string(1000 + 37 * i);
    t.size = 40;
  }
}

/// A frame like the first level's: sky, glow, stars, turning gears, mist, track, hazards,
/// keys, the runner, the vignette and the head-up display.
void buildLevel(Game& game) {
  GameObject* cam = game.createObject("Main Camera");
  cam->add<Camera>().height = 15;
  cam->setLocalPosition({0, -2, -10});
  auto sprite = [&](const char* name, float x, float y, int order, float scale = 1,
                    float rotation = 0, Vec2 size = {}) {
    GameObject* o = game.createObject(name);
    o->setLocalPosition({x, y, 0});
    o->setLocalScale({scale, scale, 1});
    o->setLocalRotation(rotation);
    SpriteRenderer& s = o->add<SpriteRenderer>();
    s.sprite.name = name;
    s.sortingOrder = order;
    s.size = size;
  };
  // The view is 15 units high and 15 * 1280 / 720 = 26.67 wide, so a layer of 27 by 15.2 centred
  // on the camera covers it with a small margin.
  sprite("sky", 0, -2, -100, 1, 0, {27, 15.2f});
  sprite("sun_glow", 2, -9, -99, 1, 0, {30, 10});
  sprite("stars", 0, 0, -98, 1, 0, {27, 11});
  sprite("gear_far", -10, -5.5f, -90, 5.5f, 10);
  sprite("gear_far", -1, 1.5f, -90, 4.2f, -5);
  sprite("gear_far", 11, -4, -90, 6.5f, 3);
  sprite("gear_near", -5, -1.5f, -80, 3, 12);
  sprite("gear_near", 3.5f, -1, -80, 2.6f, -8);
  sprite("gear_near", 12, -6.5f, -80, 3.6f, 4);
  sprite("mist", 0, -6.5f, -70, 1, 0, {27, 5});
  for (int i = -14; i <= 14; ++i) {
    sprite("floor_tile", static_cast<float>(i) + 0.5f, -9, 0);
    sprite("tile_ceiling", static_cast<float>(i) + 0.5f, 5, 0);
  }
  // A ledge of 8 columns and 3 rows at the left, with tile centres from x -12.9 to -5.9; only the
  // top row uses the surface tile.
  for (int i = 0; i < 8; ++i) {
    for (int r = 0; r < 3; ++r) {
      sprite(r == 0 ? "tile_top" : "tile_body", -13.4f + static_cast<float>(i) + 0.5f,
             -6.0f - static_cast<float>(r), 2);
    }
  }
  for (int i = 0; i < 5; ++i) sprite("spikes", -4.8f + static_cast<float>(i), -8.125f, 1);
  sprite("saw", 7, -5, 3, 1, 15);
  sprite("turret", 4.5f, -4.1f, 3);
  for (int i = 0; i < 6; ++i) sprite("key", -3.5f + 0.8f * static_cast<float>(i), -1.2f, 5);
  sprite("timen_jump", -4.5f, -2.2f, 10);
  sprite("vignette", 0, -2, 50, 1, 0, {27, 15.2f});
  GameObject* hud = game.createObject("HUD");
  hud->add<Canvas>().anchor = Top;
  GameObject* panel = game.createObject("panel", hud);
  panel->setLocalPosition({0, -80, 0});
  Image& img = panel->add<Image>();
  img.sprite.name = "hud_panel";
  img.size = {280, 120};
  GameObject* timer = game.createObject("timer", hud);
  timer->setLocalPosition({0, -80, 0});
  timer->add<TextLabel>().text = "0:42";
}

double millisecondsOf(const std::chrono::steady_clock::duration& d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// Mean frame times handed to main. The library may call a benchmark several times while it settles
// on an iteration count, and the last call's value stays. Zero means the benchmark did not run.
double gRenderMs = 0;
double gBareMs = 0;

void BM_RenderFrame(benchmark::State& state) {
  Game game{GameConfig{}};
  buildSprites(game);
  SoftwareFrame frame(kWidth, kHeight);
  SceneRenderer renderer(frame.renderer(), library());
  renderer.openFonts();
  renderer.render(game);  // rasterise and cache once
  double total = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    renderer.render(game);
    SDL_RenderFlush(frame.renderer());  // the frame is really drawn, even if SDL batches
    total += millisecondsOf(std::chrono::steady_clock::now() - t0);
  }
  gRenderMs = total / static_cast<double>(state.iterations());
  state.counters["render_frame_ms"] = gRenderMs;
  state.counters["drawn"] = renderer.lastDrawCount();
}
BENCHMARK(BM_RenderFrame)->Unit(benchmark::kMillisecond);

void BM_BareSdlFrame(benchmark::State& state) {
  // The same textures at the same places, copied with no scene walk, sorting or layout.
  Game game{GameConfig{}};
  buildSprites(game);
  SoftwareFrame frame(kWidth, kHeight);
  SDL_Renderer* r = frame.renderer();
  SpriteCache cache(r, library());
  TextCache text(r);
  text.open();
  // Everything a copy needs is worked out before the timed loop, so lookups and coordinate maths
  // cost the baseline nothing. The texture pointers come from the two caches above, which live
  // until the function ends.
  struct Copy {
    SDL_Texture* texture;
    SDL_Rect dst;
  };
  std::vector<Copy> copies;
  // Pixels per world unit: 720 / 15 = 48.
  const float ppu = static_cast<float>(kHeight) / 15;
  // Visiting the roots is enough for the sprites, since buildSprites gives them no parent. The
  // labels hang under the HUD object and are added separately below. Copies keep creation order,
  // not sortingOrder.
  for (const auto& o : game.roots()) {
    if (const SpriteRenderer* s = o->get<SpriteRenderer>()) {
      const SpriteDef* def = library().find(s->sprite.name);
      const SpriteTexture* t = cache.get(*def, ppu, ppu);
      const Vec3 p = o->position();
      // Turns the sprite's top left corner into pixels, with y flipped because world y points up.
      // The first tile is at (-12.5, -1); with bounds reaching half a unit each way it lands at x
      // = -13 * 48 + 640 = 16 and y = 360 - 1.5 * 48 = 288.
      const int x = static_cast<int>((p.x + t->bounds.minX) * ppu + kWidth / 2.0f);
      const int y = static_cast<int>(kHeight / 2.0f - (p.y + 2 + t->bounds.maxY) * ppu);
      copies.push_back({t->texture, {x, y, t->width, t->height}});
    }
  }
  for (int i = 0; i < 20; ++i) {
    // The strings match those buildSprites writes, but the copies go on a simple grid of their
    // own: label 13 is "1481" at x 200, y 70.
    const TextCache::Text* t = text.get(std::to_string(1000 + 37 * i), 27, true);
    if (t)
      copies.push_back({t->texture, {20 + 60 * (i % 10), 30 + 40 * (i / 10), t->width, t->height}});
  }
  double total = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    SDL_SetRenderDrawColor(r, 13, 11, 38, 255);
    SDL_RenderClear(r);
    for (const Copy& c : copies) SDL_RenderCopy(r, c.texture, nullptr, &c.dst);
    // The flush belongs inside the timed span; without it SDL could still hold queued copies when
    // the clock is read.
    SDL_RenderFlush(r);
    total += millisecondsOf(std::chrono::steady_clock::now() - t0);
  }
  gBareMs = total / static_cast<double>(state.iterations());
  state.counters["bare_frame_ms"] = gBareMs;
}
BENCHMARK(BM_BareSdlFrame)->Unit(benchmark::kMillisecond);

void BM_RenderLevelFrame(benchmark::State& state) {
  Game game{GameConfig{}};
  buildLevel(game);
  SoftwareFrame frame(kWidth, kHeight);
  SceneRenderer renderer(frame.renderer(), library());
  renderer.openFonts();
  // An untimed first frame, so that filling the caches does not count towards the mean.
  renderer.render(game);
  double total = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    renderer.render(game);
    SDL_RenderFlush(frame.renderer());  // the frame is really drawn, even if SDL batches
    total += millisecondsOf(std::chrono::steady_clock::now() - t0);
  }
  state.counters["level_frame_ms"] = total / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RenderLevelFrame)->Unit(benchmark::kMillisecond);

/// Keeps the camera ahead of a target's physics position, as a camera-follow rule does.
class Follow : public Behaviour {
 public:
  void describe(Fields& f) override { f("target", target); }
  void onFrame() override {
    // Follows position(), not the interpolated drawnPosition the benchmark measures, so any
    // mismatch between the two shows up as uneven steps on screen.
    if (target) object().setLocalPosition({target->position().x + 4.43f, -2, -10});
  }
  ObjectRef target;
};

/// The spread (largest minus smallest) of frame-to-frame steps of the runner's drawn screen
/// x, at a frame time, with a still or a following camera. 0 is perfectly even motion.
void BM_Smoothness(benchmark::State& state) {
  // The first argument is the frame rate, the second turns the following camera on.
  const float dt = 1.0f / static_cast<float>(state.range(0));
  const bool follow = state.range(1) != 0;
  float spread = 0;
  for (auto _ : state) {
    Game game{GameConfig{}};
    game.registry().add<Follow>("Follow");
    SoftwareFrame frame(kWidth, kHeight);
    SceneRenderer renderer(frame.renderer(), library());
    renderer.drawing = false;
    GameObject* cam = game.createObject("Main Camera");
    cam->add<Camera>().height = 15;
    GameObject* runner = game.createObject("timen");
    Rigidbody2D& rb = runner->add<Rigidbody2D>();
    runner->add<BoxCollider2D>();
    rb.setGravityScale(0);
    if (follow) cam->add<Follow>().target = runner;
    game.host().setRenderer(&renderer);
    float last = 0;
    // Start values outside any real step, so the first counted step replaces both.
    float lo = 1e9f;
    float hi = -1e9f;
    for (int i = 0; i < 600; ++i) {
      // Set again each frame, with gravity off, to hold the runner at 10 units a second along x.
      rb.setVelocity({10, 0});
      game.input().beginFrame();
      game.frame(dt);
      const float x = renderer.worldToScreen(game, renderer.drawnPosition(game, *runner)).x;
      // Frames 0 to 10 are left out while motion settles, though last is still updated, so frame
      // 11 has a valid predecessor. With a still camera at 48 pixels a unit, an even step is 10 /
      // 60 * 48 = 8 pixels at 60 Hz and 4 at 120 Hz.
      if (i > 10) {
        lo = std::min(lo, x - last);
        hi = std::max(hi, x - last);
      }
      last = x;
    }
    spread = hi - lo;
  }
  state.counters["spread_px"] = spread;
}
BENCHMARK(BM_Smoothness)
    ->ArgNames({"hz", "follow"})
    ->Args({60, 0})
    ->Args({120, 0})
    ->Args({60, 1})
    ->Args({120, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ms

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Both means are needed: a filter that skips either benchmark leaves its global at zero, and the
  // check then avoids a meaningless ratio or a division by zero. For example, 6 ms against 4 ms
  // prints 1.50.
  if (ms::gRenderMs > 0 && ms::gBareMs > 0) {
    std::printf("render_frame_ms %.3f  bare_sdl_frame_ms %.3f  ratio %.2f\n", ms::gRenderMs,
                ms::gBareMs, ms::gRenderMs / ms::gBareMs);
  }
  return 0;
}
