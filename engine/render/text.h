// UI text with SDL_ttf: UTF-8 (Latin and Japanese with the M+ fonts), wrapped in its rectangle,
// aligned, optionally shrunk to fit and outlined, never drawn outside its rectangle. The raster is cached and made again only when
// the text, font, size, wrap width or outline change (colour changes are free: the raster is
// white and tinted when drawn). Sizes are in canvas units; rasters are made at the size shown.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/graphic.h"

typedef struct _TTF_Font TTF_Font;

namespace engine {

class Texture;

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

namespace Fonts {
/// The font used when a text names none (or names a file that cannot be opened).
inline std::string defaultFont = "/usr/share/fonts/opentype/mplus/Mplus1-Bold.otf";
/// An open font at a pixel size with an outline width in pixels; null if unreadable (logged once
/// per path). A few faces are kept per file and re-sized for other sizes, so the font is only
/// good until the next Get.
TTF_Font* Get(const std::string& path, int pixelSize, int outline = 0);
/// Closes every font (renderer shutdown).
void CloseAll();
/// The font files changed under their paths (the page's full fonts replacing its first ones):
/// closes every font and has every text drawn again from the new files.
void Reload();
/// Counts Reload calls; a text's raster remembers the one it was made under.
uint64_t generation();
}  // namespace Fonts

class Text : public Graphic {
 public:
  Text();
  ENGINE_CLONEABLE(Text)

  std::string text;                             ///< UTF-8; "\n" breaks lines
  std::string font;                             ///< font file; empty = Fonts::defaultFont
  float fontSize = 36;                          ///< canvas units (reference pixels)
  TextAnchor alignment = TextAnchor::MiddleCenter;
  bool wrap = true;                             ///< break lines at the rectangle's width
  float lineSpacing = 1;                        ///< multiplies the font's line height
  bool bestFit = false;                         ///< shrink (down to minSize) until it fits the rectangle
  float minSize = 10;                           ///< best fit's smallest size, canvas units
  float outlineWidth = 0;                       ///< canvas units; 0 = no outline
  Color outlineColor = Color::Black();
  /// Middle rows only: lines up the middle of the capitals with the rectangle's middle, rather than
  /// the middle of the font's line box, whose room for accents above leaves letters low (buttons).
  bool centreOnCapitals = false;

  /// Whether a player could read it now: active and enabled under an active canvas, not empty,
  /// not transparent, and its rectangle overlapping the game frame and its masks (RectMask2D).
  bool IsVisibleOnScreen() const;
  /// Size of the laid-out text in canvas units (after wrapping and best fit) as last drawn.
  Vec2 renderedSize() const { return renderedSize_; }
  /// Whether the text as last drawn did not fit its rectangle (even at its smallest best-fit size,
  /// or a word had to be cut between its letters); what overflows is not drawn.
  bool overflows() const { return overflows_; }
  /// Whether it would overflow its rectangle drawn at `pixelsPerUnit` (output pixels per canvas
  /// unit), laid out exactly as drawing would.
  bool OverflowsAt(float pixelsPerUnit) const;

  void Populate(const UiPainter& painter) override;
  /// Rasters made by all texts so far (tests and benchmarks watch the cache with it).
  static uint64_t rasterizations();

 private:
  struct Raster {
    std::string text, font;
    int pixelSize = 0, wrapPixels = 0, outlinePixels = 0, fitWidth = 0, fitHeight = 0;
    uint64_t fontGeneration = 0;
    float lineSpacing = 1;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool bestFit = false;
    std::shared_ptr<Texture> fill, outline;
    float shownPixelSize = 0;  ///< the size best fit settled on
    int drawnOutlinePixels = 0;  ///< the outline drawn: the asked width scaled with that size
    bool cutWord = false;      ///< a word wider than the line was cut between its letters
    float capitalsLift = 0;    ///< pixels from the line box's middle up to the capitals' middle
  };
  struct Fitted {
    int size = 0, w = 0, h = 0;
    TTF_Font* font = nullptr;
    std::vector<std::string> lines;
    bool cutWord = false;
  };
  TTF_Font* OpenFont(int size, int outline) const;
  Fitted FitAt(int pixelSize, int wrapPixels, int fitWidth, int fitHeight) const;
  void Rasterize(int pixelSize, int wrapPixels, int outlinePixels, int fitWidth, int fitHeight);
  std::shared_ptr<Raster> raster_;
  Vec2 renderedSize_{0, 0};
  bool overflows_ = false;
};

}  // namespace engine
