#include "engine/random.h"

namespace ms {

float Random::range(float a, float b) {
  // 53 random bits over [0, 2^53 - 1] so that both ends can come out.
  const double u = static_cast<double>(engine_() >> 11) / static_cast<double>((1ull << 53) - 1);
  return static_cast<float>(a + (static_cast<double>(b) - a) * u);
}

int Random::range(int a, int b) {
  if (b <= a) return a;
  const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(b) - a);
  return static_cast<int>(a + static_cast<std::int64_t>(engine_() % span));
}

}  // namespace ms
