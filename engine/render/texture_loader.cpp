/*
 * Builds textures from image files and SVG text, and decides when their rasters are made, dropped
 * or replaced. SVG is only measured and given a planned pixel size at load, while other images are
 * decoded at once. StartJob later packs the SVG into a task, whose result Texture::FinishRaster
 * collects; it copies the planned size, so PlanSize must have run before it. Sources that cannot
 * be read become placeholders. New enters each texture in Live(), the set that ReleaseListedBefore
 * walks to free GPU memory.
 */
#include "engine/render/texture_loader.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "engine/assets.h"
#include "engine/atomic_file.h"
#include "engine/log.h"
#include "engine/render/raster_job.h"
#include "engine/render/surfaces.h"
#include "engine/render/svg_text.h"
#include "engine/startup_profile.h"
#include "engine/worker_pool.h"

namespace engine {

namespace {

// Only `s` is lowered, so `suffix` must be lower case: "A.SVG" matches ".svg".
bool EndsWith(const std::string& s, const char* suffix) {
  size_t n = std::strlen(suffix);
  if (s.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) != suffix[i]) return false;
  return true;
}

}  // namespace

// The limit is strict: with frame 10, a texture last listed in frame 9 goes and one listed in
// frame 10 stays. A 100×50 texture with a grey copy counts as 40,000 bytes.
size_t TextureLoader::ReleaseListedBefore(uint64_t frame) {
  size_t freed = 0;
  for (Texture* t : Live()) {
    if ((!t->tex_ && !t->grey_) || t->keepOnGpu || t->listedFrame_ >= frame || t->task_) continue;
    bool canRemake = t->surface_ || (t->svg_ && !t->placeholder_) || !t->filePath_.empty();
    if (!canRemake) continue;
    size_t size = static_cast<size_t>(t->pixelWidth()) * t->pixelHeight() * 4;
    freed += (t->tex_ ? size : 0) + (t->grey_ ? size : 0);
    t->ReleaseGpu();
  }
  return freed;
}

std::shared_ptr<Texture> TextureLoader::New(const std::string& name) {
  std::shared_ptr<Texture> t(new Texture());
  t->name_ = name;
  Live().insert(t.get());
  return t;
}

std::shared_ptr<Texture> TextureLoader::Placeholder(const std::string& name, Vec2 designSize) {
  auto t = New(name);
  t->placeholder_ = true;
  t->SetSurface(MakePlaceholder());
  // The size asked for is kept only when both sides are given; {200, 0} falls back to 64×64.
  t->designSize_ = (designSize.x > 0 && designSize.y > 0) ? designSize : Vec2{64, 64};
  return t;
}

bool TextureLoader::DesignSize(const std::string& text, Vec2 want, Vec2& out) {
  float w = 0, h = 0;
  if (!SvgIntrinsicSize(text, w, h)) {
    // Units we do not parse: let the rasterizer measure it once at its natural size.
    SDL_Surface* s = RasterizeSvg(text, 0, 0);
    if (!s) return false;
    w = static_cast<float>(s->w);
    h = static_cast<float>(s->h);
    SDL_FreeSurface(s);
  }
  // A side left at 0 follows the aspect: a 100×50 SVG asked for at {200, 0} becomes 200×100.
  if (want.x > 0 && want.y > 0) out = want;
  else if (want.x > 0) out = {want.x, want.x * h / w};
  else if (want.y > 0) out = {want.y * w / h, want.y};
  else out = {w, h};
  return true;
}

void TextureLoader::PlanSize(Texture& t) {
  if (t.fixedWidth_ > 0) {
    t.width_ = t.fixedWidth_;
    t.height_ = t.fixedHeight_;
    return;
  }
  // Remembered so that ReRasterIfNeeded can tell when the global scale has moved away from this
  // plan.
  t.rasterScale_ = g_rasterScale;
  // Rounded up and never below one pixel: 33 design pixels at scale 1.5 give 50.
  t.width_ = std::max(1, static_cast<int>(std::ceil(t.designSize_.x * g_rasterScale)));
  t.height_ = std::max(1, static_cast<int>(std::ceil(t.designSize_.y * g_rasterScale)));
}

void TextureLoader::StartJob(Texture& t, bool post, bool urgent) {
  if (t.task_) return;
  auto job = std::make_shared<RasterJob>();
  job->svg = t.svgText_;
  job->width = t.width_;
  job->height = t.height_;
  job->tint = t.tint_;
  job->urgent = urgent;
  t.job_ = job;
  // The lambda shares ownership of the job, and the job shares the SVG text, so a worker can
  // finish even if the texture is destroyed meanwhile.
  t.task_ = std::make_shared<Task>([job] { job->Run(); });
  if (post) WorkerPool::Post(t.task_, urgent ? WorkerPool::Priority::Urgent : WorkerPool::Priority::Background);
}

std::shared_ptr<Texture> TextureLoader::Svg(const std::string& name, std::string text, Vec2 want) {
  auto t = New(name);
  t->svg_ = true;
  // The corrected text is what is kept, so every later raster and copy starts from it.
  t->svgText_ = std::make_shared<const std::string>(FixGradientUnits(text));
  if (!DesignSize(*t->svgText_, want, t->designSize_)) {
    LogError("cannot read SVG \"" + name + "\": " + SDL_GetError());
    return Placeholder(name, want);
  }
  PlanSize(*t);  // rasterized when first needed
  return t;
}

SDL_Surface* TextureLoader::ReadImage(const std::string& path) {
  StartupProfile::Scope timing(StartupProfile::ReadFiles);
  return ToArgb(IMG_Load(AssetPath(path).c_str()), true);
}

std::shared_ptr<Texture> TextureLoader::File(const std::string& path, Vec2 want) {
  if (EndsWith(path, ".svg")) {
    std::string text;
    bool read = [&] {
      StartupProfile::Scope timing(StartupProfile::ReadFiles);
      return ReadWholeFile(AssetPath(path), text);
    }();
    if (!read) {
      LogError("missing picture \"" + path + "\"");
      return Placeholder(path, want);
    }
    return Svg(path, std::move(text), want);
  }
  SDL_Surface* s = ReadImage(path);
  if (!s) {
    LogError("cannot read picture \"" + path + "\": " + SDL_GetError());
    return Placeholder(path, want);
  }
  auto t = Texture::FromSurface(s, path);
  // Lets Remake read the file again, which in turn allows sdl() to free the pixels after upload.
  // `want` plays no part for a readable non-SVG image.
  t->filePath_ = path;
  t->opaque_ = IsOpaque(t->surface_);
  return t;
}

void TextureLoader::ReRasterIfNeeded(Texture& t) {
  if (!t.svg_ || t.placeholder_ || t.fixedWidth_ > 0) return;
  // Tiny differences are ignored: going from 1.5 to 1.5004 keeps the raster, 1.502 replaces it.
  // Only the size is planned here; Prepare or sdl() starts the work.
  if (std::fabs(t.rasterScale_ - g_rasterScale) < 1e-3f) return;
  DropRaster(t);
  PlanSize(t);
}

void TextureLoader::DropRaster(Texture& t) {
  t.ReleaseGpu();
  if (t.surface_) SDL_FreeSurface(t.surface_);
  t.surface_ = nullptr;
  t.storeAfterUpload_ = false;
  // Letting go of the task does not cancel it; a worker already running it finishes, and its
  // result is not taken.
  t.task_.reset();
  t.job_.reset();
}

}  // namespace engine
