#include "engine/render/text.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/log.h"
#include "engine/render/canvas.h"
#include "engine/render/rect_mask_2d.h"
#include "engine/render/rect_transform.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"

namespace engine {

namespace {

std::unordered_map<std::string, TTF_Font*>& FontCache() {
  static auto* cache = new std::unordered_map<std::string, TTF_Font*>;
  return *cache;
}

// Decodes one UTF-8 code point at s[i]; advances i. Broken bytes read as U+FFFD, one byte each.
uint32_t NextCodePoint(const std::string& s, size_t& i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
  if (len == 0 || i + len > s.size()) {
    ++i;
    return 0xFFFD;
  }
  uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
  for (int k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  i += len;
  return cp;
}

// Scripts written without spaces: a line may break between any two of their characters.
bool IsCjk(uint32_t cp) {
  return (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFF00 && cp <= 0xFFEF) ||
         (cp >= 0x20000 && cp <= 0x2FFFF);
}

// Characters a Japanese line must not start with (closing punctuation, small kana, long vowel).
bool NoLineStart(uint32_t cp) {
  static const std::unordered_set<uint32_t> set{0x3001, 0x3002, 0xFF0C, 0xFF0E, 0xFF01, 0xFF1F, 0x300D, 0x300F,
                                                0xFF09, 0x3011, 0x30FC, 0x30FB, 0x3041, 0x3043, 0x3045, 0x3047,
                                                0x3049, 0x3063, 0x3083, 0x3085, 0x3087, 0x30A1, 0x30A3, 0x30A5,
                                                0x30A7, 0x30A9, 0x30C3, 0x30E3, 0x30E5, 0x30E7, 0x2026, '!', '?',
                                                '.', ',', ')', ':', ';'};
  return set.count(cp) > 0;
}

std::vector<std::string> Tokenize(const std::string& s) {
  std::vector<std::string> out;
  std::string cur;
  bool endsSpace = false, lastCjk = false;
  size_t i = 0;
  while (i < s.size()) {
    size_t start = i;
    uint32_t cp = NextCodePoint(s, i);
    if (cp == ' ') {
      cur.append(s, start, i - start);
      endsSpace = true;
      continue;
    }
    bool cjk = IsCjk(cp);
    if (!cur.empty() && (endsSpace || ((cjk || lastCjk) && !NoLineStart(cp)))) {
      out.push_back(cur);
      cur.clear();
    }
    cur.append(s, start, i - start);
    endsSpace = false;
    lastCjk = cjk;
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

int Width(TTF_Font* f, const std::string& s) {
  int w = 0, h = 0;
  if (s.empty() || TTF_SizeUTF8(f, s.c_str(), &w, &h) != 0) return 0;
  return w;
}

std::string TrimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}
std::string TrimLeft(const std::string& s) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  return s.substr(i);
}

std::vector<std::string> LayOut(TTF_Font* f, const std::string& text, int wrap) {
  std::vector<std::string> lines;
  size_t from = 0;
  while (true) {
    size_t nl = text.find('\n', from);
    std::string para = text.substr(from, nl == std::string::npos ? std::string::npos : nl - from);
    if (wrap <= 0) {
      lines.push_back(para);
    } else {
      std::string line;
      for (const std::string& tok : Tokenize(para)) {
        std::string candidate = line + tok;
        if (line.empty() || Width(f, TrimRight(candidate)) <= wrap) {
          line = candidate;
        } else {
          lines.push_back(TrimRight(line));
          line = TrimLeft(tok);
        }
        // A single word wider than the line is cut between characters.
        while (Width(f, TrimRight(line)) > wrap) {
          size_t i = 0, fit = 0;
          while (i < line.size()) {
            size_t next = i;
            NextCodePoint(line, next);
            if (Width(f, line.substr(0, next)) > wrap) break;
            i = fit = next;
          }
          if (fit == 0) NextCodePoint(line, fit);  // at least one character per line
          if (fit >= line.size()) break;
          lines.push_back(line.substr(0, fit));
          line = TrimLeft(line.substr(fit));
        }
      }
      lines.push_back(TrimRight(line));
    }
    if (nl == std::string::npos) break;
    from = nl + 1;
  }
  return lines;
}

// Pixel size of laid-out lines.
void Measure(TTF_Font* f, const std::vector<std::string>& lines, float lineSpacing, int& w, int& h) {
  w = 0;
  for (auto& l : lines) w = std::max(w, Width(f, l));
  int skip = TTF_FontLineSkip(f);
  int lineH = static_cast<int>(std::lround(skip * lineSpacing));
  h = lines.empty() ? 0 : lineH * static_cast<int>(lines.size() - 1) + TTF_FontHeight(f);
}

SDL_Surface* Compose(TTF_Font* f, const std::vector<std::string>& lines, float lineSpacing, int align, int w,
                     int pad, int h) {
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, w + 2 * pad), std::max(1, h + 2 * pad), 32,
                                                    SDL_PIXELFORMAT_ARGB8888);
  if (!out) return nullptr;
  SDL_FillRect(out, nullptr, 0x00FFFFFFu);  // transparent white: no dark fringes when scaled
  int lineH = static_cast<int>(std::lround(TTF_FontLineSkip(f) * lineSpacing));
  int outline = TTF_GetFontOutline(f);
  int y = pad - outline;
  for (auto& l : lines) {
    if (!l.empty()) {
      SDL_Surface* s = TTF_RenderUTF8_Blended(f, l.c_str(), SDL_Color{255, 255, 255, 255});
      if (s) {
        int lw = Width(f, l) - 2 * outline;  // TTF_SizeUTF8 includes the outline on both sides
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
  std::string key = path + "|" + std::to_string(pixelSize) + "|" + std::to_string(outline);
  auto& cache = FontCache();
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  // Best fit probes many sizes; fonts are only needed while rasterizing, so trim now and then.
  if (cache.size() > 48) CloseAll();
  TTF_Font* f = TTF_OpenFont(Textures::ResolvePath(path).c_str(), pixelSize);
  if (!f) {
    static std::unordered_set<std::string> warned;
    if (warned.insert(path).second) LogError("cannot open font \"" + path + "\": " + TTF_GetError());
  } else {
    TTF_SetFontOutline(f, outline);
    TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
  }
  cache[key] = f;
  return f;
}

void CloseAll() {
  for (auto& [k, f] : FontCache())
    if (f) TTF_CloseFont(f);
  FontCache().clear();
}

}  // namespace Fonts

namespace {
uint64_t g_rasterizations = 0;
}

Text::Text() { raycastTarget = false; }

uint64_t Text::rasterizations() { return g_rasterizations; }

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
  r->lineSpacing = lineSpacing;
  r->alignment = alignment;
  r->bestFit = bestFit;
  raster_ = r;

  std::string path = font.empty() ? Fonts::defaultFont : font;
  auto open = [&](int size, int outline) {
    TTF_Font* f = Fonts::Get(path, size, outline);
    return f ? f : Fonts::Get(Fonts::defaultFont, size, outline);
  };
  int size = px;
  if (bestFit) {
    // The largest size (down to minSize) whose lines fit the rectangle.
    int lo = std::max(1, std::min(px, static_cast<int>(std::lround(minSize * px / std::max(fontSize, 1.f))))), hi = px;
    auto fits = [&](int s) {
      TTF_Font* f = open(s, 0);
      if (!f) return true;
      auto lines = LayOut(f, text, wrapPx);
      int w, h;
      Measure(f, lines, lineSpacing, w, h);
      return h <= fitHeight && w <= fitWidth;
    };
    if (!fits(hi)) {
      while (lo < hi) {
        int mid = (lo + hi + 1) / 2;
        if (fits(mid)) lo = mid;
        else hi = mid - 1;
      }
      size = lo;
    }
  }
  r->shownPixelSize = static_cast<float>(size);
  TTF_Font* f = open(size, 0);
  if (!f) return;
  auto lines = LayOut(f, text, wrapPx);
  int w, h;
  Measure(f, lines, lineSpacing, w, h);
  if (w <= 0 || h <= 0) return;
  int align = (alignment == TextAnchor::UpperLeft || alignment == TextAnchor::MiddleLeft || alignment == TextAnchor::LowerLeft) ? 0
              : (alignment == TextAnchor::UpperRight || alignment == TextAnchor::MiddleRight || alignment == TextAnchor::LowerRight) ? 2
                                                                                                                                   : 1;
  std::string name = "text:" + text.substr(0, 24);
  r->fill = Texture::FromSurface(Compose(f, lines, lineSpacing, align, w, outlinePx, h), name);
  if (outlinePx > 0)
    if (TTF_Font* of = open(size, outlinePx))
      r->outline = Texture::FromSurface(Compose(of, lines, lineSpacing, align, w, outlinePx, h), name + ":outline");
}

void Text::Populate(const UiPainter& p) {
  auto* rt = rectTransform();
  if (!rt || text.empty()) return;
  Color c = DrawColor(p.alpha);
  if (c.a <= 0) return;
  Rect rect = rt->rect();
  float scale = std::max(p.pixelsPerUnit, 1e-3f);
  int px = std::max(1, static_cast<int>(std::lround(fontSize * scale)));
  int wrapPx = wrap ? std::max(1, static_cast<int>(rect.w * scale)) : 0;
  int outlinePx = outlineWidth > 0 ? std::max(1, static_cast<int>(std::lround(outlineWidth * scale))) : 0;
  int fitH = bestFit ? std::max(1, static_cast<int>(rect.h * scale)) : 0;
  int fitW = bestFit ? std::max(1, static_cast<int>(rect.w * scale)) : 0;
  const Raster* r = raster_.get();
  if (!r || r->text != text || r->font != font || r->pixelSize != px || r->wrapPixels != wrapPx ||
      r->outlinePixels != outlinePx || r->fitWidth != fitW || r->fitHeight != fitH || r->lineSpacing != lineSpacing ||
      r->alignment != alignment || r->bestFit != bestFit)
    Rasterize(px, wrapPx, outlinePx, fitW, fitH);
  r = raster_.get();
  if (!r->fill) return;
  float w = r->fill->pixelWidth() / scale, h = r->fill->pixelHeight() / scale;
  float pad = outlinePx / scale;
  int col = static_cast<int>(alignment) % 3, row = static_cast<int>(alignment) / 3;
  float x = col == 0 ? rect.x - pad : col == 1 ? rect.x + (rect.w - w) / 2 : rect.x + rect.w - w + pad;
  float y = row == 0 ? rect.y + rect.h - h + pad : row == 1 ? rect.y + (rect.h - h) / 2 : rect.y - pad;
  Rect q{x, y, w, h};
  if (r->outline) p.Quad(r->outline.get(), q, {0, 0, 1, 1}, outlineColor.WithAlpha(outlineColor.a * c.a));
  p.Quad(r->fill.get(), q, {0, 0, 1, 1}, c);
  renderedSize_ = {w - 2 * pad, h - 2 * pad};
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
  float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
  for (auto& p : c) {
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  Rect vp = Renderer::Get().Viewport();
  float screenH = Renderer::Get().ScreenSize().y;
  float vb = screenH - (vp.y + vp.h);
  if (!(x1 > vp.x && x0 < vp.x + vp.w && y1 > vb && y0 < vb + vp.h)) return false;
  // Scrolled out of a mask (a list's viewport) reads as gone too.
  ClipRect clip = RectMask2D::ClipFor(*transform());
  if (!clip.enabled) return true;
  float top = screenH - y1, bottom = screenH - y0;  // output pixels, y down
  return x1 > clip.x && x0 < clip.x + clip.w && bottom > clip.y && top < clip.y + clip.h;
}

}  // namespace engine
