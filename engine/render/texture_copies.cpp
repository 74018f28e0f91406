// Copies of an SVG texture rasterized at exactly the size they are shown (and, for the software
// renderer, with their tint baked in): how many are kept, for how long, and within what budget.
#include <algorithm>

#include "engine/render/renderer.h"
#include "engine/render/svg_text.h"
#include "engine/render/texture.h"
#include "engine/render/texture_loader.h"

namespace engine {

namespace {

constexpr size_t kMaxCopies = 4;
// Bytes of pixels the software renderer's copies (ShownCopy) may hold in all: beyond that it
// stretches and tints as it draws.
constexpr size_t kShownCopyBudget = 64u << 20;
constexpr uint64_t kCopyFrames = 180;

}  // namespace

Texture* Texture::AtPixelSize(int w, int h) {
  if (!svg_ || placeholder_ || w < 1 || h < 1) return this;
  // Far bigger than the screen (a backdrop the camera pans over): stretching the design-size
  // raster costs less than a raster of pixels mostly off screen.
  Rect frame = Renderer::Get().Viewport();
  if (w > frame.w * 1.25f || h > frame.h * 1.25f) return this;
  TextureLoader::ReRasterIfNeeded(*this);
  if (w == width_ && h == height_) return this;
  for (auto& c : copies_)
    if (c->fixedWidth_ == w && c->fixedHeight_ == h && c->tint_ == 0xFFFFFF && c->area_.w == 1 && c->area_.h == 1 &&
        c->area_.x == 0 && c->area_.y == 0) {
      c->lastUsedFrame_ = g_frame;
      return c.get();
    }
  Texture* copy = NewCopy(w, h, 0xFFFFFF);
  return copy ? copy : this;
}

Texture* Texture::NewCopy(int w, int h, uint32_t tint, Rect area) {
  bool whole = area.x == 0 && area.y == 0 && area.w == 1 && area.h == 1;
  std::string text = whole ? StretchedSvg(*svgText_, designSize_, w, h) : CroppedSvg(*svgText_, area, w, h);
  if (text.empty()) return nullptr;
  // Copies not drawn for a few seconds go (a zoom that has moved on), then the oldest beyond a few.
  copies_.erase(std::remove_if(copies_.begin(), copies_.end(),
                               [](auto& c) { return c->lastUsedFrame_ + kCopyFrames < g_frame; }),
                copies_.end());
  if (copies_.size() >= kMaxCopies) {
    // Too many sizes (a size that keeps changing): reuse a copy not drawn this frame, else none.
    auto it = std::find_if(copies_.begin(), copies_.end(), [](auto& c) { return c->lastUsedFrame_ != g_frame; });
    if (it == copies_.end()) return nullptr;
    copies_.erase(it);
  }
  auto copy = TextureLoader::New(name_);
  copy->svg_ = true;
  copy->svgText_ = std::make_shared<const std::string>(std::move(text));
  copy->designSize_ = designSize_;
  copy->fixedWidth_ = w;
  copy->fixedHeight_ = h;
  copy->tint_ = tint;
  copy->area_ = area;
  copy->lastUsedFrame_ = g_frame;
  copy->keepOnGpu = keepOnGpu;
  TextureLoader::PlanSize(*copy);
  copies_.push_back(copy);
  return copy.get();
}

bool Texture::ReserveShownCopy(size_t bytes) {
  if (g_shownCopyBytes + bytes > kShownCopyBudget) {
    // Over budget: copies no picture has drawn for a few seconds (a scene left) make room.
    for (Texture* t : Live())
      t->copies_.erase(std::remove_if(t->copies_.begin(), t->copies_.end(),
                                      [](auto& c) { return c->shownCopy_ && c->lastUsedFrame_ + kCopyFrames < g_frame; }),
                       t->copies_.end());
    if (g_shownCopyBytes + bytes > kShownCopyBudget) return false;
  }
  return true;
}

Texture* Texture::TintedCopy(uint32_t tint) {
  if (!svg_ || placeholder_ || tint == 0xFFFFFF || width_ < 1 || height_ < 1) return nullptr;
  int w = width_, h = height_;
  for (auto& c : copies_)
    if (c->fixedWidth_ == w && c->fixedHeight_ == h && c->tint_ == tint && c->area_.x == 0 && c->area_.y == 0 &&
        c->area_.w == 1 && c->area_.h == 1) {
      c->lastUsedFrame_ = g_frame;
      if (c->onGpu()) return c.get();
      if (!c->ready()) return nullptr;
      return c->sdl() ? c.get() : nullptr;
    }
  size_t bytes = static_cast<size_t>(w) * h * 4;
  if (!ReserveShownCopy(bytes)) return nullptr;
  Texture* copy = NewCopy(w, h, tint);
  if (!copy) return nullptr;
  copy->shownCopy_ = true;
  g_shownCopyBytes += bytes;
  copy->Prepare(false);
  return nullptr;
}

Texture* Texture::ShownCopy(int w, int h, uint32_t tint, bool wait, Rect area) {
  if (!svg_ || placeholder_ || w < 1 || h < 1 || w > 4096 || h > 4096) return nullptr;
  TextureLoader::ReRasterIfNeeded(*this);
  auto sameArea = [](const Rect& a, const Rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; };
  for (auto& c : copies_)
    if (c->fixedWidth_ == w && c->fixedHeight_ == h && c->tint_ == tint && sameArea(c->area_, area)) {
      c->lastUsedFrame_ = g_frame;
      if (c->onGpu()) return c.get();
      if (!c->ready() && !wait) return nullptr;
      return c->sdl() ? c.get() : nullptr;  // made (or made now): uploaded now
    }
  bool steady = askedWidth_ == w && askedHeight_ == h && askedTint_ == tint && sameArea(askedArea_, area) &&
                askedFrame_ + 1 >= g_frame;
  askedWidth_ = w;
  askedHeight_ = h;
  askedTint_ = tint;
  askedArea_ = area;
  askedFrame_ = g_frame;
  size_t bytes = static_cast<size_t>(w) * h * 4;
  if (!steady || !ReserveShownCopy(bytes)) return nullptr;
  Texture* copy = NewCopy(w, h, tint, area);
  if (!copy) return nullptr;
  copy->shownCopy_ = true;
  g_shownCopyBytes += bytes;
  if (!wait) {
    copy->Prepare(false);
    return nullptr;
  }
  copy->Prepare(true);
  copy->TryRasterHere();
  return copy->sdl() ? copy : nullptr;
}

}  // namespace engine
