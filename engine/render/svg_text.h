// Edits of SVG text made before it is rasterized: its own size, gradients the rasterizer reads
// wrong, and the same picture stretched to a size or cut to a part (a band, a sprite sheet's cell).
#pragma once
#include <string>

#include "engine/math.h"

namespace engine {

// The root <svg> element's width and height in user units (px), from its attributes or viewBox.
bool SvgIntrinsicSize(const std::string& text, float& w, float& h);

// The SVG rasterizer reads unitless gradient coordinates in bounding-box units as pixels (a
// gradient from x1="0" to x2="1" becomes a one-pixel ramp). Percentages it reads right, so
// bounding-box gradients are rewritten to them.
std::string FixGradientUnits(const std::string& text);

// The same picture filling exactly w×h user units, stretched if its own aspect differs (the
// rasterizer otherwise keeps the aspect and gives a smaller raster than asked for).
std::string StretchedSvg(const std::string& text, Vec2 own, int w, int h);

// The part `area` (fractions of the whole, from the top left) of the picture `text` as an SVG of
// its own w×h pixels: the root element's viewBox cut to that part and stretched to fill them.
// Empty when the root element cannot be read.
std::string CroppedSvg(const std::string& text, Rect area, int w, int h);

// The rows [top, top + rows) of the picture `text` shown at exactly w×h pixels, as an SVG of its
// own w×rows pixels. Empty when the root element cannot be read (then the picture is made whole).
std::string BandSvg(const std::string& text, int w, int h, int top, int rows);

}  // namespace engine
