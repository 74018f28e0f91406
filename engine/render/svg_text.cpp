#include "engine/render/svg_text.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace engine {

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

}  // namespace engine
