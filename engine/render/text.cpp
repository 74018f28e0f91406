/*
 * Draws strings through SDL_ttf into white textures and places them on the canvas as tinted quads.
 * Text::Populate converts canvas units to pixels and compares its inputs with those stored beside
 * the last raster; on a difference Rasterize picks a size through FitAt, composes the lines and
 * makes the fill and outline textures. OverflowsAt asks the same FitAt without making a raster.
 * Faces come from a cache per file and are resized in place, so a font pointer has to be used
 * before the next Fonts::Get. Reloading raises a generation number, which makes the stored rasters
 * stale.
 */
#include "engine/render/text.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/assets.h"
#include "engine/log.h"
#include "engine/render/canvas.h"
#include "engine/render/rect_mask_2d.h"
#include "engine/render/rect_transform.h"
#include "engine/render/renderer.h"
#include "engine/render/text_layout.h"
#include "engine/render/texture.h"

namespace engine {

namespace {

// An open face costs about half a megabyte (an OpenType font's tables), and best fit probes many
// sizes: a few faces are kept per file, and a size none of them has resizes the one used least
// recently instead of opening another.
constexpr size_t kFacesPerFile = 3;

// The size and outline record what is set on the face now; Get matches on them, so they must
// change together with the face.
struct OpenFace {
  TTF_Font* font = nullptr;
  int size = 0;
  int outline = 0;
  // Get's counter at the last hand-out: of faces marked 7, 4 and 9, the one marked 4 is resized
  // next.
  uint64_t used = 0;
};

struct FontFile {
  std::vector<OpenFace> faces;
  // Set when opening fails, so later calls return null without another attempt or log line, until
  // CloseAll empties the cache.
  bool unreadable = false;
};

// Never deleted, so the map stays usable while other static objects are destroyed at exit.
std::unordered_map<std::string, FontFile>& FontCache() {
  static auto* cache = new std::unordered_map<std::string, FontFile>;
  return *cache;
}

int Width(TTF_Font* f, const std::string& s) {
  int w = 0, h = 0;
  if (s.empty() || TTF_SizeUTF8(f, s.c_str(), &w, &h) != 0) return 0;
  return w;
}

// Breaks are found with the face's current size and outline, so the lines hold for those settings
// only.
text_layout::Lines LayOut(TTF_Font* f, const std::string& text, int wrap) {
  return text_layout::LayOut(text, wrap, [f](const std::string& s) { return Width(f, s); });
}

// Pixel size of laid-out lines.
void Measure(TTF_Font* f, const std::vector<std::string>& lines, float lineSpacing, int& w, int& h) {
  w = 0;
  for (auto& l : lines) w = std::max(w, Width(f, l));
  int skip = TTF_FontLineSkip(f);
  int lineH = static_cast<int>(std::lround(skip * lineSpacing));
  // Spacing stretches only the steps between lines: three lines with a skip of 40, spacing 1.5 and
  // font height 38 take 2 * 60 + 38 = 158 pixels.
  h = lines.empty() ? 0 : lineH * static_cast<int>(lines.size() - 1) + TTF_FontHeight(f);
}

// Here w and h are the text's size without outline, and pad is the room added on each side. Fill
// and outline are composed with the same three values, so both surfaces have one size and Populate
// can draw them with the same quad.
SDL_Surface* Compose(TTF_Font* f, const std::vector<std::string>& lines, float lineSpacing, int align, int w,
                     int pad, int h) {
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, w + 2 * pad), std::max(1, h + 2 * pad), 32,
                                                    SDL_PIXELFORMAT_ARGB8888);
  if (!out) return nullptr;
  SDL_FillRect(out, nullptr, 0x00FFFFFFu);  // transparent white: no dark fringes when scaled
  int lineH = static_cast<int>(std::lround(TTF_FontLineSkip(f) * lineSpacing));
  int outline = TTF_GetFontOutline(f);
  // Glyphs from an outlined face carry its outline around them. With pad 3 the outlined face
  // starts at 0 and the plain one at 3, which puts the letters of both in the same place.
  int y = pad - outline;
  for (auto& l : lines) {
    // Blank lines are not rendered, but y still advances below, so they keep their height.
    if (!l.empty()) {
      SDL_Surface* s = TTF_RenderUTF8_Blended(f, l.c_str(), SDL_Color{255, 255, 255, 255});
      if (s) {
        int lw = Width(f, l) - 2 * outline;  // TTF_SizeUTF8 includes the outline on both sides
        // Centring a 60-pixel line in w = 100 gives x = 20. With pad 3 the plain line lands at 23;
        // the outlined one lands at 20, its letters starting 3 pixels further in, also at 23.
        int x = align == 0 ? 0 : align == 1 ? (w - lw) / 2 : w - lw;
        SDL_Rect dst{x + pad - outline, y, s->w, s->h};
        // Lines never overlap sideways; copying keeps the glyphs' own alpha.
        SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
        SDL_Rect clip{0, 0, out->w, out->h};
        SDL_SetClipRect(out, &clip);
        SDL_BlitSurface(s, nullptr, out, &dst);
        SDL_FreeSurface(s);
      }
    }
    y += lineH;
  }
  return out;
}

}  // namespace

namespace Fonts {

TTF_Font* Get(const std::string& path, int pixelSize, int outline) {
  if (!TTF_WasInit() && TTF_Init() != 0) return nullptr;
  static uint64_t clock = 0;
  FontFile& file = FontCache()[path];
  if (file.unreadable) return nullptr;
  for (OpenFace& face : file.faces)
    if (face.size == pixelSize && face.outline == outline) {
      face.used = ++clock;
      return face.font;
    }
  if (file.faces.size() < kFacesPerFile) {
    TTF_Font* f = TTF_OpenFont(AssetPath(path).c_str(), pixelSize);
    if (!f) {
      LogError("cannot open font \"" + path + "\": " + TTF_GetError());
      file.unreadable = true;
      return nullptr;
    }
    TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    TTF_SetFontOutline(f, outline);
    file.faces.push_back({f, pixelSize, outline, ++clock});
    return f;
  }
  // Reached only when the file has its full number of faces, so there is always an element to
  // find. Pointers handed out earlier for this face now draw at the new size.
  OpenFace& oldest = *std::min_element(file.faces.begin(), file.faces.end(),
                                       [](const OpenFace& a, const OpenFace& b) { return a.used < b.used; });
  if (oldest.size != pixelSize) TTF_SetFontSize(oldest.font, pixelSize);
  if (oldest.outline != outline) TTF_SetFontOutline(oldest.font, outline);
  oldest.size = pixelSize;
  oldest.outline = outline;
  oldest.used = ++clock;
  return oldest.font;
}

void CloseAll() {
  for (auto& [path, file] : FontCache())
    for (OpenFace& face : file.faces) TTF_CloseFont(face.font);
  FontCache().clear();
}

namespace {
uint64_t g_fontGeneration = 0;
}

// Closing the faces alone would not be enough: rasters whose text and sizes still match would keep
// showing the old glyphs, so the generation must change too.
void Reload() {
  CloseAll();
  ++g_fontGeneration;
}

uint64_t generation() { return g_fontGeneration; }

}  // namespace Fonts

namespace {
uint64_t g_rasterizations = 0;
}

Text::Text() { raycastTarget = false; }

uint64_t Text::rasterizations() { return g_rasterizations; }

TTF_Font* Text::OpenFont(int size, int outline) const {
  TTF_Font* f = Fonts::Get(font.empty() ? Fonts::defaultFont : font, size, outline);
  return f ? f : Fonts::Get(Fonts::defaultFont, size, outline);
}

// The two fit limits matter only with bestFit. Sizes are judged without outline, and the returned
// font is null when neither the named nor the default font opens.
Text::Fitted Text::FitAt(int px, int wrapPx, int fitWidth, int fitHeight) const {
  Fitted out;
  int size = px;
  // The lower limit is minSize converted to pixels: fontSize 36, minSize 10 and px 72 give 20. It
  // is capped at px, so best fit never enlarges.
  if (bestFit) {
    // The largest size (down to minSize) whose lines fit the rectangle; shrinking comes before
    // cutting a word between its letters.
    int lo = std::max(1, std::min(px, static_cast<int>(std::lround(minSize * px / std::max(fontSize, 1.f))))), hi = px;
    auto fits = [&](int s) {
      TTF_Font* f = OpenFont(s, 0);
      // Without a font there is nothing to measure; answering true ends the search at once.
      if (!f) return true;
      auto laid = LayOut(f, text, wrapPx);
      int w, h;
      Measure(f, laid.lines, lineSpacing, w, h);
      return !laid.cutWord && h <= fitHeight && w <= fitWidth;
    };
    if (!fits(hi)) {
      // The middle rounds up so that lo = mid always advances, even when hi is lo + 1. From 20 and
      // 72 the first probe is 46, leaving 46..72 or 20..45. If nothing fits, the search ends at
      // the lower limit, which may still overflow.
      while (lo < hi) {
        int mid = (lo + hi + 1) / 2;
        if (fits(mid)) lo = mid;
        else hi = mid - 1;
      }
      size = lo;
    }
  }
  out.size = size;
  // The last probe need not have been the chosen size, so the face is fetched and the text laid
  // out again.
  out.font = OpenFont(size, 0);
  if (!out.font) return out;
  auto laid = LayOut(out.font, text, wrapPx);
  out.lines = std::move(laid.lines);
  out.cutWord = laid.cutWord;
  Measure(out.font, out.lines, lineSpacing, out.w, out.h);
  return out;
}

bool Text::OverflowsAt(float pixelsPerUnit) const {
  auto* rt = rectTransform();
  if (!rt || text.empty()) return false;
  Rect rect = rt->rect();
  float scale = std::max(pixelsPerUnit, 1e-3f);
  int px = std::max(1, static_cast<int>(std::lround(fontSize * scale)));
  int wrapPx = wrap ? std::max(1, static_cast<int>(rect.w * scale)) : 0;
  int fitH = std::max(1, static_cast<int>(rect.h * scale)), fitW = std::max(1, static_cast<int>(rect.w * scale));
  Fitted fit = FitAt(px, wrapPx, fitW, fitH);
  return fit.cutWord || fit.w > rect.w * scale + 1.5f || fit.h > rect.h * scale + 1.5f;
}

// The inputs are recorded and raster_ is replaced before anything can fail. A missing font or an
// empty layout thus leaves a raster without fill that still matches, and Populate does not retry
// it on each draw.
void Text::Rasterize(int px, int wrapPx, int outlinePx, int fitWidth, int fitHeight) {
  ++g_rasterizations;
  auto r = std::make_shared<Raster>();
  r->text = text;
  r->font = font;
  r->pixelSize = px;
  r->wrapPixels = wrapPx;
  r->outlinePixels = outlinePx;
  r->fitWidth = fitWidth;
  r->fitHeight = fitHeight;
  r->fontGeneration = Fonts::generation();
  r->lineSpacing = lineSpacing;
  r->alignment = alignment;
  r->bestFit = bestFit;
  raster_ = r;

  Fitted fit = FitAt(px, wrapPx, fitWidth, fitHeight);
  r->shownPixelSize = static_cast<float>(fit.size);
  r->cutWord = fit.cutWord;
  TTF_Font* f = fit.font;
  if (!f) return;
  // The lift is positive when the capitals' middle lies below the line box's. Ascent 100, descent
  // -20 and capitals 70 high give (100 - 20 - 70) / 2 = 5, and Populate raises the text by that
  // much.
  int minX = 0, maxX = 0, minY = 0, capitalHeight = 0, advance = 0;
  if (TTF_GlyphMetrics(f, 'H', &minX, &maxX, &minY, &capitalHeight, &advance) == 0)
    r->capitalsLift = (TTF_FontAscent(f) + TTF_FontDescent(f) - capitalHeight) / 2.f;
  const auto& lines = fit.lines;
  int w = fit.w, h = fit.h;
  if (w <= 0 || h <= 0) return;
  int align = (alignment == TextAnchor::UpperLeft || alignment == TextAnchor::MiddleLeft || alignment == TextAnchor::LowerLeft) ? 0
              : (alignment == TextAnchor::UpperRight || alignment == TextAnchor::MiddleRight || alignment == TextAnchor::LowerRight) ? 2
                                                                                                                                   : 1;
  std::string name = "text:" + text.substr(0, 24);
  // A label best fit shrank draws its outline in proportion to the size it is drawn at (still at
  // least two pixels), not at the width asked for its nominal size.
  int outline = outlinePx;
  // An outline of 6 at px 60 becomes 3 when the text shrinks to 30; one of 2 stays 2.
  if (outlinePx > 0 && fit.size < px)
    outline = std::max(2, static_cast<int>(std::lround(static_cast<float>(outlinePx) * fit.size / px)));
  r->drawnOutlinePixels = outline;
  // The fill is finished before the outlined face is requested, because f is only good until the
  // next Get.
  r->fill = Texture::FromSurface(Compose(f, lines, lineSpacing, align, w, outline, h), name);
  if (outline > 0)
    if (TTF_Font* of = OpenFont(fit.size, outline))
      r->outline = Texture::FromSurface(Compose(of, lines, lineSpacing, align, w, outline, h), name + ":outline");
}

void Text::Populate(const UiPainter& p) {
  auto* rt = rectTransform();
  if (!rt || text.empty()) return;
  Color c = DrawColor(p.alpha);
  // Returning here, as for empty text, leaves the size and overflow flag of the last drawing in
  // place.
  if (c.a <= 0) return;
  Rect rect = rt->rect();
  float scale = std::max(p.pixelsPerUnit, 1e-3f);
  int px = std::max(1, static_cast<int>(std::lround(fontSize * scale)));
  int wrapPx = wrap ? std::max(1, static_cast<int>(rect.w * scale)) : 0;
  // An outline stays two pixels wide however small the window: thinner, it no longer separates
  // light letters from a light background.
  int outlinePx = outlineWidth > 0 ? std::max(2, static_cast<int>(std::lround(outlineWidth * scale))) : 0;
  int fitH = bestFit ? std::max(1, static_cast<int>(rect.h * scale)) : 0;
  int fitW = bestFit ? std::max(1, static_cast<int>(rect.w * scale)) : 0;
  // Each input compared here must also be stored by Rasterize, or the raster would be remade on
  // every draw.
  const Raster* r = raster_.get();
  if (!r || r->text != text || r->font != font || r->pixelSize != px || r->wrapPixels != wrapPx ||
      r->outlinePixels != outlinePx || r->fitWidth != fitW || r->fitHeight != fitH || r->lineSpacing != lineSpacing ||
      r->alignment != alignment || r->bestFit != bestFit || r->fontGeneration != Fonts::generation())
    Rasterize(px, wrapPx, outlinePx, fitW, fitH);
  // Rasterize may have replaced the raster, freeing the one r pointed to.
  r = raster_.get();
  if (!r->fill) {
    overflows_ = false;
    return;
  }
  float w = r->fill->pixelWidth() / scale, h = r->fill->pixelHeight() / scale;
  float pad = r->drawnOutlinePixels / scale;
  // Relies on the order of TextAnchor: MiddleRight is 5, so column 2 and row 1.
  int col = static_cast<int>(alignment) % 3, row = static_cast<int>(alignment) / 3;
  // Shifting by pad aligns the letters, not their outline, with the rectangle's edge.
  float x = col == 0 ? rect.x - pad : col == 1 ? rect.x + (rect.w - w) / 2 : rect.x + rect.w - w + pad;
  float y = row == 0 ? rect.y + rect.h - h + pad : row == 1 ? rect.y + (rect.h - h) / 2 : rect.y - pad;
  if (row == 1 && centreOnCapitals) y += r->capitalsLift / scale;
  renderedSize_ = {w - 2 * pad, h - 2 * pad};
  // One pixel of rounding either way is not an overflow.
  float slack = 1.5f / scale;
  overflows_ = r->cutWord || renderedSize_.x > rect.w + slack || renderedSize_.y > rect.h + slack;
  // What does not fit is cut at the box (its outline may stand just outside it).
  Rect q{x, y, w, h};
  Rect uv{0, 0, 1, 1};
  if (overflows_) {
    float x0 = std::max(q.x, rect.x - pad), x1 = std::min(q.x + q.w, rect.x + rect.w + pad);
    float y0 = std::max(q.y, rect.y - pad), y1 = std::min(q.y + q.h, rect.y + rect.h + pad);
    if (x1 <= x0 || y1 <= y0) return;
    // Canvas y grows upwards, texture v downwards.
    uv = {(x0 - q.x) / q.w, (q.y + q.h - y1) / q.h, (x1 - x0) / q.w, (y1 - y0) / q.h};
    // Must follow the uv computation, which needs the uncut quad. For a quad from y 0 to 100 cut
    // to 20..70, v starts at 0.3 and spans 0.5.
    q = {x0, y0, x1 - x0, y1 - y0};
  }
  // The outline goes first so the letters cover its inner part, and it takes the text's alpha so
  // both fade together.
  if (r->outline) p.Quad(r->outline.get(), q, uv, outlineColor.WithAlpha(outlineColor.a * c.a));
  p.Quad(r->fill.get(), q, uv, c);
}

bool Text::IsVisibleOnScreen() const {
  if (!isActiveAndEnabled() || text.empty() || gameObject()->IsDestroyed()) return false;
  float alpha = color.a * tint.a;
  for (const Transform* t = transform(); t; t = t->parent())
    if (auto* g = t->gameObject()->GetComponent<CanvasGroup>(); g && g->enabled) alpha *= g->alpha;
  if (alpha <= 0.01f) return false;
  auto* rt = rectTransform();
  Canvas* canvas = rt ? rt->canvas() : nullptr;
  if (!canvas || !canvas->isActiveAndEnabled()) return false;
  Vec2 c[4];
  if (!rt->GetScreenCorners(c)) return false;
  // A rotated text is judged by the upright box around its corners, so that box may overlap the
  // frame where the letters do not.
  float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
  for (auto& p : c) {
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  Rect vp = Renderer::Get().Viewport();
  float screenH = Renderer::Get().ScreenSize().y;
  // The viewport's lower edge measured from the bottom, as the corners are: height 1080, vp.y 60
  // and vp.h 900 give 120.
  float vb = screenH - (vp.y + vp.h);
  if (!(x1 > vp.x && x0 < vp.x + vp.w && y1 > vb && y0 < vb + vp.h)) return false;
  // Scrolled out of a mask (a list's viewport) reads as gone too.
  ClipRect clip = RectMask2D::ClipFor(*transform());
  if (!clip.enabled) return true;
  float top = screenH - y1, bottom = screenH - y0;  // output pixels, y down
  return x1 > clip.x && x0 < clip.x + clip.w && bottom > clip.y && top < clip.y + clip.h;
}

}  // namespace engine

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
// The page calls this once it has written the full fonts over the first ones (tools/web/web.js).
extern "C" EMSCRIPTEN_KEEPALIVE void janken_fonts_arrived() { engine::Fonts::Reload(); }
#endif
