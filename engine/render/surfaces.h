// Pixel surfaces as the textures keep them: ARGB8888, the rasterizer's output turned into it, the
// magenta stand-in for a picture that cannot be read, and whether a picture is fully opaque.
#pragma once
#include <string>

struct SDL_Surface;

namespace engine {

// `fresh`: straight from a loader, so it may be swizzled where it lies.
SDL_Surface* ToArgb(SDL_Surface* s, bool fresh);

SDL_Surface* MakePlaceholder();

// The SVG text rasterized at pw×ph pixels (0×0: its own size), as ARGB8888; null when it fails.
SDL_Surface* RasterizeSvg(const std::string& text, int pw, int ph);

// Every pixel fully covered (ARGB8888): such a picture can be copied instead of blended.
bool IsOpaque(const SDL_Surface* s);

}  // namespace engine
