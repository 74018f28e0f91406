// One SVG raster being made for a texture, on a worker or the main thread: read from the raster
// cache on disk, else rasterized (a large picture in bands on several threads at once), then tinted.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

struct SDL_Surface;

namespace engine {

// One raster to make, shared by the texture and the thread making it.
struct RasterJob {
  std::shared_ptr<const std::string> svg;
  int width = 0, height = 0;
  SDL_Surface* result = nullptr;
  bool opaque = false;
  RasterJob() = default;
  RasterJob(const RasterJob&) = delete;
  RasterJob& operator=(const RasterJob&) = delete;
  ~RasterJob();

  // Any thread: the cache on disk first, else the rasterizer (and the entry written for next time
  // from a copy, by a worker once the game is up, so nobody waits for the disk).
  void Run();

  // Multiplies the colour channels by the tint exactly as a tinted copy does, (c × t) / 255.
  void Tint();

  // A large picture as horizontal bands made at once by the workers and this thread (which makes
  // every band nobody has started), joined into one surface. Null when it is small or its bands
  // cannot be made (then it is made in one piece).
  SDL_Surface* RasterizeInBands();

  uint32_t tint = 0xFFFFFF;           // baked in once made (0xRRGGBB; white: none)
  std::atomic<bool> urgent{false};  // bands go to the workers' urgent queue
  bool storeAfterUpload = false;    // made here, for the cache once uploaded
};

}  // namespace engine
