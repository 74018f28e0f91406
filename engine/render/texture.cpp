#include "engine/render/texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/log.h"
#include "engine/render/renderer.h"

namespace engine {

namespace {

float g_rasterScale = 1;

// Both live for the whole run (never destroyed), so textures held in other static objects can
// still unregister at exit.
std::unordered_map<std::string, std::shared_ptr<Texture>>& Cache() {
  static auto* cache = new std::unordered_map<std::string, std::shared_ptr<Texture>>;
  return *cache;
}

// Every texture alive, so a renderer shutdown can free their SDL textures.
std::unordered_set<Texture*>& Live() {
  static auto* live = new std::unordered_set<Texture*>;
  return *live;
}

SDL_Surface* ToArgb(SDL_Surface* s) {
  if (!s) return nullptr;
  if (s->format->format == SDL_PIXELFORMAT_ARGB8888) return s;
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

// The root <svg> element's width and height in user units (px), from its attributes or viewBox.
bool SvgIntrinsicSize(const std::string& text, float& w, float& h) {
  size_t start = text.find("<svg");
  if (start == std::string::npos) return false;
  size_t end = text.find('>', start);
  std::string tag = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
  auto attr = [&](const char* name, std::string& out) {
    std::string key = std::string(" ") + name + "=";
    size_t p = tag.find(key);
    if (p == std::string::npos) {
      key[0] = '\n';
      p = tag.find(key);
    }
    if (p == std::string::npos) return false;
    p += key.size();
    if (p >= tag.size()) return false;
    char q = tag[p];
    size_t e = tag.find(q, p + 1);
    if (e == std::string::npos) return false;
    out = tag.substr(p + 1, e - p - 1);
    return true;
  };
  auto number = [](const std::string& s, float& v) {
    char* endp = nullptr;
    v = std::strtof(s.c_str(), &endp);
    std::string unit = endp ? std::string(endp) : "";
    return endp != s.c_str() && (unit.empty() || unit == "px") && v > 0;
  };
  std::string ws, hs, vb;
  if (attr("width", ws) && attr("height", hs) && number(ws, w) && number(hs, h)) return true;
  if (attr("viewBox", vb)) {
    std::istringstream in(vb);
    float x, y;
    char sep;
    if (vb.find(',') != std::string::npos) {
      if (in >> x >> sep >> y >> sep >> w >> sep >> h && w > 0 && h > 0) return true;
    } else if (in >> x >> y >> w >> h && w > 0 && h > 0) {
      return true;
    }
  }
  return false;
}

// The SVG rasterizer reads unitless gradient coordinates in bounding-box units as pixels (a
// gradient from x1="0" to x2="1" becomes a one-pixel ramp). Percentages it reads right, so
// bounding-box gradients are rewritten to them.
std::string FixGradientUnits(const std::string& text) {
  static const char* kAttributes[] = {"x1", "y1", "x2", "y2", "cx", "cy", "r", "fx", "fy"};
  std::string out;
  out.reserve(text.size() + 64);
  size_t pos = 0;
  while (true) {
    size_t a = text.find("<linearGradient", pos), b = text.find("<radialGradient", pos);
    size_t start = std::min(a, b);
    if (start == std::string::npos) break;
    size_t end = text.find('>', start);
    if (end == std::string::npos) break;
    out.append(text, pos, start - pos);
    std::string tag = text.substr(start, end - start);
    if (tag.find("userSpaceOnUse") == std::string::npos) {
      for (const char* name : kAttributes) {
        std::string key = std::string(" ") + name + "=\"";
        size_t at = tag.find(key);
        if (at == std::string::npos) continue;
        size_t vs = at + key.size(), ve = tag.find('"', vs);
        if (ve == std::string::npos) continue;
        std::string value = tag.substr(vs, ve - vs);
        char* endp = nullptr;
        double v = std::strtod(value.c_str(), &endp);
        if (value.empty() || endp != value.c_str() + value.size()) continue;  // has units already
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g%%", v * 100);
        tag.replace(vs, ve - vs, buf);
      }
    }
    out += tag;
    pos = end;
  }
  out.append(text, pos, std::string::npos);
  return out;
}

SDL_Surface* RasterizeSvg(const std::string& text, int pw, int ph) {
  SDL_RWops* rw = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
  if (!rw) return nullptr;
  SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, pw, ph);
  SDL_RWclose(rw);
  return ToArgb(s);
}

bool ReadFile(const std::string& path, std::string& out) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  std::ostringstream ss;
  ss << f.rdbuf();
  out = ss.str();
  return true;
}

bool EndsWith(const std::string& s, const char* suffix) {
  size_t n = std::strlen(suffix);
  if (s.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) != suffix[i]) return false;
  return true;
}

std::string KeyOf(const std::string& source, Vec2 size) {
  return source + "@" + std::to_string(size.x) + "x" + std::to_string(size.y);
}

}  // namespace

// Builds textures; a friend of Texture so the class keeps no public setters.
struct TextureLoader {
  static std::shared_ptr<Texture> Placeholder(const std::string& name, Vec2 designSize) {
    std::shared_ptr<Texture> t(new Texture());
    t->name_ = name;
    t->placeholder_ = true;
    t->SetSurface(MakePlaceholder());
    t->designSize_ = (designSize.x > 0 && designSize.y > 0) ? designSize : Vec2{64, 64};
    return t;
  }

  // Fills `want` from the SVG's own size when one side (or both) is 0.
  static bool DesignSize(const std::string& text, Vec2 want, Vec2& out) {
    float w = 0, h = 0;
    if (!SvgIntrinsicSize(text, w, h)) {
      // Units we do not parse: let the rasterizer measure it once at its natural size.
      SDL_Surface* s = RasterizeSvg(text, 0, 0);
      if (!s) return false;
      w = static_cast<float>(s->w);
      h = static_cast<float>(s->h);
      SDL_FreeSurface(s);
    }
    if (want.x > 0 && want.y > 0) out = want;
    else if (want.x > 0) out = {want.x, want.x * h / w};
    else if (want.y > 0) out = {want.y * w / h, want.y};
    else out = {w, h};
    return true;
  }

  static bool Rasterize(Texture& t) {
    float scale = g_rasterScale;
    int pw = std::max(1, static_cast<int>(std::ceil(t.designSize_.x * scale)));
    int ph = std::max(1, static_cast<int>(std::ceil(t.designSize_.y * scale)));
    SDL_Surface* s = RasterizeSvg(t.svgText_, pw, ph);
    if (!s) return false;
    t.SetSurface(s);
    t.rasterScale_ = scale;
    return true;
  }

  static std::shared_ptr<Texture> Svg(const std::string& name, std::string text, Vec2 want) {
    std::shared_ptr<Texture> t(new Texture());
    t->name_ = name;
    t->svg_ = true;
    t->svgText_ = FixGradientUnits(text);
    if (!DesignSize(t->svgText_, want, t->designSize_) || !Rasterize(*t)) {
      LogError("cannot read SVG \"" + name + "\": " + SDL_GetError());
      return Placeholder(name, want);
    }
    return t;
  }

  static std::shared_ptr<Texture> File(const std::string& path, Vec2 want) {
    std::string resolved = Textures::ResolvePath(path);
    if (EndsWith(path, ".svg")) {
      std::string text;
      if (!ReadFile(resolved, text)) {
        LogError("missing picture \"" + path + "\"");
        return Placeholder(path, want);
      }
      return Svg(path, std::move(text), want);
    }
    SDL_Surface* s = ToArgb(IMG_Load(resolved.c_str()));
    if (!s) {
      LogError("cannot read picture \"" + path + "\": " + SDL_GetError());
      return Placeholder(path, want);
    }
    auto t = Texture::FromSurface(s, path);
    return t;
  }

  static void ReRasterIfNeeded(Texture& t) {
    if (!t.svg_ || t.placeholder_) return;
    if (std::fabs(t.rasterScale_ - g_rasterScale) < 1e-3f) return;
    Rasterize(t);
  }
};

std::shared_ptr<Texture> Texture::FromSurface(SDL_Surface* surface, std::string name) {
  std::shared_ptr<Texture> t(new Texture());
  t->name_ = std::move(name);
  t->SetSurface(ToArgb(surface));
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
  ReleaseGpu();
  if (surface_) SDL_FreeSurface(surface_);
  Live().erase(this);
}

void Texture::SetSurface(SDL_Surface* s) {
  ReleaseGpu();
  if (surface_) SDL_FreeSurface(surface_);
  surface_ = s;
  Live().insert(this);
}

int Texture::pixelWidth() const { return surface_ ? surface_->w : 0; }
int Texture::pixelHeight() const { return surface_ ? surface_->h : 0; }

void Texture::ReleaseGpu() {
  if (tex_) SDL_DestroyTexture(tex_);
  if (grey_) SDL_DestroyTexture(grey_);
  tex_ = grey_ = nullptr;
}

static SDL_Texture* Upload(SDL_Surface* s) {
  SDL_Renderer* r = Renderer::Get().sdl();
  if (!r || !s) return nullptr;
  SDL_Texture* t = SDL_CreateTextureFromSurface(r, s);
  if (!t) {
    LogError(std::string("cannot make a texture: ") + SDL_GetError());
    return nullptr;
  }
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  return t;
}

SDL_Texture* Texture::sdl() {
  TextureLoader::ReRasterIfNeeded(*this);
  if (!tex_) tex_ = Upload(surface_);
  return tex_;
}

SDL_Texture* Texture::grey() {
  sdl();
  if (grey_ || !surface_) return grey_;
  SDL_Surface* g = SDL_ConvertSurfaceFormat(surface_, SDL_PIXELFORMAT_ARGB8888, 0);
  if (!g) return nullptr;
  SDL_LockSurface(g);
  for (int y = 0; y < g->h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(g->pixels) + y * g->pitch);
    for (int x = 0; x < g->w; ++x) {
      uint32_t p = row[x];
      uint32_t r = (p >> 16) & 0xFF, gg = (p >> 8) & 0xFF, b = p & 0xFF;
      uint32_t l = (r * 77 + gg * 150 + b * 29) >> 8;  // Rec. 601 luma
      row[x] = (p & 0xFF000000u) | (l << 16) | (l << 8) | l;
    }
  }
  SDL_UnlockSurface(g);
  grey_ = Upload(g);
  SDL_FreeSurface(g);
  return grey_;
}

Vec2 Sprite::size() const {
  if (!texture) return {0, 0};
  Vec2 d = texture->designSize();
  return {d.x * uv.w, d.y * uv.h};
}

Sprite Sprite::Load(const std::string& path, float pixelsPerUnit, Vec2 pivot, Vec2 designSize) {
  Sprite s;
  s.texture = Textures::Load(path, designSize);
  s.pivot = pivot;
  s.pixelsPerUnit = pixelsPerUnit;
  s.name = path;
  return s;
}

Sprite Sprite::FromSvg(const std::string& key, const std::string& svgText, float pixelsPerUnit, Vec2 pivot,
                       Vec2 designSize) {
  Sprite s;
  s.texture = Textures::FromSvg(key, svgText, designSize);
  s.pivot = pivot;
  s.pixelsPerUnit = pixelsPerUnit;
  s.name = key;
  return s;
}

Sprite Sprite::Sub(const Sprite& sheet, Rect px, Vec2 pivot) {
  Sprite s = sheet;
  s.pivot = pivot;
  if (sheet.texture) {
    Vec2 d = sheet.texture->designSize();
    s.uv = {px.x / d.x, px.y / d.y, px.w / d.x, px.h / d.y};
  }
  return s;
}

namespace Textures {

std::shared_ptr<Texture> Load(const std::string& path, Vec2 designSize) {
  auto key = KeyOf(path, designSize);
  auto& cache = Cache();
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  auto t = TextureLoader::File(path, designSize);
  cache[key] = t;  // placeholders too, so a missing file logs once
  return t;
}

std::shared_ptr<Texture> FromSvg(const std::string& key, const std::string& svgText, Vec2 designSize) {
  auto k = KeyOf("svg:" + key, designSize);
  auto& cache = Cache();
  if (auto it = cache.find(k); it != cache.end()) return it->second;
  auto t = TextureLoader::Svg(key, svgText, designSize);
  cache[k] = t;
  return t;
}

Texture* White() {
  static std::shared_ptr<Texture> white = [] {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_ARGB8888);
    *static_cast<uint32_t*>(s->pixels) = 0xFFFFFFFFu;
    return Texture::FromSurface(s, "white");
  }();
  return white.get();
}

void SetRasterScale(float scale) {
  if (scale > 0) g_rasterScale = scale;
}
float RasterScale() { return g_rasterScale; }

void ReleaseGpu() {
  for (Texture* t : Live()) t->ReleaseGpu();
}

void ClearCache() { Cache().clear(); }
size_t CachedCount() { return Cache().size(); }

std::string ResolvePath(const std::string& path) {
  if (path.empty() || path[0] == '/') return path;
  if (std::ifstream(path).good()) return path;
#ifdef JANKEN_SOURCE_DIR
  std::string inTree = std::string(JANKEN_SOURCE_DIR) + "/" + path;
  if (std::ifstream(inTree).good()) return inTree;
#endif
  return path;
}

}  // namespace Textures
}  // namespace engine
