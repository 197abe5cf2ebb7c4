#pragma once
// Integrated loudness as broadcast meters measure it (ITU-R BS.1770): each channel K-weighted
// (a high shelf of about +4 dB above 1.5 kHz, then a high pass at 38 Hz), the mean square over
// 400 ms blocks that overlap by three quarters, summed over the channels, and gated twice:
// blocks under -70 LUFS never count, then blocks more than 10 LU under the loudness of the
// rest are dropped. The filters are the standard analogue prototypes made digital at any rate.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

namespace ms::bench {

class KWeighting {
 public:
  explicit KWeighting(double rate) {
    // The high shelf.
    {
      const double f0 = 1681.974450955533, gainDb = 3.999843853973347, q = 0.7071752369554196;
      const double k = std::tan(std::numbers::pi * f0 / rate);
      const double vh = std::pow(10.0, gainDb / 20.0);
      const double vb = std::pow(vh, 0.4996667741545416);
      const double a0 = 1.0 + k / q + k * k;
      shelf_ = {(vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0,
                (vh - vb * k / q + k * k) / a0, 2.0 * (k * k - 1.0) / a0,
                (1.0 - k / q + k * k) / a0};
    }
    // The high pass.
    {
      const double f0 = 38.13547087602444, q = 0.5003270373238773;
      const double k = std::tan(std::numbers::pi * f0 / rate);
      const double a0 = 1.0 + k / q + k * k;
      pass_ = {1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
    }
  }
  double process(double x) { return pass_.process(shelf_.process(x)); }

 private:
  struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double z1 = 0, z2 = 0;
    double process(double x) {
      const double y = b0 * x + z1;
      z1 = b1 * x - a1 * y + z2;
      z2 = b2 * x - a2 * y;
      return y;
    }
  };
  Biquad shelf_, pass_;
};

/// Integrated loudness in LUFS of `channels` interleaved channels in -1..1 at `rate`; -70 or
/// lower (-inf) for silence.
inline double integratedLoudness(const std::vector<float>& samples, int channels, double rate) {
  const std::size_t frames = samples.size() / static_cast<std::size_t>(channels);
  const std::size_t step = static_cast<std::size_t>(rate * 0.1);  // a quarter block
  if (frames < 4 * step) return -HUGE_VAL;
  // The K-weighted power of each 100 ms quarter, summed over the channels.
  std::vector<double> quarters(frames / step, 0.0);
  for (int ch = 0; ch < channels; ++ch) {
    KWeighting k(rate);
    for (std::size_t i = 0; i < quarters.size() * step; ++i) {
      const double y =
          k.process(samples[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(ch)]);
      quarters[i / step] += y * y;
    }
  }
  std::vector<double> blocks;  // mean square of each 400 ms block
  for (std::size_t b = 0; b + 4 <= quarters.size(); ++b) {
    blocks.push_back((quarters[b] + quarters[b + 1] + quarters[b + 2] + quarters[b + 3]) /
                     static_cast<double>(4 * step));
  }
  auto lufs = [](double power) { return -0.691 + 10.0 * std::log10(power); };
  auto gatedMean = [&](double gate) {
    double sum = 0;
    std::size_t n = 0;
    for (double z : blocks) {
      if (z > 0 && lufs(z) > gate) {
        sum += z;
        ++n;
      }
    }
    return n ? sum / static_cast<double>(n) : 0.0;
  };
  const double absolute = gatedMean(-70.0);
  if (absolute <= 0) return -HUGE_VAL;
  const double relative = gatedMean(std::max(-70.0, lufs(absolute) - 10.0));
  return relative > 0 ? lufs(relative) : -HUGE_VAL;
}

}  // namespace ms::bench
