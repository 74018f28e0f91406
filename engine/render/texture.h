// Pictures: textures loaded from PNG or SVG (files or text made by code), cached by source and
// size, and sprites (an area of a texture with a pivot and a pixels-per-unit). SVG art is
// rasterized at the scale it is shown (the window's size over 1920×1080) and again when that
// scale changes, so it stays crisp; UI images ask for a raster at exactly their shown size.
// Rasterizing waits until a picture is first needed and then runs on the worker threads (the
// renderer hands a frame's missing pictures to them all at once), reading the raster cache on
// disk first. Once a picture is on the GPU its CPU pixels are freed; what made them (the SVG
// text, the file's path) stays, to make them again on a scale change or a renderer reset, or
// when a scene left a picture behind and it was dropped from the GPU.
// A missing or broken picture logs once and shows magenta. Main thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math.h"

struct SDL_Texture;
struct SDL_Surface;

namespace engine {

class Task;
struct RasterJob;

class Texture {
 public:
  /// Takes ownership of `surface` (any format). The texture has the surface's pixel size.
  static std::shared_ptr<Texture> FromSurface(SDL_Surface* surface, std::string name);
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  /// Size in design pixels (PNG pixels, SVG user units): what sprites measure themselves in.
  Vec2 designSize() const { return designSize_; }
  /// Size of the raster in pixels (design size × raster scale for SVG, or the size asked of a
  /// shown-size copy); known before the raster is made.
  int pixelWidth() const;
  int pixelHeight() const;
  const std::string& name() const { return name_; }
  /// True when the source could not be read and this is the magenta stand-in.
  bool placeholder() const { return placeholder_; }
  /// True when every pixel is fully covered (known once rasterized): drawn upright at full alpha
  /// it is copied, not blended.
  bool opaque() const { return opaque_; }

  /// The SDL texture for the current renderer; re-rasterizes SVG whose scale is out of date and
  /// waits for a raster under way. Null when no renderer exists.
  SDL_Texture* sdl();
  /// A grey copy (same alpha), made on first use; used to draw grey amounts.
  SDL_Texture* grey();
  /// Drops the SDL textures (renderer shut down); they are made again on demand.
  void ReleaseGpu();
  /// Kept on the GPU even when a scene leaves it undrawn (see Textures::ReleaseLeftBehind): for
  /// pictures that must show the moment they are asked for, like the transition's doors.
  bool keepOnGpu = false;
  /// The renderer has it in this frame's draw lists (drawn, or hidden under opaque pictures).
  void MarkListed();

  /// True when sdl() would not have to rasterize or wait.
  bool ready() const;
  /// True when sdl() has its texture already (no raster, no upload); false without a renderer.
  bool onGpu() const;
  /// True while the CPU pixels are kept (before the upload, or for pictures made from a surface).
  bool hasPixels() const { return surface_ != nullptr; }
  /// Starts making the raster on the worker threads when it is missing (returns at once).
  void Prepare(bool urgent = false);
  /// True while a raster asked for is being made (done but not taken yet counts as made).
  bool rasterizing() const;
  /// Waits up to `millis` for a raster under way on a worker. True when ready().
  bool WaitReady(int millis);
  /// Makes the raster on this thread if no worker has started it yet.
  void TryRasterHere();
  /// An SVG texture's copy rasterized at exactly `w`×`h` pixels (same design size, so sprites
  /// measure the same): drawn 1:1 at that size, it is sharp and the cheapest to draw. Copies are
  /// kept with this texture (a few sizes at most); anything else, or a size well beyond the
  /// screen's, returns itself.
  Texture* AtPixelSize(int w, int h);
  /// For the software renderer, which stretches and tints pixel by pixel: this SVG picture
  /// whole at w×h pixels with `tint` (0xRRGGBB) baked in, drawn 1:1 and untinted, the cheapest
  /// copy there is. Null until such a copy is on hand: it is made in the background once the
  /// same size and tint are asked for two frames running (a zoom or a fade under way asks for
  /// new ones every frame and keeps the stretched one); meanwhile the caller draws this one.
  /// `wait`: a frame that must be whole and repeatable makes that copy at once instead. Such
  /// copies hold 64 MB at most in all; beyond that, none are made.
  /// `area` (fractions of the whole, from the top left): a copy of just that part at w×h.
  Texture* ShownCopy(int w, int h, uint32_t tint, bool wait, Rect area = {0, 0, 1, 1});
  /// For the software renderer while a zoom keeps the size changing: this SVG picture at its
  /// own raster size with `tint` baked in, so stretching it needs no tinting pixel by pixel.
  /// Null until made (in the background, from the first ask) or when `tint` is white; within
  /// the same budget as ShownCopy's.
  Texture* TintedCopy(uint32_t tint);

 private:
  friend struct TextureLoader;
  Texture() = default;
  void SetSurface(SDL_Surface* s);
  /// Waits for (or makes) the raster under way and takes its pixels.
  void FinishRaster();
  /// Makes the CPU pixels again after they were freed (SVG: rasterize or read the cache; file:
  /// read it). False when this texture cannot (made from a surface) or it failed.
  bool Remake();
  /// A new copy at w×h with `tint` baked in, kept with the others (null: too many in use).
  Texture* NewCopy(int w, int h, uint32_t tint, Rect area = {0, 0, 1, 1});
  /// Room for `bytes` more of ShownCopy's and TintedCopy's pixels, made by dropping copies not
  /// drawn for a few seconds if need be; false when the budget still does not hold them.
  static bool ReserveShownCopy(size_t bytes);

  std::string name_;
  Vec2 designSize_;
  SDL_Surface* surface_ = nullptr;  // freed once on the GPU when it can be made again
  SDL_Texture* tex_ = nullptr;
  SDL_Texture* grey_ = nullptr;
  int width_ = 0, height_ = 0;      // of the raster, with or without surface_
  bool placeholder_ = false;
  bool opaque_ = false;
  // SVG sources are kept to rasterize again at another scale.
  bool svg_ = false;
  std::shared_ptr<const std::string> svgText_;
  float rasterScale_ = 1;
  int fixedWidth_ = 0, fixedHeight_ = 0;  // shown-size copies: the raster size, whatever the scale
  uint32_t tint_ = 0xFFFFFF;              // baked into a copy's pixels (white: none)
  Rect area_{0, 0, 1, 1};                 // the part of the picture a copy shows
  bool shownCopy_ = false;                // made by ShownCopy (counted against its budget)
  int askedWidth_ = 0, askedHeight_ = 0;  // ShownCopy's last request and its frame
  uint32_t askedTint_ = 0;
  Rect askedArea_;
  uint64_t askedFrame_ = 0;
  std::string filePath_;                   // PNG files, read again when their pixels are needed
  std::shared_ptr<RasterJob> job_;        // a raster under way
  bool storeAfterUpload_ = false;         // new pixels, for the raster cache once uploaded
  int storedWidth_ = 0, storedHeight_ = 0;  // the size they were asked at (the cache's key)
  std::shared_ptr<Task> task_;
  std::vector<std::shared_ptr<Texture>> copies_;  // AtPixelSize
  uint64_t lastUsedFrame_ = 0;
  uint64_t listedFrame_ = 0;  // the last renderer frame that had it in a draw list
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
/// Bytes of pictures on the GPU (and in `cpuBytes`, of CPU pixels still kept).
size_t GpuBytes(size_t* cpuBytes = nullptr);
/// A new scene is active: from now on the draw lists say which pictures it uses.
void BeginScene();
/// Drops the GPU copy of every picture that no draw list has held since BeginScene and that can
/// be made again (from the raster cache, its SVG or its file): the art of the scenes left behind.
/// A picture asked for again is made like a new one. Returns the bytes freed.
size_t ReleaseLeftBehind();
/// Pictures whose raster is under way on the workers.
int Rasterizing();
/// Whether CPU pixels are freed once uploaded (on; tests that read pixels back may turn it off).
void SetFreeAfterUpload(bool free);
/// The renderer starts a frame (shown-size copies drawn in it are kept).
void BeginFrame();
/// Forgets the cache (textures still held by sprites live on).
void ClearCache();
/// Number of cached sources.
size_t CachedCount();
}  // namespace Textures

}  // namespace engine
