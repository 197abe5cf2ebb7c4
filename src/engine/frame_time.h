#pragma once
// Frame time: scaled and unscaled deltas, the fixed physics step, the frame count.

namespace ms {

/// Frame time. Inside a physics step delta() is the fixed step.
class Time {
 public:
  static constexpr double kFixedStep = 1.0 / 60.0;
  static constexpr int kMaxStepsPerFrame = 8;
  /// Seconds since the previous frame times the time scale.
  float delta() const { return inStep_ ? static_cast<float>(kFixedStep * scale_) : delta_; }
  float unscaledDelta() const { return unscaledDelta_; }
  float scale() const { return scale_; }
  double time() const { return time_; }
  double unscaledTime() const { return unscaledTime_; }
  long frame() const { return frame_; }
  /// How far the drawing is between the last two physics states (0..1).
  float interpolation() const { return interpolation_; }

 private:
  friend class Game;
  float delta_ = 0;
  float unscaledDelta_ = 0;
  float scale_ = 1;
  double time_ = 0;
  double unscaledTime_ = 0;
  double accumulator_ = 0;
  long frame_ = 0;
  float interpolation_ = 0;
  bool inStep_ = false;
};

}  // namespace ms
