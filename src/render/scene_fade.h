#pragma once
// The scene fade: when the scene changes, the last picture of the old scene is kept in one
// texture of the view's size and drawn over the new scene's frames, its alpha falling from 1 to
// 0 over kSeconds of unscaled time, so the new scene appears out of the old picture. Nothing
// waits for it: the new scene runs from its first frame; only the drawing changes. The texture
// lives only while fading. A scene loaded at once (start-up) has no old picture and shows as is.

#include <SDL2/SDL.h>

#include <cstddef>

namespace ms {

class SceneFade {
 public:
  static constexpr double kSeconds = 0.25;

  SceneFade() = default;
  ~SceneFade();
  SceneFade(const SceneFade&) = delete;
  SceneFade& operator=(const SceneFade&) = delete;

  /// Keeps what the renderer's target shows now (its size is size) as the old picture.
  void capture(SDL_Renderer* renderer, SDL_Point size);
  /// Starts fading out of the captured picture at this unscaled time (none captured: no fade).
  void start(double now);
  /// Ends the fade once its time is over and releases the picture when not fading (also a
  /// picture kept for a scene change that did not come).
  void update(double now);
  /// Draws the old picture over the whole target at its alpha for this time (when fading).
  void draw(SDL_Renderer* renderer, double now);

  bool fading() const { return fading_; }
  /// Pixel memory held (4 bytes a pixel).
  std::size_t bytes() const;

 private:
  void release();

  SDL_Texture* texture_ = nullptr;
  SDL_Point size_{0, 0};
  bool fading_ = false;
  double start_ = 0;
};

}  // namespace ms
