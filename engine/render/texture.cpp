// A texture's own life: its pixels made or waited for, uploaded to the GPU and dropped again.
#include "engine/render/texture.h"

#include <SDL.h>

#include <cmath>

#include "engine/log.h"
#include "engine/render/raster_cache.h"
#include "engine/render/raster_job.h"
#include "engine/render/renderer.h"
#include "engine/render/surfaces.h"
#include "engine/render/texture_loader.h"
#include "engine/startup_profile.h"
#include "engine/worker_pool.h"

namespace engine {

std::shared_ptr<Texture> Texture::FromSurface(SDL_Surface* surface, std::string name) {
  auto t = TextureLoader::New(name);
  t->SetSurface(ToArgb(surface, false));
  if (!t->surface_) {
    t->placeholder_ = true;
    t->SetSurface(MakePlaceholder());
    t->designSize_ = {64, 64};
  } else {
    t->designSize_ = {static_cast<float>(t->surface_->w), static_cast<float>(t->surface_->h)};
  }
  return t;
}

Texture::~Texture() {
  // Gives back exactly what was added when the copy was made: a 200×100 copy returns 80,000 bytes
  // to the budget.
  if (shownCopy_) g_shownCopyBytes -= static_cast<size_t>(fixedWidth_) * fixedHeight_ * 4;
  ReleaseGpu();
  if (surface_) SDL_FreeSurface(surface_);
  // Live() holds raw pointers, so an entry left behind would dangle.
  Live().erase(this);
}

// Takes ownership of `s`, which must not be the surface already held, since that one is freed
// first. A null leaves width_ and height_ as they were.
void Texture::SetSurface(SDL_Surface* s) {
  ReleaseGpu();
  if (surface_) SDL_FreeSurface(surface_);
  surface_ = s;
  if (s) {
    width_ = s->w;
    height_ = s->h;
  }
}

int Texture::pixelWidth() const { return width_; }
int Texture::pixelHeight() const { return height_; }

void Texture::ReleaseGpu() {
  if (tex_) SDL_DestroyTexture(tex_);
  if (grey_) SDL_DestroyTexture(grey_);
  tex_ = grey_ = nullptr;
}

// The scale test mirrors ReRasterIfNeeded: sdl() would throw away a raster of the old scale, so it
// does not count as ready. Shown-size copies ignore the scale.
bool Texture::ready() const {
  if (svg_ && !placeholder_ && fixedWidth_ == 0 && std::fabs(rasterScale_ - g_rasterScale) >= 1e-3f) return false;
  return tex_ || surface_ || (task_ && task_->done());
}

bool Texture::onGpu() const {
  if (svg_ && !placeholder_ && fixedWidth_ == 0 && std::fabs(rasterScale_ - g_rasterScale) >= 1e-3f) return false;
  return tex_ != nullptr;
}

void Texture::Prepare(bool urgent) {
  TextureLoader::ReRasterIfNeeded(*this);
  // Only SVG is made on the workers; a file's freed pixels are read again by Remake when sdl()
  // needs them.
  if (tex_ || surface_ || !svg_ || placeholder_) return;
  if (task_) {
    // Queued in the background and needed now: the urgent queue goes first (it runs once).
    if (urgent && !task_->done()) {
      job_->urgent = true;
      WorkerPool::Post(task_, WorkerPool::Priority::Urgent);
    }
    return;
  }
  TextureLoader::StartJob(*this, true, urgent);
}

bool Texture::rasterizing() const { return task_ && !task_->done(); }

bool Texture::WaitReady(int millis) {
  if (task_ && !task_->done()) task_->WaitFor(millis);
  // Asks ready() instead of trusting the wait, which may time out or end with a raster of an
  // outdated scale.
  return ready();
}

void Texture::TryRasterHere() {
  if (task_) task_->TryRun();
}

void Texture::FinishRaster() {
  if (!task_) return;
  task_->RunOrWait();
  SDL_Surface* s = job_->result;
  // The surface now belongs to this texture, so the job must not keep pointing to it.
  job_->result = nullptr;
  opaque_ = job_->opaque;
  storeAfterUpload_ = s && job_->storeAfterUpload;
  storedWidth_ = job_->width;
  storedHeight_ = job_->height;
  // StartJob does nothing while task_ is set, so it is cleared to let a later raster begin.
  task_.reset();
  job_.reset();
  if (!s) {
    LogError("cannot rasterize SVG \"" + name_ + "\": " + SDL_GetError());
    // From here on Prepare, Remake and ReRasterIfNeeded leave this SVG alone, so the failure is
    // not repeated every frame.
    placeholder_ = true;
    SetSurface(MakePlaceholder());
    return;
  }
  SetSurface(s);
}

bool Texture::Remake() {
  if (surface_) return true;
  if (svg_ && !placeholder_) {
    // The task is not posted, so FinishRaster runs it on this thread; if one was already under
    // way, that one is taken instead.
    TextureLoader::StartJob(*this, false, false);
    FinishRaster();
    return surface_ != nullptr;
  }
  if (!filePath_.empty()) {
    if (SDL_Surface* s = TextureLoader::ReadImage(filePath_)) {
      SetSurface(s);
      return true;
    }
  }
  return false;
}

static SDL_Texture* Upload(SDL_Surface* s) {
  SDL_Renderer* r = Renderer::Get().sdl();
  if (!r || !s) return nullptr;
  StartupProfile::Scope timing(StartupProfile::Upload);
  SDL_Texture* t = SDL_CreateTextureFromSurface(r, s);
  if (!t) {
    LogError(std::string("cannot make a texture: ") + SDL_GetError());
    return nullptr;
  }
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  return t;
}

void Texture::MarkListed() { listedFrame_ = g_frame; }

SDL_Texture* Texture::sdl() {
  // Comes before the tex_ test because a scale change drops the old texture.
  TextureLoader::ReRasterIfNeeded(*this);
  listedFrame_ = g_frame;
  if (tex_) return tex_;
  if (!surface_) {
    if (task_) FinishRaster();
    else if (!Remake()) return nullptr;
  }
  // If the upload fails, surface_ and storeAfterUpload_ stay as they are and the next call tries
  // again.
  tex_ = Upload(surface_);
  // The renderer keeps its own copy: ours is dropped when it can be made again (after the cache
  // has written it, when it is new).
  bool drop = tex_ && g_freeAfterUpload && !placeholder_ && (svg_ || !filePath_.empty());
  if (tex_ && storeAfterUpload_) {
    // When our pixels are to go anyway, the cache gets them without a copy, and surface_ is
    // cleared so the code below does not free them too.
    SDL_Surface* keep = drop ? surface_ : SDL_DuplicateSurface(surface_);
    if (keep) RasterCache::StoreLater(svgText_, storedWidth_, storedHeight_, keep);
    if (drop) surface_ = nullptr;
    storeAfterUpload_ = false;
  }
  if (drop && surface_) {
    SDL_FreeSurface(surface_);
    surface_ = nullptr;
  }
  return tex_;
}

SDL_Texture* Texture::grey() {
  // Called first because it brings the scale up to date, which also drops an outdated grey_.
  if (!sdl()) return nullptr;
  if (grey_) return grey_;
  // Pixels brought back just for the grey copy are freed again below.
  bool hadPixels = surface_ != nullptr;
  if (!Remake()) return nullptr;
  SDL_Surface* g = SDL_ConvertSurfaceFormat(surface_, SDL_PIXELFORMAT_ARGB8888, 0);
  if (!hadPixels) {
    SDL_FreeSurface(surface_);
    surface_ = nullptr;
  }
  if (!g) return nullptr;
  SDL_LockSurface(g);
  for (int y = 0; y < g->h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(g->pixels) + y * g->pitch);
    for (int x = 0; x < g->w; ++x) {
      uint32_t p = row[x];
      uint32_t r = (p >> 16) & 0xFF, gg = (p >> 8) & 0xFF, b = p & 0xFF;
      // The weights add up to 256, so white stays 255, while pure red gives 255 * 77 >> 8 = 76.
      uint32_t l = (r * 77 + gg * 150 + b * 29) >> 8;  // Rec. 601 luma
      row[x] = (p & 0xFF000000u) | (l << 16) | (l << 8) | l;
    }
  }
  SDL_UnlockSurface(g);
  grey_ = Upload(g);
  SDL_FreeSurface(g);
  return grey_;
}

}  // namespace engine
