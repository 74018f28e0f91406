#include "engine/render/texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <atomic>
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
#include "engine/render/raster_cache.h"
#include "engine/render/renderer.h"
#include "engine/startup_profile.h"
#include "engine/worker_pool.h"

namespace engine {

namespace {

float g_rasterScale = 1;
bool g_freeAfterUpload = true;
uint64_t g_frame = 0;  // renderer frames, so shown-size copies in use are never dropped
uint64_t g_sceneFrame = 0;  // the first frame of the active scene
constexpr size_t kMaxCopies = 4;
// Bytes of pixels the software renderer's copies (ShownCopy) may hold in all: beyond that it
// stretches and tints as it draws.
constexpr size_t kShownCopyBudget = 64u << 20;
size_t g_shownCopyBytes = 0;
constexpr uint64_t kCopyFrames = 180;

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

// The same picture filling exactly w×h user units, stretched if its own aspect differs (the
// rasterizer otherwise keeps the aspect and gives a smaller raster than asked for).
std::string StretchedSvg(const std::string& text, Vec2 own, int w, int h) {
  size_t start = text.find("<svg");
  if (start == std::string::npos) return text;
  size_t end = text.find('>', start);
  if (end == std::string::npos) return text;
  std::string tag = text.substr(start, end - start);
  bool hasViewBox = tag.find("viewBox=") != std::string::npos;
  for (const char* name : {" width=", " height=", " preserveAspectRatio="}) {
    size_t p = tag.find(name);
    if (p == std::string::npos) continue;
    size_t q = p + std::strlen(name);
    if (q >= tag.size()) continue;
    size_t close = tag.find(tag[q], q + 1);
    if (close == std::string::npos) continue;
    tag.erase(p, close + 1 - p);
  }
  char extra[160];
  std::snprintf(extra, sizeof extra, " width=\"%d\" height=\"%d\" preserveAspectRatio=\"none\"", w, h);
  tag += extra;
  if (!hasViewBox) {
    std::snprintf(extra, sizeof extra, " viewBox=\"0 0 %g %g\"", own.x, own.y);
    tag += extra;
  }
  return text.substr(0, start) + tag + text.substr(end);
}

// The part `area` (fractions of the whole, from the top left) of the picture `text` as an SVG of
// its own w×h pixels: the root element's viewBox cut to that part and stretched to fill them.
// Empty when the root element cannot be read.
std::string CroppedSvg(const std::string& text, Rect area, int w, int h) {
  size_t start = text.find("<svg");
  if (start == std::string::npos) return "";
  size_t end = text.find('>', start);
  if (end == std::string::npos) return "";
  std::string tag = text.substr(start, end - start);
  float vx = 0, vy = 0, vw = 0, vh = 0;
  size_t box = tag.find(" viewBox=");
  if (box == std::string::npos) box = tag.find("\nviewBox=");
  if (box != std::string::npos) {
    size_t q = box + 9;
    if (q >= tag.size()) return "";
    size_t close = tag.find(tag[q], q + 1);
    if (close == std::string::npos) return "";
    std::string value = tag.substr(q + 1, close - q - 1);
    for (char& c : value)
      if (c == ',') c = ' ';
    std::istringstream in(value);
    if (!(in >> vx >> vy >> vw >> vh) || vw <= 0 || vh <= 0) return "";
  } else if (!SvgIntrinsicSize(text, vw, vh)) {
    return "";
  }
  for (const char* name : {" width=", " height=", " preserveAspectRatio=", " viewBox=", "\nwidth=", "\nheight=",
                           "\npreserveAspectRatio=", "\nviewBox="}) {
    size_t p = tag.find(name);
    if (p == std::string::npos) continue;
    size_t q = p + std::strlen(name);
    if (q >= tag.size()) return "";
    size_t close = tag.find(tag[q], q + 1);
    if (close == std::string::npos) return "";
    tag.erase(p, close + 1 - p);
  }
  char extra[256];
  std::snprintf(extra, sizeof extra, " width=\"%d\" height=\"%d\" viewBox=\"%.9g %.9g %.9g %.9g\" preserveAspectRatio=\"none\"",
                w, h, vx + static_cast<double>(area.x) * vw, vy + static_cast<double>(area.y) * vh,
                static_cast<double>(area.w) * vw, static_cast<double>(area.h) * vh);
  tag += extra;
  return text.substr(0, start) + tag + text.substr(end);
}

// The rows [top, top + rows) of the picture `text` shown at exactly w×h pixels, as an SVG of its
// own w×rows pixels. Empty when the root element cannot be read (then the picture is made whole).
std::string BandSvg(const std::string& text, int w, int h, int top, int rows) {
  return CroppedSvg(text, {0, static_cast<float>(static_cast<double>(top) / h), 1, static_cast<float>(static_cast<double>(rows) / h)}, w, rows);
}

// Pictures of at least this many pixels are made in bands on several threads at once. A size
// rule alone decides (not the number of threads), so a picture comes out the same everywhere.
constexpr int kBandPixels = 256 * 1024;
constexpr int kMaxBands = 4;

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

bool ReadFile(const std::string& path, std::string& out) {
  StartupProfile::Scope timing(StartupProfile::ReadFiles);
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

// One raster to make, shared by the texture and the thread making it.
struct RasterJob {
  std::shared_ptr<const std::string> svg;
  int width = 0, height = 0;
  SDL_Surface* result = nullptr;
  bool opaque = false;
  RasterJob() = default;
  RasterJob(const RasterJob&) = delete;
  RasterJob& operator=(const RasterJob&) = delete;
  ~RasterJob() {
    if (result) SDL_FreeSurface(result);
  }

  // Any thread: the cache on disk first, else the rasterizer (and the entry written for next time
  // from a copy, by a worker once the game is up, so nobody waits for the disk).
  void Run() {
    if ((result = RasterCache::Load(*svg, width, height))) {
      opaque = IsOpaque(result);
      Tint();
      return;
    }
    result = RasterizeInBands();
    if (!result) result = RasterizeSvg(*svg, width, height);
    opaque = IsOpaque(result);
    if (result && !RasterCache::Folder().empty()) {
      // Someone waits for an urgent picture: its pixels go to the cache after their upload
      // instead of being copied now (untinted: the cache holds the picture as drawn).
      if (urgent.load() && tint == 0xFFFFFF) storeAfterUpload = true;
      else if (SDL_Surface* copy = SDL_DuplicateSurface(result)) RasterCache::StoreLater(svg, width, height, copy);
    }
    Tint();
  }

  // Multiplies the colour channels by the tint exactly as a tinted copy does, (c × t) / 255.
  void Tint() {
    if (!result || tint == 0xFFFFFF || result->format->format != SDL_PIXELFORMAT_ARGB8888) return;
    uint32_t tr = (tint >> 16) & 0xFF, tg = (tint >> 8) & 0xFF, tb = tint & 0xFF;
    for (int y = 0; y < result->h; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(result->pixels) + static_cast<size_t>(y) * result->pitch);
      for (int x = 0; x < result->w; ++x) {
        uint32_t p = row[x];
        uint32_t r = ((p >> 16) & 0xFF) * tr / 255, g = ((p >> 8) & 0xFF) * tg / 255, b = (p & 0xFF) * tb / 255;
        row[x] = (p & 0xFF000000u) | (r << 16) | (g << 8) | b;
      }
    }
  }

  // A large picture as horizontal bands made at once by the workers and this thread (which makes
  // every band nobody has started), joined into one surface. Null when it is small or its bands
  // cannot be made (then it is made in one piece).
  SDL_Surface* RasterizeInBands() {
    if (width <= 0 || height <= 0) return nullptr;
    int bands = std::min({kMaxBands, static_cast<int>(static_cast<int64_t>(width) * height / kBandPixels), height});
    if (bands < 2) return nullptr;
    struct Band {
      std::string svg;
      int top = 0, rows = 0;
      SDL_Surface* pixels = nullptr;
      std::shared_ptr<Task> task;
    };
    auto parts = std::make_shared<std::vector<Band>>(bands);
    for (int i = 0; i < bands; ++i) {
      Band& b = (*parts)[i];
      b.top = height * i / bands;
      b.rows = height * (i + 1) / bands - b.top;
      b.svg = BandSvg(*svg, width, height, b.top, b.rows);
      if (b.svg.empty()) return nullptr;
    }
    auto priority = urgent.load() ? WorkerPool::Priority::Urgent : WorkerPool::Priority::Background;
    for (int i = 0; i < bands; ++i) {
      Band* b = &(*parts)[i];
      // The task holds the bands, so a worker that starts one late still finds them alive.
      b->task = std::make_shared<Task>([parts, b, w = width] { b->pixels = RasterizeSvg(b->svg, w, b->rows); });
      if (i > 0) WorkerPool::Post(b->task, priority);
    }
    for (auto& b : *parts) b.task->RunOrWait();
    bool whole = true;
    for (auto& b : *parts) whole = whole && b.pixels && b.pixels->w == width && b.pixels->h == b.rows;
    SDL_Surface* out = whole ? SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888) : nullptr;
    for (auto& b : *parts) {
      if (out)
        for (int y = 0; y < b.rows; ++y)
          std::memcpy(static_cast<uint8_t*>(out->pixels) + static_cast<size_t>(b.top + y) * out->pitch,
                      static_cast<const uint8_t*>(b.pixels->pixels) + static_cast<size_t>(y) * b.pixels->pitch,
                      static_cast<size_t>(width) * 4);
      if (b.pixels) SDL_FreeSurface(b.pixels);
      b.pixels = nullptr;
      b.task.reset();
    }
    return out;
  }

  uint32_t tint = 0xFFFFFF;           // baked in once made (0xRRGGBB; white: none)
  std::atomic<bool> urgent{false};  // bands go to the workers' urgent queue
  bool storeAfterUpload = false;    // made here, for the cache once uploaded
};

// Builds textures; a friend of Texture so the class keeps no public setters.
struct TextureLoader {
  static size_t ReleaseListedBefore(uint64_t frame) {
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

  static std::shared_ptr<Texture> New(const std::string& name) {
    std::shared_ptr<Texture> t(new Texture());
    t->name_ = name;
    Live().insert(t.get());
    return t;
  }

  static std::shared_ptr<Texture> Placeholder(const std::string& name, Vec2 designSize) {
    auto t = New(name);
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

  // The raster size for the present scale (or the fixed one of a shown-size copy).
  static void PlanSize(Texture& t) {
    if (t.fixedWidth_ > 0) {
      t.width_ = t.fixedWidth_;
      t.height_ = t.fixedHeight_;
      return;
    }
    t.rasterScale_ = g_rasterScale;
    t.width_ = std::max(1, static_cast<int>(std::ceil(t.designSize_.x * g_rasterScale)));
    t.height_ = std::max(1, static_cast<int>(std::ceil(t.designSize_.y * g_rasterScale)));
  }

  // Starts a raster job at the planned size (queued for the workers only when `post`).
  static void StartJob(Texture& t, bool post, bool urgent) {
    if (t.task_) return;
    auto job = std::make_shared<RasterJob>();
    job->svg = t.svgText_;
    job->width = t.width_;
    job->height = t.height_;
    job->tint = t.tint_;
    job->urgent = urgent;
    t.job_ = job;
    t.task_ = std::make_shared<Task>([job] { job->Run(); });
    if (post) WorkerPool::Post(t.task_, urgent ? WorkerPool::Priority::Urgent : WorkerPool::Priority::Background);
  }

  static std::shared_ptr<Texture> Svg(const std::string& name, std::string text, Vec2 want) {
    auto t = New(name);
    t->svg_ = true;
    t->svgText_ = std::make_shared<const std::string>(FixGradientUnits(text));
    if (!DesignSize(*t->svgText_, want, t->designSize_)) {
      LogError("cannot read SVG \"" + name + "\": " + SDL_GetError());
      return Placeholder(name, want);
    }
    PlanSize(*t);  // rasterized when first needed
    return t;
  }

  static SDL_Surface* ReadImage(const std::string& path) {
    StartupProfile::Scope timing(StartupProfile::ReadFiles);
    return ToArgb(IMG_Load(Textures::ResolvePath(path).c_str()), true);
  }

  static std::shared_ptr<Texture> File(const std::string& path, Vec2 want) {
    if (EndsWith(path, ".svg")) {
      std::string text;
      if (!ReadFile(Textures::ResolvePath(path), text)) {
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
    t->filePath_ = path;
    t->opaque_ = IsOpaque(t->surface_);
    return t;
  }

  static void ReRasterIfNeeded(Texture& t) {
    if (!t.svg_ || t.placeholder_ || t.fixedWidth_ > 0) return;
    if (std::fabs(t.rasterScale_ - g_rasterScale) < 1e-3f) return;
    DropRaster(t);
    PlanSize(t);
  }

  static void DropRaster(Texture& t) {
    t.ReleaseGpu();
    if (t.surface_) SDL_FreeSurface(t.surface_);
    t.surface_ = nullptr;
    t.storeAfterUpload_ = false;
    t.task_.reset();
    t.job_.reset();
  }
};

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
  if (shownCopy_) g_shownCopyBytes -= static_cast<size_t>(fixedWidth_) * fixedHeight_ * 4;
  ReleaseGpu();
  if (surface_) SDL_FreeSurface(surface_);
  Live().erase(this);
}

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
  return ready();
}

void Texture::TryRasterHere() {
  if (task_) task_->TryRun();
}

void Texture::FinishRaster() {
  if (!task_) return;
  task_->RunOrWait();
  SDL_Surface* s = job_->result;
  job_->result = nullptr;
  opaque_ = job_->opaque;
  storeAfterUpload_ = s && job_->storeAfterUpload;
  storedWidth_ = job_->width;
  storedHeight_ = job_->height;
  task_.reset();
  job_.reset();
  if (!s) {
    LogError("cannot rasterize SVG \"" + name_ + "\": " + SDL_GetError());
    placeholder_ = true;
    SetSurface(MakePlaceholder());
    return;
  }
  SetSurface(s);
}

bool Texture::Remake() {
  if (surface_) return true;
  if (svg_ && !placeholder_) {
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
  TextureLoader::ReRasterIfNeeded(*this);
  listedFrame_ = g_frame;
  if (tex_) return tex_;
  if (!surface_) {
    if (task_) FinishRaster();
    else if (!Remake()) return nullptr;
  }
  tex_ = Upload(surface_);
  // The renderer keeps its own copy: ours is dropped when it can be made again (after the cache
  // has written it, when it is new).
  bool drop = tex_ && g_freeAfterUpload && !placeholder_ && (svg_ || !filePath_.empty());
  if (tex_ && storeAfterUpload_) {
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
  if (!sdl()) return nullptr;
  if (grey_) return grey_;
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
      uint32_t l = (r * 77 + gg * 150 + b * 29) >> 8;  // Rec. 601 luma
      row[x] = (p & 0xFF000000u) | (l << 16) | (l << 8) | l;
    }
  }
  SDL_UnlockSurface(g);
  grey_ = Upload(g);
  SDL_FreeSurface(g);
  return grey_;
}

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
  if (!steady) return nullptr;
  if (g_shownCopyBytes + bytes > kShownCopyBudget) {
    // Over budget: copies no picture has drawn for a few seconds (a scene left) make room.
    for (Texture* t : Live())
      t->copies_.erase(std::remove_if(t->copies_.begin(), t->copies_.end(),
                                      [](auto& c) { return c->shownCopy_ && c->lastUsedFrame_ + kCopyFrames < g_frame; }),
                       t->copies_.end());
    if (g_shownCopyBytes + bytes > kShownCopyBudget) return nullptr;
  }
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

size_t GpuBytes(size_t* cpuBytes) {
  size_t gpu = 0, cpu = 0;
  for (Texture* t : Live()) {
    size_t size = static_cast<size_t>(t->pixelWidth()) * t->pixelHeight() * 4;
    gpu += t->onGpu() ? size : 0;
    cpu += t->hasPixels() ? size : 0;
  }
  if (cpuBytes) *cpuBytes = cpu;
  return gpu;
}

void BeginScene() { g_sceneFrame = g_frame; }
size_t ReleaseLeftBehind() { return TextureLoader::ReleaseListedBefore(g_sceneFrame); }

int Rasterizing() {
  int n = 0;
  for (Texture* t : Live()) n += t->rasterizing();
  return n;
}
void SetFreeAfterUpload(bool free) { g_freeAfterUpload = free; }
void BeginFrame() { ++g_frame; }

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
