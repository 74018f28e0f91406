// The drawing back end: one SDL renderer (a window's, or a software one drawing into a surface
// when headless) and the per-frame draw of the World: each camera's world draws, then the UI.
// Main thread only.
#pragma once
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/render/draw_list.h"
#include "engine/render/texture.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;

namespace engine {

class Camera;

class Renderer {
 public:
  static Renderer& Get();

  /// Creates the renderer. `window` null = headless: a software renderer drawing into a
  /// `width`×`height` surface (screenshots work without a display). With a window: accelerated,
  /// falling back to software. Returns false (and logs) when no renderer can be made.
  bool Init(SDL_Window* window, int width, int height);
  /// Frees every texture, font and the renderer. Safe to call twice.
  void Shutdown();
  bool initialized() const { return sdl_ != nullptr; }

  /// Draws the World and presents: cameras by depth (world draws sorted by sorting layer, order,
  /// submission), then screen-space canvases by sort order and hierarchy, then the letterbox bars.
  void DrawFrame();
  /// Writes what was last drawn to a PNG file. False (and logs) on failure.
  bool SaveScreenshot(const std::string& pngPath);
  /// Reads one pixel of what was last drawn, in output pixels from the top left (tests, tools).
  Color ReadPixel(int x, int y);

  /// The output size in pixels (the window's drawable size, or the headless surface).
  Vec2 ScreenSize() const { return {static_cast<float>(width_), static_cast<float>(height_)}; }
  /// Follows a window resize; headless: makes a new surface of that size.
  void Resize(int w, int h);
  /// The 16:9 game frame inside the output, in output pixels from the top left; the rest is bars.
  Rect Viewport() const { return viewport_; }
  /// Output pixels per reference pixel (the 1920×1080 frame): art is rasterized at this scale.
  float UiScale() const { return viewport_.h / kReferenceHeight; }
  /// Window pixels → output pixels (they differ on high-DPI windows); 1 when headless.
  Vec2 WindowToOutputScale() const { return windowToOutput_; }
  /// Colour of the bars outside the game frame.
  Color letterboxColor = Color::Black();
  /// Shown in the bar under the game frame when the bars are tall (a window held upright), so
  /// the empty part of the screen says what to do; none: plain bars.
  Sprite barPicture;

  SDL_Renderer* sdl() { return sdl_; }
  bool headless() const { return surface_ != nullptr; }

  /// The reference resolution the UI is laid out in and the world frame keeps the aspect of.
  static constexpr float kReferenceWidth = 1920.f;
  static constexpr float kReferenceHeight = 1080.f;

  /// Milliseconds a frame may wait for pictures not rasterized yet; those still missing then are
  /// left out of that frame and come in a later one. Negative (headless: every screenshot is
  /// whole) waits for all. The first frame of a run always waits for all: it has nothing else.
  double pictureWaitMillis = -1;
  /// Milliseconds the last frame spent making (or waiting for) pictures not rasterized before.
  double lastPrepareMillis() const { return prepareMillis_; }
  /// Milliseconds the last DrawFrame took, its picture making and presenting included.
  double lastDrawMillis() const { return drawMillis_; }

  /// Draw lists of the last frame (reused every frame; exposed for tests and tools).
  DrawList& worldList() { return world_; }
  DrawList& screenList() { return screen_; }

 private:
  void UpdateViewport();
  void Render();
  void DrawWorld(Camera& camera);
  void DrawScreenSpace();
  void DrawBarPicture();
  void PrepareTextures();
  void ReleaseUnused();
  /// Marks the draws of the frame hidden under opaque pictures drawn after them (they are neither
  /// waited for nor drawn). `assumeMissingOpaque`: pictures not made yet count as opaque where
  /// they could be (true while deciding what to make first). True when it assumed so somewhere.
  bool FindHidden(bool assumeMissingOpaque);

  SDL_Renderer* sdl_ = nullptr;
  SDL_Window* window_ = nullptr;
  SDL_Surface* surface_ = nullptr;
  int width_ = 1920, height_ = 1080;  // until Init: conversions still have a frame to work in
  Rect viewport_{0, 0, 1920, 1080};
  Vec2 windowToOutput_{1, 1};
  DrawList world_;
  DrawList screen_;
  std::vector<unsigned char> hiddenWorld_, hiddenScreen_;  // per command of the lists
  // Opaque pictures of this frame cover the whole game frame: the cameras' background fills,
  // drawn under them, would only cost a pass over every pixel.
  bool frameCovered_ = false;
  double prepareMillis_ = 0;
  double drawMillis_ = 0;
  bool drewOnce_ = false;
  size_t uploadedSinceTrim_ = 0;  // bytes of pictures prepared since memory was last handed back
};

}  // namespace engine
