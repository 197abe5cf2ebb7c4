#include "render/sprite_cache.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/threads.h"

namespace ms {

namespace {
// Larger sprites are drawn stretched: a raster costs 16 bytes a pixel.
constexpr int kMaxTexture = 1024;
// Smooth (coarse) sprites lose nothing painted at most this big, however large they are drawn.
constexpr int kMaxCoarse = 512;
// Software textures from this many pixels are drawn by the parts that show, in cells this big.
constexpr long kCoverArea = 160 * 160;
constexpr int kCoverCell = 32;
// Painting ahead: at most this many threads, and rasters of at most this many bytes at once
// (as much as the largest texture's raster, painted alone, takes).
constexpr std::size_t kPainters = 8;
constexpr double kPaintAheadBytes = 16.0 * kMaxTexture * kMaxTexture;

bool isOpaque(const raster::Raster& pixels) {
  for (int y = 0; y < pixels.height(); ++y) {
    for (int x = 0; x < pixels.width(); ++x) {
      if (pixels.at(x, y).a < 0.999f) return false;
    }
  }
  return true;
}

std::size_t bytesOf(const SpriteTexture& t) {
  std::size_t pixels =
      t.texture ? static_cast<std::size_t>(t.width) * static_cast<std::size_t>(t.height) : 0;
  for (const SpriteTexture::Piece& p : t.pieces) {
    pixels += static_cast<std::size_t>(p.rect.w) * static_cast<std::size_t>(p.rect.h);
  }
  return pixels * 4;
}
}  // namespace

SpriteCache::SpriteCache(SDL_Renderer* renderer, const SpriteLibrary& library)
    : renderer_(renderer), library_(library) {
  SDL_RendererInfo info;
  if (renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0) {
    software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  }
}

SpriteCache::~SpriteCache() {
  for (auto& [key, e] : sprites_) destroy(e.tex);
  for (auto& [key, e] : rects_) destroy(e.tex);
}

void SpriteCache::destroy(SpriteTexture& t) {
  if (t.texture) SDL_DestroyTexture(t.texture);
  for (SpriteTexture::Piece& p : t.pieces) SDL_DestroyTexture(p.texture);
  t.texture = nullptr;
  t.pieces.clear();
}

SDL_Texture* SpriteCache::makeTexture(SDL_Renderer* renderer, const raster::Raster& pixels,
                                      int width, int height) {
  if (width <= 0 || height <= 0) {
    width = pixels.width();
    height = pixels.height();
  }
  return makeTexture(renderer, pixels.toArgb8(width, height), width, height);
}

SDL_Texture* SpriteCache::makeTexture(SDL_Renderer* renderer,
                                      const std::vector<std::uint32_t>& argb, int width,
                                      int height) {
  SDL_Texture* t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                     width, height);
  if (!t) return nullptr;
  SDL_UpdateTexture(t, nullptr, argb.data(), width * 4);
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  return t;
}

const SpriteTexture* SpriteCache::get(const SpriteDef& sprite, float sx, float sy) {
  return find(sprite, sx, sy, false);
}

const SpriteTexture* SpriteCache::getUpright(const SpriteDef& sprite, float sx, float sy) {
  return find(sprite, sx, sy, software_);
}

SpriteCache::Plan SpriteCache::plan(const SpriteDef& sprite, float sx, float sy,
                                    bool pieces) const {
  const SpriteBounds& b = sprite.bounds;
  const float bw = std::max(1e-4f, b.width());
  const float bh = std::max(1e-4f, b.height());
  // Key on the pixel size of the natural box, so a sprite drawn at one size is one texture.
  int qx = std::max(1, static_cast<int>(std::lround(std::abs(sx) * sprite.size.x)));
  int qy = std::max(1, static_cast<int>(std::lround(std::abs(sy) * sprite.size.y)));
  // A smooth sprite is painted coarser. The software renderer stretches slowly, so it gets the
  // sprite stretched back to the drawn size once here, as long as that costs no more pixels
  // than the view (a larger layer is clipped to the view and stretched as it is drawn).
  const bool coarse = sprite.detail < 1;
  const float fullW = bw * static_cast<float>(qx) / sprite.size.x;
  const float fullH = bh * static_cast<float>(qy) / sprite.size.y;
  const float viewW = static_cast<float>(target_.x) + 2;
  const float viewH = static_cast<float>(target_.y) + 2;
  const bool stretchHere = coarse && software_ && !once_ && fullW * fullH <= viewW * viewH &&
                           fullW <= 2 * viewW && fullH <= 2 * viewH;
  const float rasterCap = static_cast<float>(coarse ? kMaxCoarse : kMaxTexture);
  if (!stretchHere) {
    const float textureCap = rasterCap / sprite.detail;
    const int cx = std::min(qx, std::max(1, static_cast<int>(textureCap / bw * sprite.size.x)));
    const int cy = std::min(qy, std::max(1, static_cast<int>(textureCap / bh * sprite.size.y)));
    // A capped texture is stretched as it is drawn: never in pieces.
    pieces = pieces && cx == qx && cy == qy && !coarse;
    qx = cx;
    qy = cy;
  }
  Plan p;
  p.key = std::make_tuple(&sprite, qx, qy, pieces);
  const float tx = static_cast<float>(qx) / sprite.size.x;
  const float ty = static_cast<float>(qy) / sprite.size.y;
  p.rx = std::min(tx * sprite.detail, rasterCap / bw);
  p.ry = std::min(ty * sprite.detail, rasterCap / bh);
  if (stretchHere) {
    p.width = std::max(1, static_cast<int>(std::lround(bw * tx)));
    p.height = std::max(1, static_cast<int>(std::lround(bh * ty)));
  }
  return p;
}

SpriteCache::Entry* SpriteCache::lookup(const Plan& p) {
  // A sprite that does not come in pieces has one texture, whoever asks.
  auto it = sprites_.find(p.key);
  if (it == sprites_.end() && std::get<3>(p.key)) {
    it = sprites_.find(
        std::make_tuple(std::get<0>(p.key), std::get<1>(p.key), std::get<2>(p.key), false));
  }
  return it == sprites_.end() ? nullptr : &it->second;
}

SpriteCache::Painted SpriteCache::paint(const Plan& p) const {
  const SpriteDef& sprite = *std::get<0>(p.key);
  const SpriteImage image = library_.rasterise(sprite, p.rx, p.ry);
  Painted out;
  out.width = p.width > 0 ? p.width : image.pixels.width();
  out.height = p.height > 0 ? p.height : image.pixels.height();
  out.bounds = image.bounds;
  out.opaque = !sprite.additive && isOpaque(image.pixels);
  out.argb = image.pixels.toArgb8(out.width, out.height);
  return out;
}

SpriteCache::Entry& SpriteCache::store(const Plan& p, const Painted& painted) {
  const SpriteDef& sprite = *std::get<0>(p.key);
  ++rasterCount_;
  Entry e;
  e.tex.width = painted.width;
  e.tex.height = painted.height;
  e.tex.bounds = painted.bounds;
  e.tex.blend = sprite.additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
  e.tex.opaque = painted.opaque;
  fill(e, painted.argb, std::get<3>(p.key));
  textureBytes_ += bytesOf(e.tex);
  const Key key =
      std::make_tuple(&sprite, std::get<1>(p.key), std::get<2>(p.key), e.tex.texture == nullptr);
  return sprites_.emplace(key, e).first->second;
}

const SpriteTexture* SpriteCache::find(const SpriteDef& sprite, float sx, float sy, bool pieces) {
  const Plan p = plan(sprite, sx, sy, pieces);
  if (gathering_) {
    gathered_.push_back(p);
    return nullptr;
  }
  Entry* e = lookup(p);
  if (!e) e = &store(p, paint(p));
  e->lastUsed = frame_;
  const SpriteTexture& t = e->tex;
  return t.texture || !t.pieces.empty() ? &t : nullptr;
}

void SpriteCache::paintGathered(bool dropOthers) {
  gathering_ = false;
  auto rasterBytes = [](const Plan& p) {
    const SpriteBounds& b = std::get<0>(p.key)->bounds;
    return static_cast<std::size_t>(b.width() * p.rx + 1) *
           static_cast<std::size_t>(b.height() * p.ry + 1) * sizeof(raster::Pixel);
  };
  std::vector<Plan> todo;
  for (const Plan& p : gathered_) {
    if (Entry* held = lookup(p)) {
      held->lastUsed = frame_;
      continue;
    }
    const bool twice = std::any_of(todo.begin(), todo.end(), [&](const Plan& q) {
      return q.key == p.key && q.rx == p.rx && q.ry == p.ry;
    });
    if (!twice) todo.push_back(p);
  }
  gathered_.clear();
  if (dropOthers) dropUnusedSince(frame_);
  if (todo.empty()) return;
  if constexpr (!kThreadsAvailable) {
    for (const Plan& p : todo) {
      if (!lookup(p)) {
        store(p, paint(p)).lastUsed = frame_;
        ++paintedAhead_;
      }
    }
    return;
  }
  // Threads paint them, the largest first so that they finish together, while this thread
  // makes the textures of those done (SDL wants them made here). The paintings under way or
  // waiting for their texture stay within a budget of raster bytes; one larger than the budget
  // is painted alone.
  std::stable_sort(todo.begin(), todo.end(),
                   [&](const Plan& a, const Plan& b) { return rasterBytes(a) > rasterBytes(b); });
  std::mutex mutex;
  std::condition_variable changed;
  std::size_t next = 0;
  std::size_t painting = 0;  // raster bytes being painted
  std::deque<std::pair<std::size_t, Painted>> done;
  auto painter = [&] {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      changed.wait(lock, [&] {
        return next >= todo.size() || painting == 0 ||
               painting + rasterBytes(todo[next]) <= kPaintAheadBytes;
      });
      if (next >= todo.size()) return;
      const std::size_t i = next++;
      painting += rasterBytes(todo[i]);
      lock.unlock();
      Painted painted = paint(todo[i]);
      lock.lock();
      done.emplace_back(i, std::move(painted));
      changed.notify_all();
    }
  };
  const std::size_t count =
      std::min({kPainters, todo.size(),
                static_cast<std::size_t>(std::max(1u, std::thread::hardware_concurrency()))});
  std::vector<JoiningThread> painters;
  for (std::size_t k = 0; k < count; ++k) painters.emplace_back(painter);
  for (std::size_t made = 0; made < todo.size(); ++made) {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [&] { return !done.empty(); });
    std::pair<std::size_t, Painted> finished = std::move(done.front());
    done.pop_front();
    lock.unlock();
    const Plan& p = todo[finished.first];
    if (!lookup(p)) {
      store(p, finished.second).lastUsed = frame_;
      ++paintedAhead_;
    }
    std::vector<std::uint32_t>().swap(finished.second.argb);
    lock.lock();
    painting -= rasterBytes(p);
    changed.notify_all();
  }
}

void SpriteCache::fill(Entry& e, const std::vector<std::uint32_t>& argb, bool pieces) {
  SpriteTexture& t = e.tex;
  if (!pieces || t.opaque || static_cast<long>(t.width) * t.height < kCoverArea) {
    t.texture = makeTexture(renderer_, argb, t.width, t.height);
    if (t.texture) SDL_SetTextureBlendMode(t.texture, t.blend);
    return;
  }
  // Band by band (one row of cells at a time).
  for (int y0 = 0; y0 < t.height; y0 += kCoverCell) {
    const int rows = std::min(kCoverCell, t.height - y0);
    const auto from = argb.begin() + static_cast<std::ptrdiff_t>(y0) * t.width;
    const std::vector<std::uint32_t> band(from, from + static_cast<std::ptrdiff_t>(rows) * t.width);
    for (const CoverRun& run : coverRuns(band, t.width, rows, kCoverCell)) {
      SDL_Texture* piece = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                             SDL_TEXTUREACCESS_STATIC, run.rect.w, run.rect.h);
      if (!piece) continue;
      const std::uint32_t* at =
          band.data() + static_cast<std::size_t>(run.rect.y) * t.width + run.rect.x;
      SDL_UpdateTexture(piece, nullptr, at, t.width * 4);
      SDL_SetTextureBlendMode(piece, t.blend);
      SDL_SetTextureScaleMode(piece, SDL_ScaleModeLinear);
      SDL_Rect rect = run.rect;
      rect.y += y0;
      t.pieces.push_back({piece, rect, run.solid});
    }
  }
}

const SpriteTexture* SpriteCache::roundedRect(int w, int h, int radius) {
  w = std::clamp(w, 1, kMaxTexture);
  h = std::clamp(h, 1, kMaxTexture);
  radius = std::clamp(radius, 0, std::min(w, h) / 2);
  const auto key = std::make_tuple(w, h, radius);
  auto it = rects_.find(key);
  if (it == rects_.end()) {
    raster::Raster pixels(w, h);
    const float fw = static_cast<float>(w);
    const float fh = static_cast<float>(h);
    const int seg = std::clamp(radius / 2 + 4, 4, 64);
    raster::Path path{
        raster::roundedRect({fw / 2, fh / 2}, {fw, fh}, static_cast<float>(radius), seg)};
    raster::Paint white;
    pixels.fill(path, white);
    ++rasterCount_;
    Entry e;
    e.tex.texture = makeTexture(renderer_, pixels);
    e.tex.width = w;
    e.tex.height = h;
    e.tex.bounds = {0, 0, fw, fh};
    textureBytes_ += bytesOf(e.tex);
    it = rects_.emplace(key, e).first;
  }
  it->second.lastUsed = frame_;
  return it->second.tex.texture ? &it->second.tex : nullptr;
}

void SpriteCache::dropUnusedSince(long frame) {
  auto sweep = [&](auto& map) {
    for (auto it = map.begin(); it != map.end();) {
      if (it->second.lastUsed < frame) {
        textureBytes_ -= bytesOf(it->second.tex);
        destroy(it->second.tex);
        it = map.erase(it);
      } else {
        ++it;
      }
    }
  };
  sweep(sprites_);
  sweep(rects_);
}

void SpriteCache::endFrame(int frames) {
  ++frame_;
  // Sweeping is cheap but needless every frame.
  if (frame_ % 60 == 0) dropUnusedSince(frame_ - frames);
}

}  // namespace ms
