// Inside the textures: the loader that builds them, and the state the texture files share (the
// raster scale, the renderer's frame counters, the shown-size copies' bytes, every texture alive).
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>

#include "engine/render/texture.h"

namespace engine {

extern float g_rasterScale;
extern bool g_freeAfterUpload;
extern uint64_t g_frame;  // renderer frames, so shown-size copies in use are never dropped
extern uint64_t g_sceneFrame;  // the first frame of the active scene
extern size_t g_shownCopyBytes;  // pixels held by the software renderer's copies (ShownCopy)

// Every texture alive, so a renderer shutdown can free their SDL textures.
std::unordered_set<Texture*>& Live();

// Builds textures; a friend of Texture so the class keeps no public setters.
struct TextureLoader {
  static size_t ReleaseListedBefore(uint64_t frame);

  static std::shared_ptr<Texture> New(const std::string& name);

  static std::shared_ptr<Texture> Placeholder(const std::string& name, Vec2 designSize);

  // Fills `want` from the SVG's own size when one side (or both) is 0.
  static bool DesignSize(const std::string& text, Vec2 want, Vec2& out);

  // The raster size for the present scale (or the fixed one of a shown-size copy).
  static void PlanSize(Texture& t);

  // Starts a raster job at the planned size (queued for the workers only when `post`).
  static void StartJob(Texture& t, bool post, bool urgent);

  static std::shared_ptr<Texture> Svg(const std::string& name, std::string text, Vec2 want);

  static SDL_Surface* ReadImage(const std::string& path);

  static std::shared_ptr<Texture> File(const std::string& path, Vec2 want);

  static void ReRasterIfNeeded(Texture& t);

  static void DropRaster(Texture& t);
};

}  // namespace engine
