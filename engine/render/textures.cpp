// The textures' registry: the cache by source and size, every texture alive, the raster scale
// and the frame counters that decide which pictures stay on the GPU.
#include <SDL.h>

#include <string>
#include <unordered_map>

#include "engine/render/texture.h"
#include "engine/render/texture_loader.h"

namespace engine {

float g_rasterScale = 1;
bool g_freeAfterUpload = true;
uint64_t g_frame = 0;
uint64_t g_sceneFrame = 0;
size_t g_shownCopyBytes = 0;

std::unordered_set<Texture*>& Live() {
  static auto* live = new std::unordered_set<Texture*>;
  return *live;
}

namespace {

// Both the cache and the live set live for the whole run (never destroyed), so textures held in
// other static objects can still unregister at exit.
std::unordered_map<std::string, std::shared_ptr<Texture>>& Cache() {
  static auto* cache = new std::unordered_map<std::string, std::shared_ptr<Texture>>;
  return *cache;
}

std::string KeyOf(const std::string& source, Vec2 size) {
  return source + "@" + std::to_string(size.x) + "x" + std::to_string(size.y);
}

}  // namespace

namespace Textures {

std::shared_ptr<Texture> Load(const std::string& path, Vec2 designSize) {
  auto key = KeyOf(path, designSize);
  auto& cache = Cache();
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  auto t = TextureLoader::File(path, designSize);
  cache[key] = t;  // placeholders too, so a missing file logs once
  return t;
}

std::shared_ptr<Texture> FromSvg(const std::string& key, const std::string& svgText, Vec2 designSize) {
  auto k = KeyOf("svg:" + key, designSize);
  auto& cache = Cache();
  if (auto it = cache.find(k); it != cache.end()) return it->second;
  auto t = TextureLoader::Svg(key, svgText, designSize);
  cache[k] = t;
  return t;
}

Texture* White() {
  static std::shared_ptr<Texture> white = [] {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_ARGB8888);
    *static_cast<uint32_t*>(s->pixels) = 0xFFFFFFFFu;
    return Texture::FromSurface(s, "white");
  }();
  return white.get();
}

void SetRasterScale(float scale) {
  if (scale > 0) g_rasterScale = scale;
}
float RasterScale() { return g_rasterScale; }

void ReleaseGpu() {
  for (Texture* t : Live()) t->ReleaseGpu();
}

size_t GpuBytes(size_t* cpuBytes) {
  size_t gpu = 0, cpu = 0;
  for (Texture* t : Live()) {
    size_t size = static_cast<size_t>(t->pixelWidth()) * t->pixelHeight() * 4;
    gpu += t->onGpu() ? size : 0;
    cpu += t->hasPixels() ? size : 0;
  }
  if (cpuBytes) *cpuBytes = cpu;
  return gpu;
}

void BeginScene() { g_sceneFrame = g_frame; }
size_t ReleaseLeftBehind() { return TextureLoader::ReleaseListedBefore(g_sceneFrame); }

int Rasterizing() {
  int n = 0;
  for (Texture* t : Live()) n += t->rasterizing();
  return n;
}
void SetFreeAfterUpload(bool free) { g_freeAfterUpload = free; }
void BeginFrame() { ++g_frame; }

void ClearCache() { Cache().clear(); }
size_t CachedCount() { return Cache().size(); }

}  // namespace Textures
}  // namespace engine
