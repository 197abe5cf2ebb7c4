#pragma once
// The game's one random source (seeded from the game's configuration).

#include <cstdint>
#include <random>

namespace ms {

/// The one random source: float draws in [a, b] both ends included, integer draws in [a, b).
class Random {
 public:
  explicit Random(std::uint64_t seed = 1) : engine_(seed) {}
  void seed(std::uint64_t s) { engine_.seed(s); }
  float range(float a, float b);
  int range(int a, int b);

 private:
  std::mt19937_64 engine_;
};

}  // namespace ms
