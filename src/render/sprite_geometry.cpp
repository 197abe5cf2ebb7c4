/*
 * Turns sprite shapes into contours, boxes and transforms, and keeps no state between calls.
 * shapeContours() picks the builder for a shape's kind and works in the shape's local units;
 * pixelScale only sets how finely curves are split. Outer outlines are oriented one way and holes
 * the other, which is how rings and gears get their openings. instances() and useTransform() say
 * where the contours go, transformed() moves them there, and contourBounds() measures a path
 * before or after that.
 */
#include "render/sprite_geometry.h"

#include <algorithm>
#include <cmath>

namespace ms::sprites {

// Grows with the square root of the radius, so four times the radius takes about twice the
// segments. A radius of 20 gives 31 + 8 = 39; a radius of 0 or less gives 8, raised to the floor
// of 12.
int circleSegments(float radiusPx) {
  const float r = std::max(0.0f, radiusPx);
  return std::clamp(static_cast<int>(kPi * std::sqrt(r * 5.0f)) + 8, 12, 512);
}

namespace {

/// A point at angle t (radians) on a circle of radius r about c.
Vec2 onCircle(Vec2 c, float r, float t) {
  return {c.x + r * std::cos(t), c.y + r * std::sin(t)};
}

// A full ring is two circles of opposite orientation. An arc is a single closed contour, out along
// the outer radius and back along the inner one, so its straight ends come from joining the two
// runs.
void ringContours(const SpriteShape& s, float pixelScale, raster::Path& path) {
  const Vec2 c = s.center;
  const float ro = s.extent.x;
  const float ri = s.extent.y;
  const int seg = circleSegments(ro * pixelScale);
  if (!s.arc) {
    path.push_back(raster::ellipse(c, ro, ro, seg));
    raster::orient(path.back(), true);
    path.push_back(raster::ellipse(c, ri, ri, seg));
    raster::orient(path.back(), false);
    return;
  }
  const float a0 = s.from * kDeg;
  const float a1 = s.to * kDeg;
  // The arc takes its share of the full circle's segments: with seg at 39 a quarter turn gives 9 +
  // 1 = 10 steps, so 11 points on each edge.
  const int n = std::max(2, static_cast<int>(seg * std::abs(a1 - a0) / (2 * kPi)) + 1);
  raster::Contour arc;
  for (int i = 0; i <= n; ++i) {
    arc.push_back(onCircle(c, ro, a0 + (a1 - a0) * static_cast<float>(i) / n));
  }
  for (int i = n; i >= 0; --i) {
    arc.push_back(onCircle(c, ri, a0 + (a1 - a0) * static_cast<float>(i) / n));
  }
  // The direction of the points depends on whether "to" is above or below "from", so it is settled
  // here.
  raster::orient(arc, true);
  path.push_back(std::move(arc));
}

// Tips at extent.x alternate with notches at extent.y, starting with a tip straight up. A count of
// 5 gives 10 points, 36 degrees apart.
raster::Contour starContour(const SpriteShape& s) {
  raster::Contour star;
  const int n = s.count;
  for (int i = 0; i < 2 * n; ++i) {
    const float t = kPi / 2 + kPi * static_cast<float>(i) / n;
    star.push_back(onCircle(s.center, i % 2 == 0 ? s.extent.x : s.extent.y, t));
  }
  raster::orient(star, true);
  return star;
}

/// The toothed outline of a gear: each tooth rises from the root circle to its tip and back,
/// then the root circle runs on to the next tooth.
raster::Contour gearOutline(const SpriteShape& s, float pixelScale) {
  const Vec2 c = s.center;
  const float ro = s.extent.x;
  const float rr = s.extent.y;
  const int n = s.count;
  const float pitch = 2 * kPi / n;
  // About half the root circle's segments go to the gaps between teeth: 96 segments and 12 teeth
  // give 4 a gap. The count must not be 0, as this divides integers.
  const int rootSeg = std::max(1, circleSegments(rr * pixelScale) / n / 2);
  raster::Contour outer;
  for (int i = 0; i < n; ++i) {
    const float a = pitch * static_cast<float>(i);
    // base and tip are widths as fractions of the pitch; hook shifts the tip alone, so the tooth
    // leans. With 12 teeth the pitch is 30 degrees, and a base of 0.5 puts the first tooth's foot
    // from -7.5 to 7.5 and the next one's start at 22.5.
    const float b0 = a - s.base * pitch / 2;
    const float b1 = a + s.base * pitch / 2;
    const float t0 = a - s.tip * pitch / 2 + s.hook * pitch;
    const float t1 = a + s.tip * pitch / 2 + s.hook * pitch;
    outer.push_back(onCircle(c, rr, b0));
    outer.push_back(onCircle(c, ro, t0));
    outer.push_back(onCircle(c, ro, t1));
    outer.push_back(onCircle(c, rr, b1));
    const float next = a + pitch - s.base * pitch / 2;
    // Both ends of the gap are left out: b1 is already in the contour and the next tooth adds its
    // own b0.
    for (int k = 1; k < rootSeg; ++k) {
      outer.push_back(onCircle(c, rr, b1 + (next - b1) * static_cast<float>(k) / rootSeg));
    }
  }
  raster::orient(outer, true);
  return outer;
}

/// The windows cut between a gear's rim and its hub, one between each pair of spokes.
void gearWindows(const SpriteShape& s, float pixelScale, raster::Path& path) {
  const Vec2 c = s.center;
  const float windowOuter = s.extent.y - s.rim;
  const float windowInner = std::max(s.hub, s.hole);
  if (s.spokes <= 0 || s.rim <= 0 || windowOuter <= windowInner + 1e-4f) return;
  const float spokePitch = 2 * kPi / s.spokes;
  const int seg = std::max(2, circleSegments(windowOuter * pixelScale) / s.spokes);
  for (int k = 0; k < s.spokes; ++k) {
    const float a0 = spokePitch * static_cast<float>(k) + kPi / 2;
    const float a1 = a0 + spokePitch;
    // Half a spoke's width as an angle, taken at each radius so that the spoke stays about equally
    // wide from hub to rim: width 2 at radius 10 gives 0.1 radians. The cap keeps the two halves
    // to about 91% of the pitch, so the window's ends cannot cross.
    const float wo = std::min(spokePitch / 2.2f, s.spokeWidth / 2 / windowOuter);
    const float wi = std::min(spokePitch / 2.2f, s.spokeWidth / 2 / windowInner);
    // With neither a hub nor a hole the inner radius is 0 and no window is cut.
    if (windowInner <= 0 || a1 - wi <= a0 + wi) continue;
    raster::Contour window;
    for (int i = 0; i <= seg; ++i) {
      window.push_back(
          onCircle(c, windowOuter, a0 + wo + (a1 - a0 - 2 * wo) * static_cast<float>(i) / seg));
    }
    for (int i = seg; i >= 0; --i) {
      window.push_back(
          onCircle(c, windowInner, a0 + wi + (a1 - a0 - 2 * wi) * static_cast<float>(i) / seg));
    }
    raster::orient(window, false);
    path.push_back(std::move(window));
  }
}

void gearContours(const SpriteShape& s, float pixelScale, raster::Path& path) {
  path.push_back(gearOutline(s, pixelScale));
  gearWindows(s, pixelScale, path);
  if (s.hole > 0) {
    path.push_back(raster::ellipse(s.center, s.hole, s.hole, circleSegments(s.hole * pixelScale)));
    raster::orient(path.back(), false);
  }
}

/// The box the text covers: its capitals' centre sits on "at".
raster::Contour textBox(const SpriteShape& s) {
  const Vec2 c = s.center;
  const float k = s.textSize;
  // The metrics are multiples of textSize. With size 10, ascent 0.8 and cap 0.7 the top lies 4.5
  // above the centre and the baseline 3.5 below it.
  const float top = c.y + (s.textAscent - s.textCap / 2) * k;
  const float w = s.textWidth * k;
  return {{c.x - w / 2, top - s.textHeight * k},
          {c.x + w / 2, top - s.textHeight * k},
          {c.x + w / 2, top},
          {c.x - w / 2, top}};
}

}  // namespace

raster::Path shapeContours(const SpriteShape& s, float pixelScale) {
  raster::Path path;
  const Vec2 c = s.center;
  switch (s.kind) {
    case SpriteShape::Kind::Rect: {
      // Segments for one corner, a quarter of a circle.
      const int seg = std::max(2, circleSegments(s.radius * pixelScale) / 4);
      path.push_back(raster::roundedRect(c, s.extent, s.radius, seg));
      raster::orient(path.back(), true);
      break;
    }
    case SpriteShape::Kind::Ellipse: {
      // The larger radius decides, so the flatter axis never makes the curve coarser.
      const float r = std::max(std::abs(s.extent.x), std::abs(s.extent.y));
      path.push_back(raster::ellipse(c, s.extent.x, s.extent.y, circleSegments(r * pixelScale)));
      raster::orient(path.back(), true);
      break;
    }
    case SpriteShape::Kind::Ring:
      ringContours(s, pixelScale, path);
      break;
    case SpriteShape::Kind::Polygon:
      path.push_back(s.points);
      raster::orient(path.back(), true);
      break;
    case SpriteShape::Kind::Star:
      path.push_back(starContour(s));
      break;
    case SpriteShape::Kind::Gear:
      gearContours(s, pixelScale, path);
      break;
    case SpriteShape::Kind::Line:
      path = raster::strokePolyline(s.points, s.width, s.closed,
                                    circleSegments(s.width / 2 * pixelScale));
      break;
    case SpriteShape::Kind::Text:
      path.push_back(textBox(s));
      break;
    case SpriteShape::Kind::Use:
      break;
  }
  return path;
}

SpriteBounds contourBounds(const raster::Path& path) {
  // Starts inside out, so a path without points returns maxX < minX, which callers can test for.
  SpriteBounds b{1e30f, 1e30f, -1e30f, -1e30f};
  for (const auto& c : path) {
    for (const Vec2& p : c) {
      b.minX = std::min(b.minX, p.x), b.maxX = std::max(b.maxX, p.x);
      b.minY = std::min(b.minY, p.y), b.maxY = std::max(b.maxY, p.y);
    }
  }
  return b;
}

Vec2 shapeCenter(const SpriteShape& s) {
  if (s.kind == SpriteShape::Kind::Polygon || s.kind == SpriteShape::Kind::Line) {
    // These kinds are placed by their points, so the middle of the points' box stands in for a
    // centre; a line's width plays no part.
    const SpriteBounds b = contourBounds({s.points});
    return {(b.minX + b.maxX) / 2, (b.minY + b.maxY) / 2};
  }
  return s.center;
}

std::vector<Affine> instances(const SpriteShape& s) {
  std::vector<Affine> out;
  // The rightmost transform applies first: the shape turns about its pivot, then each copy turns
  // about repeatPivot and shifts by its step. A repeatAngle of 30 with 3 copies turns them by 0,
  // 30 and 60. A repeatCount of 0 gives no instances at all.
  const Affine rot = Affine::rotate(s.rotate, s.hasPivot ? s.pivot : shapeCenter(s));
  for (int i = 0; i < s.repeatCount; ++i) {
    const float k = static_cast<float>(i);
    Affine rep =
        Affine::translate(s.repeatStep * k) * Affine::rotate(s.repeatAngle * k, s.repeatPivot);
    out.push_back(rep * rot);
  }
  if (s.mirror) {
    const Affine m = s.mirror == 'x' ? Affine::scaling({-1, 1}) : Affine::scaling({1, -1});
    // The count is taken before the loop because the loop appends to the same list. Mirroring is
    // about the local origin, not the shape's centre, and doubles the list: 3 copies become 6.
    const std::size_t n = out.size();
    for (std::size_t i = 0; i < n; ++i) out.push_back(m * out[i]);
  }
  return out;
}

Affine useTransform(const SpriteShape& s) {
  // Scales first, then moves, so the offset itself is not scaled.
  return Affine::translate(s.center) * Affine::scaling(s.useScale);
}

// A mirroring transform reverses the direction of all contours alike, so outlines and holes stay
// opposite to each other.
raster::Path transformed(const raster::Path& path, const Affine& m) {
  raster::Path out = path;
  for (auto& c : out) {
    for (Vec2& p : c) p = m.apply(p);
  }
  return out;
}
}  // namespace ms::sprites
