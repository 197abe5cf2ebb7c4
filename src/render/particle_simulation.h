#pragma once
// The particles of every ParticleSystem, simulated per component from the scaled game time:
// a burst when a system starts (or starts again after a frame unseen), then `rate` particles
// a second that fly, fall with `gravity` and die at the end of their life. Each system has
// its own random source seeded from its object, so runs repeat.

#include <memory>
#include <random>
#include <unordered_map>
#include <vector>

#include "engine/game.h"

namespace ms {

class ParticleSimulation {
 public:
  struct Particle {
    Vec2 position;
    Vec2 velocity;
    float age = 0;
    float life = 1;
    float size = 0.1f;
  };

  /// Advances the system by dt once per game frame; new particles start at origin.
  void update(const Game& game, ParticleSystem& ps, Vec2 origin, float dt);
  /// The live particles of a system (empty before its first update).
  const std::vector<Particle>& particles(const ParticleSystem& ps) const;
  /// Forgets the systems that no longer exist.
  void dropRemoved();

 private:
  struct State {
    std::weak_ptr<Component> owner;
    std::vector<Particle> particles;
    float pending = 0;
    std::minstd_rand rng;
    long seenFrame = -1;
  };
  std::unordered_map<const Component*, State> states_;
};

}  // namespace ms
