/*
 * Turns polygon paths into pixels on the CPU. fill() cuts each pixel row into sub-rows, finds
 * where the edges cross them, adds the spans inside the winding rule to the row's coverage and
 * blends the paint through paintOver(). Images stay premultiplied through blur(), composite() and
 * dilatedAlpha(), and toArgb8() divides the alpha back out at the end. The builders after that
 * produce contours whose direction matters, because overlapping contours of opposite direction
 * cancel each other.
 */
#include "render/raster.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ms::raster {

namespace {

// Each sub-row carries 1/16 of a pixel's coverage, so a horizontal edge can only move coverage in
// steps of 0.0625.
constexpr int kSubRows = 16;
constexpr float kPi = std::numbers::pi_v<float>;

struct Crossing {
  float x = 0;
  int winding = 0;
};

Color lerp(const Color& a, const Color& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
          a.a + (b.a - a.a) * t};
}

// Holds the end colours outside the range of the stops and relies on them being sorted. With stops
// at 0 and 0.5, a t of 0.2 lies 0.4 of the way between the two colours.
Color sampleStops(const std::vector<GradientStop>& stops, float t) {
  if (stops.empty()) return {};
  if (t <= stops.front().t) return stops.front().color;
  if (t >= stops.back().t) return stops.back().color;
  for (std::size_t i = 1; i < stops.size(); ++i) {
    if (t <= stops[i].t) {
      const float span = stops[i].t - stops[i - 1].t;
      const float u = span > 0 ? (t - stops[i - 1].t) / span : 1.0f;
      return lerp(stops[i - 1].color, stops[i].color, u);
    }
  }
  return stops.back().color;
}

// Adds the horizontal span [xa, xb) with the given weight to a row: fractional end pixels go to
// `partial`, whole pixels to the running sum `delta`.
void addSpan(std::vector<float>& partial, std::vector<float>& delta, int width, float xa, float xb,
             float weight) {
  // Clamping collapses a span wholly outside the image to nothing. It still lets xb equal width,
  // so delta[ib] needs the extra entry past the last pixel.
  xa = std::clamp(xa, 0.0f, static_cast<float>(width));
  xb = std::clamp(xb, 0.0f, static_cast<float>(width));
  if (xb <= xa) return;
  const int ia = static_cast<int>(xa);
  const int ib = static_cast<int>(xb);
  if (ia == ib) {
    partial[ia] += (xb - xa) * weight;
    return;
  }
  partial[ia] += (static_cast<float>(ia + 1) - xa) * weight;
  // A span from 1.25 to 4.5 adds 0.75 to partial[1] and 0.5 to partial[4], and raises delta at 2
  // and lowers it at 4, so pixels 2 and 3 count as full (all times weight). For neighbouring end
  // pixels the two delta entries cancel.
  delta[ia + 1] += weight;
  delta[ib] -= weight;
  if (ib < width) partial[ib] += (xb - static_cast<float>(ib)) * weight;
}

// One pass of a horizontal box blur of radius r over n values spaced by stride.
void boxPass(Pixel* data, int n, int stride, int r, std::vector<Pixel>& scratch) {
  // Results wait in scratch until the end, because the sliding window still has to subtract the
  // original values behind it.
  scratch.assign(static_cast<std::size_t>(n), Pixel{});
  const float inv = 1.0f / static_cast<float>(2 * r + 1);
  Pixel sum;
  // The first window is centred on pixel 0. Positions outside the line add nothing while the
  // divisor stays 2r + 1, so the image fades towards its borders.
  for (int i = -r; i <= r; ++i) {
    if (i >= 0 && i < n) {
      const Pixel& p = data[static_cast<std::ptrdiff_t>(i) * stride];
      sum.r += p.r, sum.g += p.g, sum.b += p.b, sum.a += p.a;
    }
  }
  for (int i = 0; i < n; ++i) {
    scratch[static_cast<std::size_t>(i)] = {sum.r * inv, sum.g * inv, sum.b * inv, sum.a * inv};
    const int out = i - r;
    const int in = i + r + 1;
    if (out >= 0) {
      const Pixel& p = data[static_cast<std::ptrdiff_t>(out) * stride];
      sum.r -= p.r, sum.g -= p.g, sum.b -= p.b, sum.a -= p.a;
    }
    if (in < n) {
      const Pixel& p = data[static_cast<std::ptrdiff_t>(in) * stride];
      sum.r += p.r, sum.g += p.g, sum.b += p.b, sum.a += p.a;
    }
  }
  for (int i = 0; i < n; ++i) data[static_cast<std::ptrdiff_t>(i) * stride] = scratch[i];
}

// One pass of a vertical box blur of radius r over a w x h image, every column at once and
// row after row (walking a column alone would visit a new cache line at every pixel). Each
// column gets exactly the sums boxPass() would give it. `rows` keeps the original rows still
// to be taken out of the sums (r + 1 of them).
void verticalBoxPass(Pixel* data, int w, int h, int r, std::vector<Pixel>& sums,
                     std::vector<Pixel>& rows) {
  const std::size_t width = static_cast<std::size_t>(w);
  const std::size_t kept = static_cast<std::size_t>(r) + 1;
  sums.assign(width, Pixel{});
  rows.resize(width * kept);
  const float inv = 1.0f / static_cast<float>(2 * r + 1);
  auto add = [&](const Pixel* row) {
    for (std::size_t x = 0; x < width; ++x) {
      sums[x].r += row[x].r, sums[x].g += row[x].g, sums[x].b += row[x].b, sums[x].a += row[x].a;
    }
  };
  // Row 0 starts with rows 0 to r in its sums; the rows above the image count as clear.
  for (int i = 0; i <= r && i < h; ++i) add(data + static_cast<std::ptrdiff_t>(i) * w);
  for (int i = 0; i < h; ++i) {
    Pixel* row = data + static_cast<std::ptrdiff_t>(i) * w;
    // The kept rows form a ring. Row i overwrites the slot of row i - r - 1, which already left
    // the sums: with r = 2 there are three slots, and row 3 takes the one of row 0, subtracted at
    // i = 2.
    Pixel* original = rows.data() + (static_cast<std::size_t>(i) % kept) * width;
    std::copy(row, row + w, original);
    for (std::size_t x = 0; x < width; ++x) {
      row[x] = {sums[x].r * inv, sums[x].g * inv, sums[x].b * inv, sums[x].a * inv};
    }
    const int out = i - r;
    const int in = i + r + 1;
    if (out >= 0) {
      // The image itself already holds the blurred values of this row, so the original must come
      // from the ring.
      const Pixel* gone = rows.data() + (static_cast<std::size_t>(out) % kept) * width;
      for (std::size_t x = 0; x < width; ++x) {
        sums[x].r -= gone[x].r, sums[x].g -= gone[x].g, sums[x].b -= gone[x].b,
            sums[x].a -= gone[x].a;
      }
    }
    // The entering row lies below the one just written and is still original in the image.
    if (in < h) add(data + static_cast<std::ptrdiff_t>(in) * w);
  }
}

// Paints a straight (not premultiplied) colour over a premultiplied pixel at coverage.
void paintOver(Pixel& d, const Color& c, float coverage) {
  // Source-over blending that multiplies the straight colour by its alpha here. Opaque white at
  // coverage 0.5 over a clear pixel stores 0.5 in all four channels.
  const float a = std::clamp(c.a * coverage, 0.0f, 1.0f);
  const float keep = 1.0f - a;
  d.r = c.r * a + d.r * keep;
  d.g = c.g * a + d.g * keep;
  d.b = c.b * a + d.b * keep;
  d.a = a + d.a * keep;
}

}  // namespace

Color Paint::at(Vec2 p) const {
  switch (kind) {
    case Kind::Solid:
      return color;
    case Kind::Linear: {
      const Vec2 d = to - from;
      const float len2 = d.x * d.x + d.y * d.y;
      const Vec2 q = p - from;
      // The projection of the point onto the gradient line: 0 at `from`, 1 at `to`. Values beyond
      // either end are left to sampleStops(), and a gradient of no length takes the colour at 0.
      const float t = len2 > 0 ? (q.x * d.x + q.y * d.y) / len2 : 0.0f;
      return sampleStops(stops, t);
    }
    case Kind::Radial: {
      const Vec2 q = p - from;
      const float ry = radiusY > 0 ? radiusY : radius;
      // Each axis is scaled by its own radius, so t is 1 all along the ellipse: with radius 4 and
      // radiusY 2, both (4, 0) and (0, 2) from the centre give 1.
      const float t = radius > 0 && ry > 0 ? std::hypot(q.x / radius, q.y / ry) : 0.0f;
      return sampleStops(stops, t);
    }
  }
  return color;
}

// Sizes below 1 become 1, so there is a pixel to sample and the resampling clamps keep a valid
// range. The pixels start clear.
Raster::Raster(int width, int height)
    : width_(std::max(1, width)),
      height_(std::max(1, height)),
      pixels_(static_cast<std::size_t>(width_) * height_) {}

void Raster::fill(const Path& path, const Paint& paint, float opacity) {
  float minY = 1e30f;
  float maxY = -1e30f;
  for (const Contour& c : path) {
    for (const Vec2& p : c) {
      minY = std::min(minY, p.y);
      maxY = std::max(maxY, p.y);
    }
  }
  // A path without points leaves minY far above maxY, so it stops here just as a flat one does.
  if (maxY <= minY) return;
  // Only the rows inside the image get buckets; the parts of the path above and below it cost no
  // crossings.
  const int row0 = std::max(0, static_cast<int>(std::floor(minY)));
  const int row1 = std::min(height_, static_cast<int>(std::ceil(maxY)));
  if (row1 <= row0) return;

  // Crossings of every edge with every sub-row it spans, bucketed by sub-row.
  const int subCount = (row1 - row0) * kSubRows;
  std::vector<std::vector<Crossing>> buckets(static_cast<std::size_t>(subCount));
  for (const Contour& c : path) {
    const std::size_t n = c.size();
    if (n < 3) continue;
    for (std::size_t i = 0; i < n; ++i) {
      Vec2 a = c[i];
      Vec2 b = c[(i + 1) % n];
      if (a.y == b.y) continue;
      // Edges running down the image count +1 and those running up -1. After the swap a is the
      // upper end in both cases, and the direction survives only in winding.
      int winding = 1;
      if (a.y > b.y) {
        std::swap(a, b);
        winding = -1;
      }
      // Sub-row k samples y = row0 + (k + 0.5) / kSubRows; take a.y <= y < b.y.
      const float kStart = std::ceil((a.y - static_cast<float>(row0)) * kSubRows - 0.5f);
      // With row0 = 0 an edge from y = 0.25 to 1 covers sub-rows 4 to 15. The half-open range
      // gives a vertex shared by two edges to just one of them, so a contour passing through it is
      // not counted twice.
      const float kEnd = std::ceil((b.y - static_cast<float>(row0)) * kSubRows - 0.5f);
      const int k0 = std::max(0, static_cast<int>(kStart));
      const int k1 = std::min(subCount, static_cast<int>(kEnd));
      const float slope = (b.x - a.x) / (b.y - a.y);
      for (int k = k0; k < k1; ++k) {
        const float y = static_cast<float>(row0) + (static_cast<float>(k) + 0.5f) / kSubRows;
        buckets[static_cast<std::size_t>(k)].push_back({a.x + (y - a.y) * slope, winding});
      }
    }
  }

  std::vector<float> partial(static_cast<std::size_t>(width_) + 1, 0.0f);
  std::vector<float> delta(static_cast<std::size_t>(width_) + 1, 0.0f);
  const float weight = 1.0f / kSubRows;
  for (int row = row0; row < row1; ++row) {
    std::fill(partial.begin(), partial.end(), 0.0f);
    std::fill(delta.begin(), delta.end(), 0.0f);
    bool any = false;
    for (int s = 0; s < kSubRows; ++s) {
      auto& list = buckets[static_cast<std::size_t>((row - row0) * kSubRows + s)];
      if (list.empty()) continue;
      // Crossings left of the image stay in the list: their winding still decides whether the
      // spans reaching into it are filled.
      std::sort(list.begin(), list.end(),
                [](const Crossing& l, const Crossing& r) { return l.x < r.x; });
      int winding = 0;
      for (std::size_t i = 0; i + 1 < list.size(); ++i) {
        winding += list[i].winding;
        // An outer contour with a hole running the other way gives running sums of 1, 0, 1, 0 over
        // four crossings: two filled spans with the hole left out.
        if (winding != 0) {
          addSpan(partial, delta, width_, list[i].x, list[i + 1].x, weight);
          any = true;
        }
      }
    }
    if (!any) continue;
    float running = 0;
    for (int x = 0; x < width_; ++x) {
      // The running sum of delta gives the whole-pixel coverage at x; partial adds the fractions
      // of spans that start or end inside this pixel.
      running += delta[static_cast<std::size_t>(x)];
      const float coverage = std::clamp(running + partial[static_cast<std::size_t>(x)], 0.0f, 1.0f);
      // Coverage this low is far below one step of an 8-bit channel, so the paint is not evaluated
      // for it.
      if (coverage <= 0.0005f) continue;
      paintOver(at(x, row),
                paint.at({static_cast<float>(x) + 0.5f, static_cast<float>(row) + 0.5f}),
                coverage * opacity);
    }
  }
}

// The mask may hang over any border of the image; what falls outside is skipped. The paint is
// sampled in this image's coordinates, not the mask's, so its gradient points must be given in the
// image's. The mask must hold mw * mh values.
void Raster::fillMask(const std::vector<float>& mask, int mw, int mh, int x0, int y0,
                      const Paint& paint, float opacity) {
  for (int my = 0; my < mh; ++my) {
    const int y = y0 + my;
    if (y < 0 || y >= height_) continue;
    for (int mx = 0; mx < mw; ++mx) {
      const int x = x0 + mx;
      if (x < 0 || x >= width_) continue;
      const float coverage = mask[static_cast<std::size_t>(my) * mw + mx];
      if (coverage <= 0.0005f) continue;
      paintOver(at(x, y), paint.at({static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f}),
                coverage * opacity);
    }
  }
}

void Raster::composite(const Raster& top, float opacity) {
  // An image of another size leaves this one unchanged.
  if (top.width_ != width_ || top.height_ != height_) return;
  for (std::size_t i = 0; i < pixels_.size(); ++i) {
    const Pixel& s = top.pixels_[i];
    Pixel& d = pixels_[i];
    const float a = s.a * opacity;
    const float keep = 1.0f - a;
    // The source colour already contains its own alpha, so it is scaled by the opacity alone;
    // multiplying by s.a again would darken soft edges.
    d.r = s.r * opacity + d.r * keep;
    d.g = s.g * opacity + d.g * keep;
    d.b = s.b * opacity + d.b * keep;
    d.a = a + d.a * keep;
  }
}

void Raster::blur(float sigma) {
  // A smaller sigma leaves the image as it is. The radius comes from solving r(r + 1) = sigma
  // squared: sigma 2 gives 1.56, rounded to 2.
  if (sigma < 0.3f) return;
  // Three box passes of radius r give a variance of r(r + 1).
  const int r =
      std::max(1, static_cast<int>(std::lround((std::sqrt(1.0f + 4.0f * sigma * sigma) - 1) / 2)));
  std::vector<Pixel> scratch;
  std::vector<Pixel> rows;
  for (int pass = 0; pass < 3; ++pass) {
    // Rows and columns can alternate because the two directions of a box blur do not depend on
    // each other. Both helpers size the shared scratch themselves, so nothing carries over between
    // them.
    for (int y = 0; y < height_; ++y) boxPass(&at(0, y), width_, 1, r, scratch);
    verticalBoxPass(pixels_.data(), width_, height_, r, scratch, rows);
  }
}

std::vector<float> Raster::dilatedAlpha(float radius) const {
  std::vector<float> out(pixels_.size(), 0.0f);
  std::vector<float> alpha(pixels_.size());
  for (std::size_t i = 0; i < pixels_.size(); ++i) alpha[i] = pixels_[i].a;
  // Weights reach 0 at a distance of radius + 0.5, so neighbours beyond this square cannot
  // contribute.
  const int reach = static_cast<int>(std::ceil(radius + 0.5f));
  // Each pixel takes the largest of its neighbours' alphas, each weighed by how much of it the
  // disc of the radius covers. Tap by tap over whole rows (the largest does not depend on the
  // order it is taken in).
  for (int dy = -reach; dy <= reach; ++dy) {
    for (int dx = -reach; dx <= reach; ++dx) {
      const float d = std::sqrt(static_cast<float>(dx * dx + dy * dy));
      // The weight falls from 1 to 0 over one pixel around the radius, which makes the soft edge.
      // For radius 2, a distance of 1 weighs 1, a distance of 2 weighs 0.5 and the neighbour at
      // (2, 1) about 0.26.
      const float w = std::clamp(radius + 0.5f - d, 0.0f, 1.0f);
      if (w <= 0) continue;
      // The limits keep x + dx inside the row: dx = -2 starts at x = 2, and dx = 3 stops three
      // pixels before the end. The loop over y does the same for dy.
      const int x0 = std::max(0, -dx);
      const int x1 = std::min(width_, width_ - dx);
      for (int y = std::max(0, -dy); y < std::min(height_, height_ - dy); ++y) {
        float* to = out.data() + static_cast<std::size_t>(y) * width_;
        const float* from = alpha.data() + static_cast<std::size_t>(y + dy) * width_;
        for (int x = x0; x < x1; ++x) to[x] = std::max(to[x], from[x + dx] * w);
      }
    }
  }
  return out;
}

std::vector<std::uint32_t> Raster::toArgb8(int outW, int outH) const {
  return toArgb8(outW, outH, 0, std::max(1, outH));
}

std::vector<std::uint32_t> Raster::toArgb8(int outW, int outH, int firstRow, int rows) const {
  outW = std::max(1, outW);
  outH = std::max(1, outH);
  // The band is cut to the picture: of 10 rows, asking for 5 from row 8 returns 2, and a first row
  // past the end returns an empty vector. Callers must go by the size they get.
  firstRow = std::clamp(firstRow, 0, outH);
  rows = std::clamp(rows, 0, outH - firstRow);
  std::vector<std::uint32_t> out(static_cast<std::size_t>(outW) * rows);
  auto byte = [](float v) {
    // Rounds half away from zero, as std::lround does, without the library call.
    const float x = std::clamp(v, 0.0f, 1.0f) * 255.0f;
    const auto whole = static_cast<std::uint32_t>(x);
    return whole + (x - static_cast<float>(whole) >= 0.5f ? 1u : 0u);
  };
  auto word = [&](const Pixel& p) {
    // Undoes the premultiplication. Nearly clear pixels become black instead of dividing by almost
    // nothing, and byte() clamps a colour that ends up above 1.
    const float inv = p.a > 1e-6f ? 1.0f / p.a : 0.0f;
    return byte(p.a) << 24 | byte(p.r * inv) << 16 | byte(p.g * inv) << 8 | byte(p.b * inv);
  };
  if (outW == width_ && outH == height_) {
    const std::size_t first = static_cast<std::size_t>(firstRow) * outW;
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = word(pixels_[first + i]);
    return out;
  }
  // Pixel centres map onto pixel centres; premultiplied values interpolate without dark fringes.
  struct Sample {
    int i0 = 0, i1 = 0;
    float f = 0;
  };
  auto sample = [](float at, int n) {
    // Positions beyond the first or last pixel centre repeat that pixel; at the last one i0 equals
    // i1, so no read goes past the end.
    const float x = std::clamp(at, 0.0f, static_cast<float>(n - 1));
    Sample s;
    s.i0 = static_cast<int>(x);
    s.i1 = std::min(s.i0 + 1, n - 1);
    s.f = x - static_cast<float>(s.i0);
    return s;
  };
  // Stretching 4 pixels to 8 makes kx 0.5: output pixel 1 samples at 1.5 * 0.5 - 0.5 = 0.25, three
  // quarters of pixel 0 and one quarter of pixel 1.
  const float kx = static_cast<float>(width_) / static_cast<float>(outW);
  const float ky = static_cast<float>(height_) / static_cast<float>(outH);
  // The horizontal samples are the same for each output row, so they are worked out once.
  std::vector<Sample> columns(static_cast<std::size_t>(outW));
  for (int x = 0; x < outW; ++x) {
    columns[static_cast<std::size_t>(x)] =
        sample((static_cast<float>(x) + 0.5f) * kx - 0.5f, width_);
  }
  for (int y = firstRow; y < firstRow + rows; ++y) {
    // y counts in the whole picture and ky comes from its full height, so separately made bands
    // join without a seam.
    const Sample row = sample((static_cast<float>(y) + 0.5f) * ky - 0.5f, height_);
    const float fy = row.f;
    std::uint32_t* dst = out.data() + static_cast<std::size_t>(y - firstRow) * outW;
    for (int x = 0; x < outW; ++x) {
      const Sample& col = columns[static_cast<std::size_t>(x)];
      const float fx = col.f;
      const Pixel& a = at(col.i0, row.i0);
      const Pixel& b = at(col.i1, row.i0);
      const Pixel& c = at(col.i0, row.i1);
      const Pixel& d = at(col.i1, row.i1);
      auto mix = [&](float Pixel::*ch) {
        const float top = a.*ch + (b.*ch - a.*ch) * fx;
        const float bottom = c.*ch + (d.*ch - c.*ch) * fx;
        return top + (bottom - top) * fy;
      };
      dst[x] = word({mix(&Pixel::r), mix(&Pixel::g), mix(&Pixel::b), mix(&Pixel::a)});
    }
  }
  return out;
}

// ---- path builders ----

float signedArea(const Contour& c) {
  // The shoelace sum. The square (0,0), (1,0), (1,1), (0,1) gives +1, and the same points in
  // reverse order give -1.
  float area = 0;
  for (std::size_t i = 0, n = c.size(); i < n; ++i) {
    const Vec2& a = c[i];
    const Vec2& b = c[(i + 1) % n];
    area += a.x * b.y - b.x * a.y;
  }
  return area * 0.5f;
}

void orient(Contour& c, bool positive) {
  if ((signedArea(c) > 0) != positive) std::reverse(c.begin(), c.end());
}

Contour ellipse(Vec2 center, float rx, float ry, int segments) {
  Contour c;
  // Fewer than 8 segments are raised to 8. The first point is not repeated at the end, since
  // contours close themselves.
  segments = std::max(8, segments);
  c.reserve(static_cast<std::size_t>(segments));
  for (int i = 0; i < segments; ++i) {
    const float t = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
    c.push_back({center.x + rx * std::cos(t), center.y + ry * std::sin(t)});
  }
  return c;
}

Contour roundedRect(Vec2 center, Vec2 size, float radius, int cornerSegments) {
  const float hx = std::abs(size.x) / 2;
  const float hy = std::abs(size.y) / 2;
  // At the limit of half the shorter side, the short ends become half circles.
  radius = std::clamp(radius, 0.0f, std::min(hx, hy));
  Contour c;
  if (radius <= 0) {
    c = {{center.x - hx, center.y - hy},
         {center.x + hx, center.y - hy},
         {center.x + hx, center.y + hy},
         {center.x - hx, center.y + hy}};
    return c;
  }
  cornerSegments = std::max(2, cornerSegments);
  // These are the centres of the corner arcs, in the same order around the shape as the plain
  // rectangle above. The straight sides appear by themselves between the end of one arc and the
  // start of the next.
  const Vec2 corners[4] = {{hx - radius, -hy + radius},
                           {hx - radius, hy - radius},
                           {-hx + radius, hy - radius},
                           {-hx + radius, -hy + radius}};
  const float startAngles[4] = {-kPi / 2, 0, kPi / 2, kPi};
  for (int k = 0; k < 4; ++k) {
    for (int i = 0; i <= cornerSegments; ++i) {
      const float t = startAngles[k] + (kPi / 2) * static_cast<float>(i) / cornerSegments;
      c.push_back({center.x + corners[k].x + radius * std::cos(t),
                   center.y + corners[k].y + radius * std::sin(t)});
    }
  }
  return c;
}

Path strokePolyline(const Contour& points, float width, bool closed, int capSegments) {
  Path out;
  const std::size_t n = points.size();
  if (n == 0 || width <= 0) return out;
  const float h = width / 2;
  // A closed line has one more segment, from the last point back to the first. An open line of a
  // single point has none and comes out as one dot.
  const std::size_t segments = closed ? n : n - 1;
  for (std::size_t i = 0; i < segments; ++i) {
    const Vec2 a = points[i];
    const Vec2 b = points[(i + 1) % n];
    const Vec2 d = b - a;
    const float len = std::sqrt(d.x * d.x + d.y * d.y);
    // Repeated points have no direction to build a quad from; the dot at the point covers the
    // place.
    if (len <= 0) continue;
    // The segment's perpendicular, half the width long: a horizontal segment of width 4 gets a
    // quad reaching 2 to each side.
    const Vec2 nrm{-d.y / len * h, d.x / len * h};
    Contour quad{a + nrm, a - nrm, b - nrm, b + nrm};
    // Quads and dots overlap, so they must all run the same way: the non-zero rule then merges
    // them, while opposite directions would cut holes at the joins.
    orient(quad, true);
    out.push_back(std::move(quad));
  }
  // Round joins and caps.
  for (std::size_t i = 0; i < n; ++i) {
    // A dot sits on the end points too, so an open line reaches half its width beyond them.
    Contour dot = ellipse(points[i], h, h, capSegments);
    orient(dot, true);
    out.push_back(std::move(dot));
  }
  return out;
}

}  // namespace ms::raster
