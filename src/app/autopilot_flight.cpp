#include "app/autopilot_flight.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <utility>

#include "engine/game.h"
#include "run/contract_names.h"
#include "runner/flying_runners.h"

namespace ms {

namespace {

constexpr float kDt = static_cast<float>(Time::kFixedStep);

// Search.
constexpr int kBlock = 3;        // physics steps per decision of the search
constexpr int kBlocks = 32;      // decisions looked ahead (1.6 s)
constexpr int kReplanEvery = 3;  // frames a plan is followed before the next search
constexpr float kAheadX = 20;
constexpr float kBehindX = 2;
// Buckets that merge nearly equal states of the beam.
constexpr float kBucketY = 0.15f;
constexpr float kBucketVy = 0.6f;
// Margins: clearances beyond these count as equally safe.
constexpr float kHazardCap = 1.2f;
constexpr float kWallCap = 0.5f;
constexpr float kWallWeight = 0.7f;  // a brush with a wall counts as this much hazard clearance
constexpr float kHazardPad = 0.05f;

struct Box {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

struct Disc {
  float x = 0, y = 0, r = 0;
};

// What kills (boxes and discs) and what stops (walls and the ceiling).
struct Scene {
  std::vector<Box> walls;
  std::vector<Box> deadlyBoxes;
  std::vector<Disc> deadlyDiscs;
};

float distanceToBox(float x, float y, const Box& b) {
  const float dx = std::max({b.x0 - x, 0.0f, x - b.x1});
  const float dy = std::max({b.y0 - y, 0.0f, y - b.y1});
  return std::sqrt(dx * dx + dy * dy);
}

Scene readScene(Game& game, const GameObject& runner) {
  Scene s;
  const Vec3 at = runner.position();
  std::vector<std::uintptr_t> found;
  game.physics().queryBox({at.x - kBehindX, -30}, {at.x + kAheadX, 30}, found);
  for (std::uintptr_t user : found) {
    const auto* c = reinterpret_cast<const Collider2D*>(user);
    if (!c || c->removed()) continue;
    const GameObject& o = c->object();
    if (!o.inScene() || o.removalPending() || !o.activeInHierarchy() || &o == &runner) continue;
    const bool deadly = o.tag() == names::DeathColTag;
    if (!deadly && c->isTrigger()) continue;  // pickups, markers, chaining triggers
    const std::optional<WorldBox> bounds = worldBounds(*c);
    if (!bounds) continue;
    if (const auto* circle = dynamic_cast<const CircleCollider2D*>(c); circle && deadly) {
      const Vec2 centre = c->worldCenter();
      s.deadlyDiscs.push_back({centre.x, centre.y, circle->worldRadius()});
    } else {
      // Track pieces stand upright; a turned box is taken by its bounding box.
      const Box b{bounds->x0, bounds->y0, bounds->x1, bounds->y1};
      (deadly ? s.deadlyBoxes : s.walls).push_back(b);
    }
  }
  return s;
}

// The flyer as the search follows it: after a frame tick, before the next physics step.
struct State {
  float x = 0, y = 0, vy = 0;
};

struct Flyer {
  float speed = 0;
  float climb = 0;
  float gravity = 0;  // signed, per second squared
  float radius = 0.5f;
};

class Flight {
 public:
  Flight(const Scene& scene, const Flyer& flyer) : scene_(scene), flyer_(flyer) {}

  /// One physics step and the frame tick after it, holding or not. Returns false when the
  /// flyer is lost (a deadly object, the fall limit, held up against a wall's face) and
  /// narrows `margin` to the clearance left.
  bool step(State& s, bool held, float& margin) const {
    const float r = flyer_.radius;
    s.vy += flyer_.gravity * kDt;
    const float nx = s.x + flyer_.speed * kDt;
    float ny = s.y + s.vy * kDt;
    for (const Box& w : scene_.walls) {
      if (distanceToBox(nx, ny, w) >= r) continue;
      // Coming from below or above it slides along; coming from the side it is held up.
      if (s.y + r <= w.y0 + 0.05f && s.vy > 0) {
        ny = w.y0 - r;
        s.vy = 0;
      } else if (s.y - r >= w.y1 - 0.05f && s.vy < 0) {
        ny = w.y1 + r;
        s.vy = 0;
      } else {
        return false;
      }
    }
    s.x = nx;
    s.y = ny;
    float hazardGap = kHazardCap;
    for (const Box& b : scene_.deadlyBoxes) {
      hazardGap = std::min(hazardGap, distanceToBox(s.x, s.y, b) - r - kHazardPad);
    }
    for (const Disc& d : scene_.deadlyDiscs) {
      hazardGap = std::min(hazardGap, std::hypot(s.x - d.x, s.y - d.y) - d.r - r - kHazardPad);
    }
    if (hazardGap <= 0) return false;
    float wallGap = kWallCap;
    for (const Box& w : scene_.walls) {
      wallGap = std::min(wallGap, std::max(0.0f, distanceToBox(s.x, s.y, w) - r));
    }
    // The frame tick: the climb is written and the ceiling clamps it; then the fall limit.
    if (held) {
      s.vy = flyer_.climb;
      s.y = std::min(s.y, FlightRules::kCeiling);
    }
    if (s.y < FlightRules::kFallLimit) return false;
    margin = std::min({margin, hazardGap, wallGap + kWallWeight});
    return true;
  }

 private:
  const Scene& scene_;
  const Flyer& flyer_;
};

struct Node {
  State state;
  float margin = kHazardCap;
  int parent = -1;    // index in the previous layer
  bool held = false;  // the decision that led here
};

// Keeps, per bucket of height and vertical speed, the node with the widest margin.
using Layer = std::vector<Node>;

Layer expand(const Flight& flight, const Layer& from) {
  std::map<std::pair<int, int>, int> seen;
  Layer out;
  for (int i = 0; i < static_cast<int>(from.size()); ++i) {
    for (bool held : {false, true}) {
      Node n{from[static_cast<std::size_t>(i)].state, from[static_cast<std::size_t>(i)].margin, i,
             held};
      bool alive = true;
      for (int k = 0; k < kBlock && alive; ++k) alive = flight.step(n.state, held, n.margin);
      if (!alive) continue;
      const std::pair<int, int> key{static_cast<int>(std::floor(n.state.y / kBucketY)),
                                    static_cast<int>(std::floor(n.state.vy / kBucketVy))};
      auto [it, fresh] = seen.try_emplace(key, static_cast<int>(out.size()));
      if (fresh) {
        out.push_back(n);
      } else if (n.margin > out[static_cast<std::size_t>(it->second)].margin) {
        out[static_cast<std::size_t>(it->second)] = n;
      }
    }
  }
  return out;
}

// The decisions (one per block) of the best flight from `start`, the first one first; empty
// when even the first block cannot be survived.
std::vector<bool> search(const Flight& flight, State start) {
  std::vector<Layer> layers{{Node{start, kHazardCap, -1, false}}};
  for (int b = 0; b < kBlocks; ++b) {
    Layer next = expand(flight, layers.back());
    if (next.empty()) break;
    layers.push_back(std::move(next));
  }
  if (layers.size() < 2) return {};
  // The widest margin at the deepest layer reached; ties go to the middle of the band.
  const Layer& last = layers.back();
  const float middle = (FlightRules::kCeiling + FlightRules::kFallLimit) / 2;
  auto worth = [&](const Node& n) { return n.margin - 0.02f * std::abs(n.state.y - middle); };
  int best = 0;
  for (int i = 1; i < static_cast<int>(last.size()); ++i) {
    if (worth(last[static_cast<std::size_t>(i)]) > worth(last[static_cast<std::size_t>(best)])) {
      best = i;
    }
  }
  std::vector<bool> decisions(layers.size() - 1);
  for (std::size_t l = layers.size() - 1; l >= 1; --l) {
    const Node& n = layers[l][static_cast<std::size_t>(best)];
    decisions[l - 1] = n.held;
    best = n.parent;
  }
  return decisions;
}

std::optional<Flyer> readFlyer(Game& game, const GameObject& runner) {
  const auto* controller = runner.get<FlyingRunner>();
  const auto* body = runner.get<Rigidbody2D>();
  const auto* shape = runner.get<CircleCollider2D>();
  if (!controller || !body) return std::nullopt;
  Flyer f;
  f.speed = controller->moveSpeed;
  f.climb = controller->jumpForce;
  f.gravity = game.physics().gravity().y * body->gravityScale();
  if (shape) {
    const Vec2 scale = runner.lossyScale();
    f.radius = shape->radius() * std::max(std::abs(scale.x), std::abs(scale.y));
  }
  return f;
}

}  // namespace

bool FlightPilot::flies(const GameObject& runner) {
  return runner.get<FlyingRunner>() != nullptr;
}

bool FlightPilot::hold(Game& game, GameObject& runner) {
  const std::optional<Flyer> flyer = readFlyer(game, runner);
  const auto* body = runner.get<Rigidbody2D>();
  if (!flyer || !body) return false;
  const long frame = game.time().frame();
  // Frames per physics step: at 120 Hz a decision lasts two frames.
  const float lastDt = game.time().unscaledDelta() > 0 ? game.time().unscaledDelta() : kDt;
  const int framesPerStep = std::max(1, static_cast<int>(std::lround(kDt / lastDt)));
  const bool fresh = runner.id() != runnerId_ || frame != lastFrame_ + 1;
  runnerId_ = runner.id();
  lastFrame_ = frame;
  if (!fresh && !plan_.empty() && frame % (kReplanEvery * framesPerStep) != 0) {
    const bool held = plan_.front();
    plan_.erase(plan_.begin());
    return held;
  }
  const Scene scene = readScene(game, runner);
  const Flight flight(scene, *flyer);
  const Vec3 at = runner.position();
  const std::vector<bool> blocks = search(flight, {at.x, at.y, body->velocity().y});
  plan_.clear();
  for (bool held : blocks) plan_.insert(plan_.end(), kBlock * framesPerStep, held);
  if (plan_.empty()) return at.y < 0.5f;  // nothing survives: stay mid-band as long as it can
  const bool held = plan_.front();
  plan_.erase(plan_.begin());
  return held;
}

}  // namespace ms
