/*
 * Owns the single SDL renderer and turns the active objects into a finished frame. DrawFrame calls
 * Render and then presents; Render refreshes the viewport, fills world_ and screen_, sorts the
 * active cameras, has PrepareTextures upload pictures and mark hidden draws, then paints the
 * cameras, the screen list and the bar picture in that order. viewport_, derived from the output
 * size, feeds the clipping, the raster scale and the hidden-draw test alike. Until Init has
 * succeeded sdl_ is null, and DrawFrame, Resize and Shutdown return at once.
 */
#include "engine/render/renderer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/log.h"
#include "engine/render/camera.h"
#include "engine/render/canvas.h"
#include "engine/render/draw_submission.h"
#include "engine/render/text.h"
#include "engine/render/texture.h"
#include "engine/scene.h"
#include "engine/startup_profile.h"
#include "engine/worker_pool.h"

namespace engine {

Renderer& Renderer::Get() {
  static Renderer r;
  return r;
}

bool Renderer::Init(SDL_Window* window, int width, int height) {
  // A second Init starts from scratch, dropping the old renderer with its textures, which could
  // not be used with a new one.
  if (sdl_) Shutdown();
  // A font library that fails to start is logged but does not stop Init.
  if (!TTF_WasInit() && TTF_Init() != 0) LogError(std::string("SDL_ttf: ") + TTF_GetError());
  IMG_Init(IMG_INIT_PNG);
  window_ = window;
  if (!window) {
    width_ = std::max(1, width);
    height_ = std::max(1, height);
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_ARGB8888);
    if (surface_) sdl_ = SDL_CreateSoftwareRenderer(surface_);
  } else {
    sdl_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (!sdl_) {
      LogWarning(std::string("no accelerated renderer (") + SDL_GetError() + "), drawing in software");
      sdl_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
  }
  if (!sdl_) {
    LogError(std::string("cannot create a renderer: ") + SDL_GetError());
    if (surface_) SDL_FreeSurface(surface_);
    surface_ = nullptr;
    window_ = nullptr;
    return false;
  }
  SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
  UpdateViewport();
  return true;
}

void Renderer::Shutdown() {
  if (!sdl_) return;
  // Textures belong to the renderer, so they go before it; the surface goes after it, because a
  // software renderer still points at its pixels.
  ReleaseGroupTarget();
  Textures::ReleaseGpu();
  Fonts::CloseAll();
  SDL_DestroyRenderer(sdl_);
  sdl_ = nullptr;
  if (surface_) SDL_FreeSurface(surface_);
  surface_ = nullptr;
  window_ = nullptr;
}

void Renderer::Resize(int w, int h) {
  if (!sdl_) return;
  // With a window, w and h are ignored: UpdateViewport asks SDL for the real sizes.
  if (!surface_) {
    UpdateViewport();
    return;
  }
  // A software renderer is bound to its surface: make both again (textures follow on demand).
  ReleaseGroupTarget();
  Textures::ReleaseGpu();
  SDL_DestroyRenderer(sdl_);
  SDL_FreeSurface(surface_);
  width_ = std::max(1, w);
  height_ = std::max(1, h);
  surface_ = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_ARGB8888);
  sdl_ = surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr;
  if (!sdl_) {
    LogError(std::string("cannot resize the headless surface: ") + SDL_GetError());
    return;
  }
  SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
  UpdateViewport();
}

void Renderer::UpdateViewport() {
  if (window_ && sdl_) {
    int ow = 0, oh = 0, ww = 0, wh = 0;
    SDL_GetRendererOutputSize(sdl_, &ow, &oh);
    SDL_GetWindowSize(window_, &ww, &wh);
    // A zero size keeps the last good one, so the viewport never collapses and the divisions below
    // stay valid.
    if (ow > 0 && oh > 0) {
      width_ = ow;
      height_ = oh;
    }
    if (ww > 0 && wh > 0) windowToOutput_ = {static_cast<float>(width_) / ww, static_cast<float>(height_) / wh};
  }
  float w = static_cast<float>(width_), h = static_cast<float>(height_);
  // Fits the largest 16:9 frame: full width first, full height if that is too tall. 2560×1080
  // would need 1440 rows, so the frame becomes 1920×1080 with 320-pixel bars left and right.
  float frameW = w, frameH = w * kReferenceHeight / kReferenceWidth;
  if (frameH > h) {
    frameH = h;
    frameW = h * kReferenceWidth / kReferenceHeight;
  }
  frameW = std::round(frameW);
  frameH = std::round(frameH);
  viewport_ = {std::floor((w - frameW) / 2), std::floor((h - frameH) / 2), frameW, frameH};
  // Art loaded from now on is rasterized for this frame size straight away.
  Textures::SetRasterScale(UiScale());
}

// Uses the same map and frame clip as FindHidden; hiddenWorld_ is only right while the two agree.
void Renderer::DrawWorld(Camera& camera) {
  ClipRect frame = FrameClip(viewport_);
  SDL_Rect clip = ToSdl(frame);
  SDL_RenderSetClipRect(sdl_, &clip);
  // With several cameras, a later one's fill paints over what earlier ones drew inside the frame.
  if (camera.clearBackground && !frameCovered_) {
    // Opaque: a plain fill, not a blend of every pixel with what it covers.
    const Color& bg = camera.backgroundColor;
    SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(sdl_, bg.R8(), bg.G8(), bg.B8(), 255);
    SDL_RenderFillRect(sdl_, &clip);
    SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
  }
  Flush(sdl_, world_, hiddenWorld_, 0, world_.commands().size(), camera.WorldToOutput(), frame);
}

void Renderer::DrawBarPicture() {
  Texture* t = barPicture.texture.get();
  // Height of the bar below the frame. A 1080×1920 output has a 1080×608 frame at y 656, leaving
  // 656 pixels, well over the 384 (a fifth of the height) required.
  float bar = static_cast<float>(height_) - (viewport_.y + viewport_.h);
  if (!t || bar < 0.2f * height_) return;
  // This picture is in neither draw list, so PrepareTextures does not ask for it; it is requested
  // here, and the bar stays plain while there is no texture.
  t->Prepare(true);
  t->TryRasterHere();
  SDL_Texture* st = t->sdl();
  if (!st || t->pixelWidth() <= 0 || t->pixelHeight() <= 0) return;
  // The smaller factor keeps the aspect while staying within 80% of the width and 60% of the bar.
  float k = std::min(0.8f * width_ / t->pixelWidth(), 0.6f * bar / t->pixelHeight());
  float w = t->pixelWidth() * k, h = t->pixelHeight() * k;
  SDL_FRect dst{(width_ - w) / 2, viewport_.y + viewport_.h + (bar - h) / 2, w, h};
  SDL_RenderCopyF(sdl_, st, nullptr, &dst);
}

void Renderer::DrawScreenSpace() {
  Flush(sdl_, screen_, hiddenScreen_, 0, screen_.commands().size(), Affine2{}, FrameClip(viewport_));
}

void Renderer::DrawFrame() {
  if (!sdl_) return;
  auto started = std::chrono::steady_clock::now();
  Render();
  SDL_RenderPresent(sdl_);
  // Set only after a whole frame: until then PrepareTextures ignores the wait budget.
  drewOnce_ = true;
  drawMillis_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
}

void Renderer::Render() {
  // Comes first, since the raster scale, culling and clipping below depend on the current frame
  // size.
  UpdateViewport();
  Textures::BeginFrame();
  ReleaseUnused();
  SDL_RendererInfo info{};
  scratch().softwareCopies = surface_ || (SDL_GetRendererInfo(sdl_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE));
  scratch().copiesWait = pictureWaitMillis < 0 || WorkerPool::Threads() == 0;

  world_.Clear();
  const auto& all = Renderable::All();
  for (size_t i = 0; i < all.size(); ++i) {
    Renderable* r = all[i];
    if (!r->drawnByOwner && r->gameObject() && !r->gameObject()->IsDestroyed() && r->isActiveAndEnabled())
      r->CollectDraws(world_);
  }
  world_.Sort();
  screen_.Clear();
  Canvas::CollectOverlays(screen_);
  auto& cams = scratch().cameras;
  cams.clear();
  for (Camera* c : Camera::All())
    if (c->isActiveAndEnabled() && !c->gameObject()->IsDestroyed()) cams.push_back(c);
  // Lower depth is drawn first and so lies underneath; equal depths keep their order in
  // Camera::All().
  std::stable_sort(cams.begin(), cams.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
  // Needs both lists and the cameras complete: it computes the hidden flags and frameCovered_ that
  // the drawing below reads.
  PrepareTextures();

  SDL_RenderSetClipRect(sdl_, nullptr);
  SDL_SetRenderDrawColor(sdl_, letterboxColor.R8(), letterboxColor.G8(), letterboxColor.B8(), 255);
  SDL_RenderClear(sdl_);

  for (Camera* c : cams) DrawWorld(*c);

  DrawScreenSpace();
  // The bar picture lies outside the frame, so the frame's clip has to go first.
  SDL_RenderSetClipRect(sdl_, nullptr);
  DrawBarPicture();
}

bool Renderer::SaveScreenshot(const std::string& pngPath) {
  if (!sdl_) {
    LogError("screenshot without a renderer");
    return false;
  }
  SDL_Surface* shot = surface_;
  bool own = false;
  if (!surface_) {
    // A window's back buffer is undefined after presenting: draw again and read it back.
    Render();
    shot = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_ARGB8888);
    // Marks the copy as ours to free; the headless surface_ belongs to the renderer and must
    // survive.
    own = true;
    if (!shot || SDL_RenderReadPixels(sdl_, nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels, shot->pitch) != 0) {
      LogError(std::string("cannot read the screen: ") + SDL_GetError());
      if (shot) SDL_FreeSurface(shot);
      return false;
    }
  }
  bool ok = IMG_SavePNG(shot, pngPath.c_str()) == 0;
  if (!ok) LogError("cannot write screenshot \"" + pngPath + "\": " + IMG_GetError());
  if (own) SDL_FreeSurface(shot);
  return ok;
}

Color Renderer::ReadPixel(int x, int y) {
  if (!sdl_ || x < 0 || y < 0 || x >= width_ || y >= height_) return Color::Clear();
  Uint32 p = 0;
  if (surface_) {
    SDL_LockSurface(surface_);
    // Rows are stepped by pitch, in bytes, as they may be padded; each pixel takes 4.
    p = *reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface_->pixels) + y * surface_->pitch + x * 4);
    SDL_UnlockSurface(surface_);
  } else {
    SDL_Rect r{x, y, 1, 1};
    SDL_RenderReadPixels(sdl_, &r, SDL_PIXELFORMAT_ARGB8888, &p, 4);
  }
  // Unpacks ARGB: 0xFF8000FF gives red 128/255, green 0, blue 1, alpha 1.
  return {((p >> 16) & 0xFF) / 255.f, ((p >> 8) & 0xFF) / 255.f, (p & 0xFF) / 255.f, ((p >> 24) & 0xFF) / 255.f};
}

}  // namespace engine
