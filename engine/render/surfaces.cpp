#include "engine/render/surfaces.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>

#include "engine/startup_profile.h"

namespace engine {

namespace {

// Swaps red and blue of an ABGR8888 surface where it lies and relabels it ARGB8888: the same
// bytes SDL's conversion gives, without a second surface (the SVG rasterizer's output is ABGR).
// Only for surfaces fresh from a loader (a blit map made earlier would still hold the old format);
// false when `s` is of another kind.
bool SwizzleAbgrInPlace(SDL_Surface* s) {
  if (s->format->format != SDL_PIXELFORMAT_ABGR8888 || SDL_MUSTLOCK(s) || !s->pixels) return false;
  SDL_PixelFormat* argb = SDL_AllocFormat(SDL_PIXELFORMAT_ARGB8888);
  if (!argb) return false;
  for (int y = 0; y < s->h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch);
    for (int x = 0; x < s->w; ++x) {
      uint32_t p = row[x];
      row[x] = (p & 0xFF00FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
    }
  }
  SDL_FreeFormat(s->format);
  s->format = argb;
  return true;
}

}  // namespace

// `fresh`: straight from a loader, so it may be swizzled where it lies.
SDL_Surface* ToArgb(SDL_Surface* s, bool fresh) {
  if (!s) return nullptr;
  if (s->format->format == SDL_PIXELFORMAT_ARGB8888) return s;
  StartupProfile::Scope timing(StartupProfile::ConvertPixels);
  if (fresh && SwizzleAbgrInPlace(s)) return s;
  SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(s);
  return c;
}

SDL_Surface* MakePlaceholder() {
  // Magenta and black checks: impossible to mistake for art.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_ARGB8888);
  auto* px = static_cast<uint32_t*>(s->pixels);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      px[y * (s->pitch / 4) + x] = ((x / 4 + y / 4) % 2) ? 0xFF000000u : 0xFFFF00FFu;
  return s;
}

SDL_Surface* RasterizeSvg(const std::string& text, int pw, int ph) {
  SDL_RWops* rw = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
  if (!rw) return nullptr;
  SDL_Surface* s;
  {
    StartupProfile::Scope timing(StartupProfile::Rasterize);
    s = IMG_LoadSizedSVG_RW(rw, pw, ph);
  }
  SDL_RWclose(rw);
  return ToArgb(s, true);
}

// Every pixel fully covered (ARGB8888): such a picture can be copied instead of blended.
bool IsOpaque(const SDL_Surface* s) {
  if (!s || s->format->format != SDL_PIXELFORMAT_ARGB8888) return false;
  for (int y = 0; y < s->h; ++y) {
    auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
    uint32_t all = 0xFF000000u;
    for (int x = 0; x < s->w; ++x) all &= row[x];
    if ((all & 0xFF000000u) != 0xFF000000u) return false;
  }
  return true;
}

}  // namespace engine
