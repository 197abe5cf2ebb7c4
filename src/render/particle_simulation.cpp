/*
 * Keeps a state for each particle system and advances it at most once a game frame: burst if it
 * starts, then movement, removal of the dead and steady emission. particles() hands out the result
 * for drawing, and dropRemoved() clears the states whose component is gone.
 */
#include "render/particle_simulation.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ms {

namespace {
constexpr std::size_t kMaxParticles = 2000;  // per system
}  // namespace

void ParticleSimulation::update(const Game& game, ParticleSystem& ps, Vec2 origin, float dt) {
  auto [it, fresh] = states_.try_emplace(&ps);
  State& st = it->second;
  // The key is an address, which a new component may get after an old one is destroyed; the weak
  // owner tells them apart.
  if (fresh || st.owner.expired() || st.owner.lock().get() != &ps) {
    st = State{};
    st.owner = ps.shared_from_this();
    st.rng.seed(static_cast<unsigned>(ps.object().id() * 2654435761u + 1));
  }
  if (st.seenFrame == game.time().frame()) return;
  // A system seen again after a gap was inactive: it starts afresh with its burst.
  const bool active = st.seenFrame >= 0 && st.seenFrame + 1 == game.time().frame();
  st.seenFrame = game.time().frame();
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  auto random = [&](float a, float b) { return a + (b - a) * unit(st.rng); };
  auto emit = [&] {
    if (st.particles.size() >= kMaxParticles) return;
    // Direction 90 with spread 30 gives angles from 75 to 105 degrees.
    const float angle =
        (ps.direction + random(-0.5f, 0.5f) * ps.spread) * std::numbers::pi_v<float> / 180.0f;
    const float speed = ps.speed * random(0.6f, 1.0f);
    Particle p;
    p.position = origin;
    p.velocity = {std::cos(angle) * speed, std::sin(angle) * speed};
    p.life = std::max(0.01f, ps.lifetime * random(0.7f, 1.0f));
    p.size = ps.size * random(0.75f, 1.15f);
    st.particles.push_back(p);
  };
  if (!active) {
    st.pending = 0;
    for (int i = 0; i < ps.burst; ++i) emit();
  }
  // Burst particles already move in this frame, while those emitted by rate below start at the
  // origin with age 0.
  for (Particle& p : st.particles) {
    p.age += dt;
    p.velocity.y -= ps.gravity * dt;
    p.position = p.position + p.velocity * dt;
  }
  std::erase_if(st.particles, [](const Particle& p) { return p.age >= p.life; });
  // The fraction carries over: rate 30 at dt 0.05 adds 1.5, so one particle starts and 0.5 waits.
  // At the particle limit the count is still used up, so no backlog builds.
  st.pending += std::max(0.0f, ps.rate) * dt;
  while (st.pending >= 1.0f) {
    st.pending -= 1.0f;
    emit();
  }
}

const std::vector<ParticleSimulation::Particle>& ParticleSimulation::particles(
    const ParticleSystem& ps) const {
  static const std::vector<Particle> kNone;
  auto it = states_.find(&ps);
  return it == states_.end() ? kNone : it->second.particles;
}

void ParticleSimulation::dropRemoved() {
  std::erase_if(states_, [](const auto& entry) { return entry.second.owner.expired(); });
}

}  // namespace ms
