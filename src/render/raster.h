#pragma once
// A small anti-aliased vector rasteriser for the sprite library. Paths are filled with the
// non-zero winding rule (solid contours one way round, holes the other); coverage is exact
// along x and sampled on 16 sub-rows along y. Pixels are premultiplied RGBA floats until the
// final conversion to 8-bit straight alpha for a texture.

#include <cstdint>
#include <vector>

#include "engine/math.h"

namespace ms::raster {

/// One contour in pixel coordinates (x right, y down); closed implicitly.
using Contour = std::vector<Vec2>;
/// Contours filled together with the non-zero rule.
using Path = std::vector<Contour>;

/// A premultiplied colour.
struct Pixel {
  float r = 0;
  float g = 0;
  float b = 0;
  float a = 0;
};

struct GradientStop {
  float t = 0;
  Color color;
};

/// What a fill paints: one colour, a linear gradient from `from` to `to`, or a radial gradient
/// around `from` with `radius` (pixel coordinates).
struct Paint {
  enum class Kind { Solid, Linear, Radial };
  Kind kind = Kind::Solid;
  Color color;
  std::vector<GradientStop> stops;  ///< sorted by t, for the gradients
  Vec2 from;
  Vec2 to;
  float radius = 1;
  /// The vertical radius of a radial gradient drawn squeezed (an ellipse); 0: radius.
  float radiusY = 0;

  /// The straight (not premultiplied) colour at a pixel centre.
  Color at(Vec2 p) const;
};

/// A premultiplied RGBA image.
class Raster {
 public:
  Raster(int width, int height);
  int width() const { return width_; }
  int height() const { return height_; }
  Pixel& at(int x, int y) { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }
  const Pixel& at(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }

  /// Paints the path over this image with the paint, times opacity.
  void fill(const Path& path, const Paint& paint, float opacity = 1);
  /// Paints through a coverage mask (mw x mh values in [0, 1]) whose top-left pixel lands on
  /// (x0, y0) of this image.
  void fillMask(const std::vector<float>& mask, int mw, int mh, int x0, int y0, const Paint& paint,
                float opacity = 1);
  /// Paints another image of the same size over this one.
  void composite(const Raster& top, float opacity = 1);
  /// Gaussian-like blur (three box passes) with this sigma in pixels; outside counts as clear.
  void blur(float sigma);
  /// The alpha of this image grown by radius pixels (soft edge), as a mask in [0, 1].
  std::vector<float> dilatedAlpha(float radius) const;
  /// 8-bit straight-alpha ARGB words (alpha in the top byte), row after row, at outW x outH:
  /// the image itself at its own size, else resampled bilinearly (smooth images stretched).
  std::vector<std::uint32_t> toArgb8(int outW, int outH) const;
  /// Only the rows firstRow .. firstRow + rows - 1 of that picture (a band of a large one).
  std::vector<std::uint32_t> toArgb8(int outW, int outH, int firstRow, int rows) const;

 private:
  int width_;
  int height_;
  std::vector<Pixel> pixels_;
};

// ---- path builders (any coordinates; callers transform) ----

/// Signed area (positive when counter-clockwise with y up).
float signedArea(const Contour& c);
/// Makes the contour run counter-clockwise (y up) when positive is true, clockwise otherwise.
void orient(Contour& c, bool positive);
/// A circle or ellipse as a polygon with enough segments for `pixels` of radius.
Contour ellipse(Vec2 center, float rx, float ry, int segments);
/// A rectangle, rounded by radius (clamped to half the shorter side).
Contour roundedRect(Vec2 center, Vec2 size, float radius, int cornerSegments);
/// The outline of a polyline of the given width, as positive contours (quads and round joins).
Path strokePolyline(const Contour& points, float width, bool closed, int capSegments);

}  // namespace ms::raster
