#include "engine/render/raster_job.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/render/raster_cache.h"
#include "engine/render/surfaces.h"
#include "engine/render/svg_text.h"
#include "engine/worker_pool.h"

namespace engine {

namespace {

// Pictures of at least this many pixels are made in bands on several threads at once. A size
// rule alone decides (not the number of threads), so a picture comes out the same everywhere.
constexpr int kBandPixels = 256 * 1024;
constexpr int kMaxBands = 4;

}  // namespace

RasterJob::~RasterJob() {
  if (result) SDL_FreeSurface(result);
}

void RasterJob::Run() {
  if ((result = RasterCache::Load(*svg, width, height))) {
    opaque = IsOpaque(result);
    Tint();
    return;
  }
  result = RasterizeInBands();
  if (!result) result = RasterizeSvg(*svg, width, height);
  opaque = IsOpaque(result);
  if (result && !RasterCache::Folder().empty()) {
    // Someone waits for an urgent picture: its pixels go to the cache after their upload
    // instead of being copied now (untinted: the cache holds the picture as drawn).
    if (urgent.load() && tint == 0xFFFFFF) storeAfterUpload = true;
    else if (SDL_Surface* copy = SDL_DuplicateSurface(result)) RasterCache::StoreLater(svg, width, height, copy);
  }
  Tint();
}

void RasterJob::Tint() {
  if (!result || tint == 0xFFFFFF || result->format->format != SDL_PIXELFORMAT_ARGB8888) return;
  uint32_t tr = (tint >> 16) & 0xFF, tg = (tint >> 8) & 0xFF, tb = tint & 0xFF;
  for (int y = 0; y < result->h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(result->pixels) + static_cast<size_t>(y) * result->pitch);
    for (int x = 0; x < result->w; ++x) {
      uint32_t p = row[x];
      uint32_t r = ((p >> 16) & 0xFF) * tr / 255, g = ((p >> 8) & 0xFF) * tg / 255, b = (p & 0xFF) * tb / 255;
      row[x] = (p & 0xFF000000u) | (r << 16) | (g << 8) | b;
    }
  }
}

SDL_Surface* RasterJob::RasterizeInBands() {
  if (width <= 0 || height <= 0) return nullptr;
  int bands = std::min({kMaxBands, static_cast<int>(static_cast<int64_t>(width) * height / kBandPixels), height});
  if (bands < 2) return nullptr;
  struct Band {
    std::string svg;
    int top = 0, rows = 0;
    SDL_Surface* pixels = nullptr;
    std::shared_ptr<Task> task;
  };
  auto parts = std::make_shared<std::vector<Band>>(bands);
  for (int i = 0; i < bands; ++i) {
    Band& b = (*parts)[i];
    b.top = height * i / bands;
    b.rows = height * (i + 1) / bands - b.top;
    b.svg = BandSvg(*svg, width, height, b.top, b.rows);
    if (b.svg.empty()) return nullptr;
  }
  auto priority = urgent.load() ? WorkerPool::Priority::Urgent : WorkerPool::Priority::Background;
  for (int i = 0; i < bands; ++i) {
    Band* b = &(*parts)[i];
    // The task holds the bands, so a worker that starts one late still finds them alive.
    b->task = std::make_shared<Task>([parts, b, w = width] { b->pixels = RasterizeSvg(b->svg, w, b->rows); });
    if (i > 0) WorkerPool::Post(b->task, priority);
  }
  for (auto& b : *parts) b.task->RunOrWait();
  bool whole = true;
  for (auto& b : *parts) whole = whole && b.pixels && b.pixels->w == width && b.pixels->h == b.rows;
  SDL_Surface* out = whole ? SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888) : nullptr;
  for (auto& b : *parts) {
    if (out)
      for (int y = 0; y < b.rows; ++y)
        std::memcpy(static_cast<uint8_t*>(out->pixels) + static_cast<size_t>(b.top + y) * out->pitch,
                    static_cast<const uint8_t*>(b.pixels->pixels) + static_cast<size_t>(y) * b.pixels->pitch,
                    static_cast<size_t>(width) * 4);
    if (b.pixels) SDL_FreeSurface(b.pixels);
    b.pixels = nullptr;
    b.task.reset();
  }
  return out;
}

}  // namespace engine
