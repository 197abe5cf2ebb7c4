#pragma once
// The backdrop: the layers at the back of the picture that the camera carries and that keep
// their place in the view (a sky, a glow, a field of stars) drawn once into one opaque texture
// of the view's size and copied, without blending, in place of clearing and drawing them every
// frame. The software renderer blends every layer pixel by pixel, so this saves most of the
// cost of the layers that cover the whole view. A new layer joins at once; one that changes
// leaves and joins again once it has kept its state for a few frames, so a layer that moves
// in the view is drawn as before. Any change of a layer in the backdrop, of the view's size
// or of the clear colour draws the backdrop anew.

#include <SDL2/SDL.h>

#include <array>
#include <unordered_map>
#include <vector>

#include "engine/math.h"

namespace ms {

class BackdropCache {
 public:
  /// What a layer looks like in the view this frame: its component and the values that decide
  /// its pixels (sprite, size, tint, placement in the view, ...).
  struct Layer {
    const void* component = nullptr;
    const void* sprite = nullptr;
    std::array<float, 13> state{};
    bool operator==(const Layer&) const = default;
  };

  BackdropCache() = default;
  ~BackdropCache();
  BackdropCache(const BackdropCache&) = delete;
  BackdropCache& operator=(const BackdropCache&) = delete;

  /// Records the layer's state this frame (once per frame); true when it has kept it long enough
  /// to join the backdrop.
  bool settled(const Layer& layer, long frame);
  /// Forgets the layers not seen this frame.
  void endFrame(long frame);

  /// True when the texture holds exactly these layers at this size over this clear colour.
  bool holds(const std::vector<Layer>& layers, SDL_Point size, Color clear) const;
  /// Starts drawing a new backdrop: the renderer draws into the texture, cleared to the colour.
  /// False when the renderer cannot draw into a texture (then nothing changes).
  bool begin(SDL_Renderer* renderer, const std::vector<Layer>& layers, SDL_Point size, Color clear);
  /// Ends drawing the backdrop: the renderer draws into its own target again.
  void end(SDL_Renderer* renderer);
  /// Copies the backdrop over the whole target.
  void draw(SDL_Renderer* renderer) const;

  /// Pixel memory of the texture (4 bytes a pixel).
  std::size_t bytes() const;

 private:
  struct Seen {
    Layer layer;
    int steadyFrames = 0;
    long lastFrame = -1;
  };
  std::unordered_map<const void*, Seen> seen_;
  SDL_Texture* texture_ = nullptr;
  SDL_Point size_{0, 0};
  std::vector<Layer> layers_;
  Color clear_;
  bool valid_ = false;
};

}  // namespace ms
