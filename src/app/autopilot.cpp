#include "app/autopilot.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/game.h"
#include "run/contract_names.h"
#include "run/portals.h"
#include "runner/runner_controllers.h"
#include "scenery/hazards.h"

namespace ms {

namespace {

constexpr std::string_view kRunner = names::Runner;
constexpr std::string_view kLevel = names::LevelInterface;
constexpr float kDt = static_cast<float>(Time::kFixedStep);

// Look-ahead.
constexpr int kHorizon = 90;        // steps the runner is followed without jumping
constexpr int kMaxCandidates = 80;  // latest take-off considered, in steps from now
constexpr int kFlightLimit = 150;   // steps a jump may take to land
constexpr int kSettle = 24;         // steps of running that a landing must allow
constexpr int kSecondSettle = 8;
constexpr float kAheadX = 32;  // how far ahead of the runner the world is read
constexpr float kBehindX = 3;
constexpr float kMarginCap = 1.0f;  // margins beyond this count as equally safe
constexpr float kTieBand = 0.05f;   // scores this close to the best count as ties

// Contact model of the runner against boxes.
constexpr float kStepOver = 0.08f;   // ground edges this low are walked over (seams)
constexpr float kFoot = 0.2f;        // half width of the part that must stand on ground
constexpr float kHazardPad = 0.05f;  // extra room kept from deadly boxes
constexpr float kFallLimit = -14;    // below this the runner is lost

// ---- boxes ----

struct Box {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  Box moved(float dx, float dy) const { return {x0 + dx, y0 + dy, x1 + dx, y1 + dy}; }
  Box grown(float d) const { return {x0 - d, y0 - d, x1 + d, y1 + d}; }
};

bool overlaps(const Box& a, const Box& b) {
  return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

// How far apart two boxes are along the axis that separates them most (0 when they meet).
float separation(const Box& a, const Box& b) {
  const float dx = std::max({0.0f, a.x0 - b.x1, b.x0 - a.x1});
  const float dy = std::max({0.0f, a.y0 - b.y1, b.y0 - a.y1});
  return std::max(dx, dy);
}

// The world box of a collider, for the look-ahead's boxes.
std::optional<Box> boundsOf(const Collider2D& c) {
  const std::optional<WorldBox> b = worldBounds(c);
  if (!b) return std::nullopt;
  return Box{b->x0, b->y0, b->x1, b->y1};
}

const Rigidbody2D* bodyOf(const GameObject& o) {
  for (const GameObject* p = &o; p; p = p->parent()) {
    if (const auto* rb = p->get<Rigidbody2D>()) return rb;
  }
  return nullptr;
}

bool within(const GameObject& o, const GameObject& root) {
  for (const GameObject* p = &o; p; p = p->parent()) {
    if (p == &root) return true;
  }
  return false;
}

// Reads public fields of a component by name through its describe() list, so the pilot works
// with any runner controller that has moveSpeed and jumpForce.
class FieldReader : public Fields {
 public:
  void visit(const char* name, FieldRef field, bool) override {
    const std::string_view n = name;
    if (auto* f = std::get_if<float*>(&field)) {
      if (n == "moveSpeed") moveSpeed = **f;
      if (n == "jumpForce") jumpForce = **f;
    }
    if (auto* m = std::get_if<LayerMask*>(&field); m && n == "whatIsGround") ground = **m;
    if (auto* b = std::get_if<bool*>(&field); b && n == "_doubleJump") airJump = **b;
  }
  std::optional<float> moveSpeed;
  std::optional<float> jumpForce;
  std::optional<LayerMask> ground;
  std::optional<bool> airJump;  ///< set for the double-jump runner: an air jump is available
};

// ---- what the pilot knows ----

struct Runner {
  float x = 0, y = 0, vy = 0;
  bool grounded = false;
  Box shape;  // relative to (x, y)
  float speed = 0;
  float jump = 0;
  float gravity = 0;        // signed, per second squared
  bool doubleJump = false;  // a ground jump grants one air jump (the double-jump runner)
  bool airJump = false;     // an air jump is available now
};

// A deadly box that moves in a straight line: a projectile, or a shuttle that turns around at
// "Finish" markers (to the right) and at other deadly boxes (to the left).
struct Mover {
  Box box;
  float vx = 0;
  float vy = 0;
  bool shuttle = false;
  int life = -1;  // steps until it meets a projectile stop; -1: never
};

// Shots a turret will fire: the first at step `first`, then every `period` steps.
struct Volley {
  Box shape;  // at the muzzle
  float vx = 0;
  int first = 0;
  int period = 1;
  int life = -1;
};

struct World {
  std::vector<Box> solids;
  std::vector<Box> hazards;
  std::vector<Box> pads;
  std::vector<Box> stops;    // projectile stops ("StarDeath")
  std::vector<Box> turners;  // shuttle markers ("Finish")
  std::vector<Box> portals;  // portals to the bonus level not yet entered
  std::vector<Mover> movers;
  std::vector<Volley> volleys;
};

// Steps until a box moving at vx first meets one of the stops, or -1.
int stepsToStop(const Box& b, float vx, const std::vector<Box>& stops) {
  int best = -1;
  for (const Box& s : stops) {
    if (b.y0 >= s.y1 || s.y0 >= b.y1) continue;
    float d = 0;
    if (vx < 0 && s.x1 <= b.x0) {
      d = b.x0 - s.x1;
    } else if (vx > 0 && s.x0 >= b.x1) {
      d = s.x0 - b.x1;
    } else {
      continue;
    }
    const int steps = static_cast<int>(std::ceil(d / (std::abs(vx) * kDt)));
    if (best < 0 || steps < best) best = steps;
  }
  return best;
}

// Joins ground boxes that continue each other at the same height, so that a seam is not
// mistaken for an edge.
void mergeSolids(std::vector<Box>& solids) {
  std::sort(solids.begin(), solids.end(),
            [](const Box& a, const Box& b) { return a.y1 != b.y1 ? a.y1 < b.y1 : a.x0 < b.x0; });
  std::vector<Box> out;
  for (const Box& s : solids) {
    if (!out.empty()) {
      Box& last = out.back();
      if (std::abs(last.y1 - s.y1) < 0.01f && s.x0 <= last.x1 + 0.02f) {
        last.x1 = std::max(last.x1, s.x1);
        last.y0 = std::min(last.y0, s.y0);
        continue;
      }
    }
    out.push_back(s);
  }
  solids = std::move(out);
}

World readWorld(Game& game, const GameObject& runner, float frameTime) {
  World w;
  const Vec3 at = runner.position();
  std::vector<std::uintptr_t> found;
  game.physics().queryBox({at.x - kBehindX, -30}, {at.x + kAheadX, 30}, found);
  struct Pending {
    Box box;
    const GameObject* object;
  };
  std::vector<Pending> deadly;
  for (std::uintptr_t user : found) {
    const auto* c = reinterpret_cast<const Collider2D*>(user);
    if (!c || c->removed()) continue;
    const GameObject& o = c->object();
    if (!o.inScene() || o.removalPending() || !o.activeInHierarchy() || within(o, runner)) continue;
    const std::optional<Box> b = boundsOf(*c);
    if (!b) continue;
    const std::string& tag = o.tag();
    if (tag == names::DeathColTag) {
      deadly.push_back({*b, &o});
    } else if (tag == names::TramplinTag) {
      w.pads.push_back(*b);
    } else if (tag == "StarDeath") {
      w.stops.push_back(*b);
    } else if (tag == "Finish") {
      w.turners.push_back(*b);
    } else if (!c->isTrigger()) {
      w.solids.push_back(*b);
    }
    if (const auto* portal = o.get<PortalIn>(); portal && !portal->_portalOpen) {
      w.portals.push_back(*b);
    }
    if (const auto* turret = o.get<Turell_1>()) {
      const GameObject* shot = turret->starShoot.get();
      const StarImpulse* drive = shot ? shot->get<StarImpulse>() : nullptr;
      const Collider2D* shape = shot ? shot->get<Collider2D>() : nullptr;
      if (drive && shape && frameTime > 0) {
        // The template's box, placed at the turret.
        const std::optional<Box> local = boundsOf(*shape);
        const Vec3 t = o.position();
        const Vec3 s = shot->position();
        if (local) {
          Volley v;
          v.shape = local->moved(t.x - s.x, t.y - s.y);
          v.vx = drive->impulse / frameTime;
          v.first = std::max(1, static_cast<int>(std::ceil(turret->timeShoot / kDt)));
          v.period = static_cast<int>(std::lround(kTurretPeriod / kDt));
          w.volleys.push_back(v);
        }
      }
    }
  }
  mergeSolids(w.solids);
  for (const Pending& d : deadly) {
    const Rigidbody2D* rb = bodyOf(*d.object);
    const Vec2 v = rb ? rb->velocity() : Vec2{};
    if (std::abs(v.x) < 1e-4f && std::abs(v.y) < 1e-4f && !d.object->get<StarMove>()) {
      w.hazards.push_back(d.box);
      continue;
    }
    Mover m;
    m.box = d.box;
    m.vx = v.x;
    m.vy = v.y;
    m.shuttle = d.object->get<StarMove>() != nullptr;
    if (d.object->get<StarImpulse>()) m.life = stepsToStop(m.box, m.vx, w.stops);
    w.movers.push_back(m);
  }
  for (Volley& v : w.volleys) v.life = stepsToStop(v.shape, v.vx, w.stops);
  return w;
}

// ---- the runner's motion ----

struct Outcome {
  bool safe = false;  // alive and not stuck at the end (standing again after a jump)
  int end = 0;        // steps simulated
  int landStep = -1;  // first landing after the last jump
  float margin = kMarginCap;
  bool throughPortal = false;  // the runner passes through a portal on the way
};

class Simulation {
 public:
  Simulation(const World& world, const Runner& runner) : world_(world), runner_(runner) {}

  /// Follows the runner for up to maxSteps, pressing jump at the steps listed (a press counts
  /// only on the ground). With jumps, it stops once the runner stands again at least `settle`
  /// steps after the landing that follows the last one. groundedAt, when given, receives
  /// whether the runner could jump at each step.
  Outcome run(const std::vector<int>& jumps, int maxSteps, int settle,
              std::vector<bool>* groundedAt = nullptr) const {
    Outcome out;
    float x = runner_.x;
    float y = runner_.y;
    float vy = runner_.vy;
    bool grounded = runner_.grounded;
    bool airJump = runner_.airJump;
    bool onPad = touchesAny(shapeAt(x, y), world_.pads);
    std::vector<Mover> movers = world_.movers;
    const int lastJump = jumps.empty() ? -1 : jumps.back();
    bool jumped = false;
    float clearance = kMarginCap;
    int step = 0;
    for (; step < maxSteps; ++step) {
      if (groundedAt) groundedAt->push_back(grounded);
      const bool press = std::find(jumps.begin(), jumps.end(), step) != jumps.end();
      if (press && grounded) {
        vy = runner_.jump;
        airJump = runner_.doubleJump;
        if (step == lastJump) {
          jumped = true;
          out.margin = std::min(out.margin, edgeAhead(x, y));
        }
      } else if (press && airJump) {
        vy = runner_.jump;
        airJump = false;
        if (step == lastJump) jumped = true;
      }
      vy += runner_.gravity * kDt;
      // Across: a wall ahead stops the runner, which would then push against it for good.
      const float nx = x + runner_.speed * kDt;
      if (blocked(shapeAt(x, y), shapeAt(nx, y))) return failed(out, step);
      x = nx;
      // Up and down: landings and ceilings.
      const Box before = shapeAt(x, y);
      y += vy * kDt;
      bool landed = false;
      for (const Box& s : world_.solids) {
        const Box now = shapeAt(x, y);
        if (now.x0 >= s.x1 - 0.01f || s.x0 + 0.01f >= now.x1) continue;
        if (vy <= 0 && s.y1 <= before.y0 + kStepOver && s.y1 > now.y0) {
          if (s.x1 <= x - kFoot || s.x0 >= x + kFoot) {
            // Only the edge of the box is over this ground: walking off it the runner rolls
            // down past the corner; coming down on it from the air it would catch.
            if (before.y0 > s.y1 + 0.02f) return failed(out, step);
            continue;
          }
          y = s.y1 - runner_.shape.y0;
          vy = 0;
          landed = true;
        } else if (vy > 0 && s.y0 >= before.y1 - kStepOver && s.y0 < now.y1) {
          y = s.y0 - runner_.shape.y1;
          vy = 0;
        }
      }
      grounded = landed || (vy == 0 && standing(x, y));
      if (landed && jumped && out.landStep < 0) {
        out.landStep = step;
        out.margin = std::min(out.margin, depthOnto(x, y));
      }
      // Jump pads launch the runner when it first touches them.
      const Box body = shapeAt(x, y);
      if (touchesAny(body, world_.portals)) out.throughPortal = true;
      const bool pad = touchesAny(body, world_.pads);
      if (pad && !onPad) {
        vy = runner_.jump + kJumpPadBoost;
        grounded = false;
      }
      onPad = pad;
      // Deadly boxes, standing and moving.
      stepMovers(movers);
      const Box guard = body.grown(kHazardPad);
      if (!clear(guard, movers, step + 1, clearance)) return failed(out, step);
      if (y + runner_.shape.y0 < kFallLimit) return failed(out, step);
      // A landing counts once the runner has run on for `settle` steps and stands again.
      if (out.landStep >= 0 && step >= out.landStep + settle && grounded) break;
    }
    out.safe = true;
    out.end = step;
    out.margin = std::min(out.margin, clearance);
    return out;
  }

 private:
  Box shapeAt(float x, float y) const { return runner_.shape.moved(x, y); }

  static bool touchesAny(const Box& b, const std::vector<Box>& boxes) {
    return std::any_of(boxes.begin(), boxes.end(), [&](const Box& o) { return overlaps(b, o); });
  }

  // True when moving from `from` to `to` runs into the face of a solid ahead.
  bool blocked(const Box& from, const Box& to) const {
    for (const Box& s : world_.solids) {
      if (!overlaps(to, s) || s.x0 < from.x1 - 0.02f) continue;
      if (s.y1 - to.y0 <= kStepOver) continue;  // the ground under the runner
      if (to.y1 - s.y0 <= kStepOver) continue;  // a ceiling it brushes
      return true;
    }
    return false;
  }

  // The ground top right under the runner's feet, if any.
  const Box* support(float x, float y) const {
    const float feet = y + runner_.shape.y0;
    const Box* best = nullptr;
    for (const Box& s : world_.solids) {
      if (std::abs(s.y1 - feet) > 0.02f) continue;
      if (s.x1 <= x - kFoot || s.x0 >= x + kFoot) continue;
      if (!best || s.x1 > best->x1) best = &s;
    }
    return best;
  }
  bool standing(float x, float y) const { return support(x, y) != nullptr; }
  // Room left before the edge of the ground the runner takes off from.
  float edgeAhead(float x, float y) const {
    const Box* s = support(x, y);
    return s ? std::max(0.0f, s->x1 - kFoot - x) : 0.0f;
  }
  // How far the runner has come down past the near edge of the ground it landed on.
  float depthOnto(float x, float y) const {
    const Box* s = support(x, y);
    return s ? std::max(0.0f, x - kFoot - s->x0) : 0.0f;
  }

  // Moves the movers one step; shuttles turn at their markers.
  void stepMovers(std::vector<Mover>& movers) const {
    for (Mover& m : movers) {
      m.box = m.box.moved(m.vx * kDt, m.vy * kDt);
      if (!m.shuttle) continue;
      if (touchesAny(m.box, world_.turners)) m.vx = std::abs(m.vx);
      if (touchesAny(m.box, world_.hazards)) m.vx = -std::abs(m.vx);
    }
  }

  // False when the guard box meets a deadly box at this step; otherwise narrows clearance.
  bool clear(const Box& guard, const std::vector<Mover>& movers, int step, float& clearance) const {
    auto near = [&](const Box& h) {
      if (overlaps(guard, h)) return false;
      clearance = std::min(clearance, separation(guard, h));
      return true;
    };
    for (const Box& h : world_.hazards) {
      if (!near(h)) return false;
    }
    for (const Mover& m : movers) {
      if (m.life >= 0 && step >= m.life) continue;
      if (!near(m.box)) return false;
    }
    for (const Volley& v : world_.volleys) {
      for (int shot = v.first; shot <= step; shot += v.period) {
        const int age = step - shot;
        if (v.life >= 0 && age >= v.life) continue;
        if (!near(v.shape.moved(v.vx * static_cast<float>(age) * kDt, 0))) return false;
      }
    }
    return true;
  }

  static Outcome failed(Outcome out, int step) {
    out.safe = false;
    out.end = step;
    return out;
  }

  const World& world_;
  const Runner& runner_;
};

// How good a plan is: its margin when it is safe, otherwise how long it survives (negative).
float score(const Outcome& o) {
  return o.safe ? o.margin : -1.0f + static_cast<float>(o.end) / 1000.0f;
}

// The plan that jumps at step k, checked a little beyond its landing; when the landing leaves
// no room to run, a second jump soon after it may still save it.
Outcome tryJumpAt(const Simulation& sim, int k) {
  Outcome first = sim.run({k}, k + kFlightLimit, kSettle);
  if (first.safe || first.landStep < 0) return first;
  for (int k2 = first.landStep + 1; k2 <= std::min(first.end, first.landStep + kSettle); k2 += 2) {
    Outcome second = sim.run({k, k2}, k2 + kFlightLimit, kSecondSettle);
    if (second.safe) {
      second.margin = std::min(second.margin, first.margin);
      return second;
    }
  }
  return first;
}

struct Candidate {
  int step;     // take-off, in physics steps from now
  float score;  // see score()
};

// The take-off to aim for: the middle of the run of equally good take-offs around the best one
// (an earlier choice is kept while it is still in that run), or, when none is safe, the one that
// survives longest.
int chooseTakeOff(const std::vector<Candidate>& candidates, std::optional<int> planned) {
  const auto best =
      std::max_element(candidates.begin(), candidates.end(),
                       [](const Candidate& a, const Candidate& b) { return a.score < b.score; });
  if (best->score < 0) return best->step;
  auto lo = best;
  auto hi = best;
  while (lo != candidates.begin() && (lo - 1)->score >= best->score - kTieBand) --lo;
  while (hi + 1 != candidates.end() && (hi + 1)->score >= best->score - kTieBand) ++hi;
  if (planned && *planned >= lo->step && *planned <= hi->step) return *planned;
  return (lo + (hi - lo) / 2)->step;
}

// The runner as the simulation needs it: its controller's speeds (any behaviour with moveSpeed
// and jumpForce), its body's state and the box around its solid colliders.
std::optional<Runner> readRunner(Game& game, const GameObject& object) {
  FieldReader fields;
  for (const auto& c : object.components()) {
    FieldReader probe;
    c->describe(probe);
    if (probe.moveSpeed && probe.jumpForce) {
      fields = probe;
      break;
    }
  }
  const auto* body = object.get<Rigidbody2D>();
  const auto* feet = object.get<Collider2D>();
  if (!fields.moveSpeed || !body || !feet) return std::nullopt;
  Runner r;
  const Vec3 at = object.position();
  r.x = at.x;
  r.y = at.y;
  r.vy = body->velocity().y;
  r.speed = *fields.moveSpeed;
  r.jump = *fields.jumpForce;
  r.gravity = game.physics().gravity().y * body->gravityScale();
  // What the controller's next step will see.
  r.grounded = feet->touchesLayers(fields.ground.value_or(LayerMask{~0u}));
  r.doubleJump = fields.airJump.has_value();
  r.airJump = fields.airJump.value_or(false);
  std::optional<Box> shape;
  for (const auto& c : object.components()) {
    const auto* col = dynamic_cast<const Collider2D*>(c.get());
    if (!col || col->isTrigger()) continue;
    const std::optional<Box> b = boundsOf(*col);
    if (!b) continue;
    const Box rel = b->moved(-at.x, -at.y);
    shape = !shape ? rel
                   : Box{std::min(shape->x0, rel.x0), std::min(shape->y0, rel.y0),
                         std::max(shape->x1, rel.x1), std::max(shape->y1, rel.y1)};
  }
  if (!shape) return std::nullopt;
  r.shape = *shape;
  return r;
}

// In the air with the double-jump runner's air jump left: true when jumping now saves a run
// that would otherwise fail, safely and at least as well as waiting a frame (an air jump that
// is better later is taken later, when this check runs again).
bool airJumpSaves(Game& game, const GameObject& runnerObject, const Runner& runner) {
  const float lastDt = game.time().unscaledDelta() > 0 ? game.time().unscaledDelta() : kDt;
  const World world = readWorld(game, runnerObject, lastDt);
  const Simulation sim(world, runner);
  const Outcome ahead = sim.run({}, kHorizon, 0);
  if (ahead.safe) return false;
  const Outcome now = sim.run({0}, kFlightLimit, kSettle);
  const Outcome later =
      sim.run({std::max(1, static_cast<int>(std::lround(lastDt / kDt)))}, kFlightLimit, kSettle);
  return now.safe && score(now) >= score(later);
}

}  // namespace

// ---- Autopilot ----

void Autopilot::apply(Game& game) {
  Input& input = game.input();
  releaseKeys(input);
  GameObject* runner = game.find(kRunner);
  if (!runner) {
    restartWhenGone(game);
    return;
  }
  goneSince_ = -1;
  if (runner->id() != runnerId_) {
    runnerId_ = runner->id();
    jumpFrame_ = -1;
  }
  if (game.time().scale() <= 0) return;  // a press now would wait for the end of the pause
  if (FlightPilot::flies(*runner)) {
    // Flyers climb while the input is held: hold Space in the frames the flight plan says.
    if (flight_.hold(game, *runner)) {
      input.keyDown(Key::Space);
      spaceDown_ = true;
    }
    return;
  }
  steer(game, *runner);
}

void Autopilot::releaseKeys(Input& input) {
  if (spaceDown_) input.keyUp(Key::Space);
  if (rDown_) input.keyUp(Key::R);
  spaceDown_ = false;
  rDown_ = false;
}

void Autopilot::restartWhenGone(Game& game) {
  jumpFrame_ = -1;
  if (!game.find(kLevel)) return;  // not a level: nothing to restart
  const double now = game.time().unscaledTime();
  if (goneSince_ < 0) {
    goneSince_ = now;
    return;
  }
  if (now - goneSince_ + 1e-9 < kRestartDelay) return;
  game.input().keyDown(Key::R);
  rDown_ = true;
  goneSince_ = now;  // try again later if this press was not taken
}

void Autopilot::steer(Game& game, GameObject& runnerObject) {
  const std::optional<Runner> found = readRunner(game, runnerObject);
  if (!found) return;
  const Runner& runner = *found;
  const long frame = game.time().frame();
  if (!runner.grounded) {
    // A press in the air does nothing, unless the double-jump runner still has its air jump.
    if (runner.airJump && airJumpSaves(game, runnerObject, runner)) {
      game.input().keyDown(Key::Space);
      spaceDown_ = true;
    }
    return;
  }

  // Frames and physics steps: at long frames a press can only fall on every n-th step; at
  // short ones a step comes every few frames.
  const float lastDt = game.time().unscaledDelta() > 0 ? game.time().unscaledDelta() : kDt;
  const int perFrame = std::max(1, static_cast<int>(std::lround(lastDt / kDt)));
  auto framesFor = [&](int steps) { return static_cast<long>(std::lround(steps * kDt / lastDt)); };
  auto stepsFor = [&](long frames) { return static_cast<int>(std::lround(frames * lastDt / kDt)); };
  const World world = readWorld(game, runnerObject, lastDt);
  const Simulation sim(world, runner);

  std::vector<bool> groundedAt;
  const Outcome ahead = sim.run({}, kHorizon, 0, &groundedAt);
  // A portal in reach that running on would pass under is worth a jump, a safe one only.
  const bool missesPortal = !world.portals.empty() && !ahead.throughPortal;
  if (ahead.safe && !missesPortal) {
    jumpFrame_ = -1;
    return;
  }

  // Every take-off the runner can still make before it would fail, scored.
  std::vector<Candidate> candidates;
  const int last = std::min(ahead.end, kMaxCandidates);
  for (int k = 0; k <= last; k += perFrame) {
    if (k < static_cast<int>(groundedAt.size()) && groundedAt[static_cast<std::size_t>(k)]) {
      const Outcome plan = tryJumpAt(sim, k);
      if (ahead.safe && !(plan.safe && plan.throughPortal)) continue;
      candidates.push_back({k, score(plan)});
    }
  }
  if (candidates.empty()) return;
  const std::optional<int> planned =
      jumpFrame_ >= frame ? std::optional<int>(stepsFor(jumpFrame_ - frame)) : std::nullopt;
  const int target = chooseTakeOff(candidates, planned);
  jumpFrame_ = frame + framesFor(target);
  if (jumpFrame_ == frame) {
    game.input().keyDown(Key::Space);
    spaceDown_ = true;
    jumpFrame_ = -1;
  }
}

}  // namespace ms
