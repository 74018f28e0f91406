// Pictures: textures loaded from PNG or SVG (files or text made by code), cached by source and
// size, and sprites (an area of a texture with a pivot and a pixels-per-unit). SVG art is
// rasterized at the scale it is shown (the window's size over 1920×1080) and again when that
// scale changes, so it stays crisp. A missing or broken picture logs once and shows magenta.
#pragma once
#include <memory>
#include <string>

#include "engine/math.h"

struct SDL_Texture;
struct SDL_Surface;

namespace engine {

class Texture {
 public:
  /// Takes ownership of `surface` (any format). The texture has the surface's pixel size.
  static std::shared_ptr<Texture> FromSurface(SDL_Surface* surface, std::string name);
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  /// Size in design pixels (PNG pixels, SVG user units): what sprites measure themselves in.
  Vec2 designSize() const { return designSize_; }
  /// Size of the raster in pixels (design size × raster scale for SVG).
  int pixelWidth() const;
  int pixelHeight() const;
  const std::string& name() const { return name_; }
  /// True when the source could not be read and this is the magenta stand-in.
  bool placeholder() const { return placeholder_; }

  /// The SDL texture for the current renderer; re-rasterizes SVG whose scale is out of date.
  /// Null when no renderer exists.
  SDL_Texture* sdl();
  /// A grey copy (same alpha), made on first use; used to draw grey amounts.
  SDL_Texture* grey();
  /// The pixels (ARGB8888) the SDL textures are made from.
  SDL_Surface* surface() const { return surface_; }
  /// Drops the SDL textures (renderer shut down); they are made again on demand.
  void ReleaseGpu();

 private:
  friend struct TextureLoader;
  Texture() = default;
  void SetSurface(SDL_Surface* s);

  std::string name_;
  Vec2 designSize_;
  SDL_Surface* surface_ = nullptr;
  SDL_Texture* tex_ = nullptr;
  SDL_Texture* grey_ = nullptr;
  bool placeholder_ = false;
  // SVG sources are kept to rasterize again at another scale.
  bool svg_ = false;
  std::string svgText_;
  float rasterScale_ = 1;
};

/// An area of a texture drawn at pixelsPerUnit design pixels per world unit. Cheap to copy.
struct Sprite {
  std::shared_ptr<Texture> texture;
  Rect uv{0, 0, 1, 1};           ///< area of the texture, (0,0) = top left, in [0, 1]
  Vec2 pivot{0.5f, 0.5f};        ///< the point placed at the transform, (0,0) = bottom left
  float pixelsPerUnit = 100;     ///< design pixels per world unit
  /// A name for logs and tests (usually the file path).
  std::string name;

  explicit operator bool() const { return static_cast<bool>(texture); }
  bool operator==(const Sprite& o) const { return texture == o.texture && uv.x == o.uv.x && uv.y == o.uv.y && uv.w == o.uv.w && uv.h == o.uv.h; }
  /// Size of the area in design pixels.
  Vec2 size() const;
  /// Size in world units.
  Vec2 worldSize() const { return size() / pixelsPerUnit; }

  /// A PNG or SVG file (by extension). `designSize` (SVG only) overrides the SVG's own size;
  /// one of its sides may be 0 to keep the aspect. Cached by (path, designSize).
  static Sprite Load(const std::string& path, float pixelsPerUnit = 100, Vec2 pivot = {0.5f, 0.5f},
                     Vec2 designSize = {});
  /// SVG text made by code, cached under `key` (and designSize): the same key gives the same
  /// texture without parsing again, so keys must change when the text does.
  static Sprite FromSvg(const std::string& key, const std::string& svgText, float pixelsPerUnit = 100,
                        Vec2 pivot = {0.5f, 0.5f}, Vec2 designSize = {});
  /// An area of another sprite's texture, in design pixels from its top left.
  static Sprite Sub(const Sprite& sheet, Rect designPixels, Vec2 pivot = {0.5f, 0.5f});
};

namespace Textures {
/// The cached texture of a file (PNG or SVG); never null (a placeholder when unreadable).
std::shared_ptr<Texture> Load(const std::string& path, Vec2 designSize = {});
/// The cached texture of SVG text under `key`; never null.
std::shared_ptr<Texture> FromSvg(const std::string& key, const std::string& svgText, Vec2 designSize = {});
/// A 1×1 white texture: solid rectangles and images without a sprite.
Texture* White();
/// The scale SVG is rasterized at (the renderer sets it to its UI scale); changing it makes SVG
/// textures rasterize again when next drawn.
void SetRasterScale(float scale);
float RasterScale();
/// Drops every SDL texture (renderer shutdown). Cached pictures stay and come back on demand.
void ReleaseGpu();
/// Forgets the cache (textures still held by sprites live on).
void ClearCache();
/// Number of cached sources.
size_t CachedCount();
/// Where a relative asset path is looked for after the working folder (the source tree).
std::string ResolvePath(const std::string& path);
}  // namespace Textures

}  // namespace engine
