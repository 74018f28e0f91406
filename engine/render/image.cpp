#include "engine/render/image.h"

#include <algorithm>
#include <cmath>

#include "engine/render/canvas.h"
#include "engine/render/rect_transform.h"

namespace engine {

void Image::SetFloat(const std::string& property, float value) {
  if (property == "_GrayscaleAmount") grayscaleAmount = value;
}

float Image::GetFloat(const std::string& property) const {
  return property == "_GrayscaleAmount" ? grayscaleAmount : 0.f;
}

void Image::SetNativeSize() {
  auto* rt = rectTransform();
  if (!rt || !sprite) return;
  Vec2 s = sprite.size() * (100.f / sprite.pixelsPerUnit);
  rt->anchorMax = rt->anchorMin;
  rt->sizeDelta = s;
}

Rect Image::DrawnRect() const {
  auto* rt = rectTransform();
  if (!rt) return {};
  Rect r = rt->rect();
  if (preserveAspect && sprite) {
    Vec2 s = sprite.size();
    float ratio = s.y > 0 ? s.x / s.y : 1;
    if (r.h > 0 && r.w / r.h > ratio) {
      float w = r.h * ratio;
      r.x += (r.w - w) * rt->pivot.x;
      r.w = w;
    } else if (ratio > 0) {
      float h = r.w / ratio;
      r.y += (r.h - h) * rt->pivot.y;
      r.h = h;
    }
  }
  return r;
}

void Image::Populate(const UiPainter& p) {
  auto* rt = rectTransform();
  if (!rt) return;
  Color c = DrawColor(p.alpha);
  if (c.a <= 0) return;
  Rect r = DrawnRect();
  UiPainter painter = p;
  painter.alpha = 1;  // already in c
  if (type == ImageType::Filled) return DrawFilled(painter, r, c);
  if (type == ImageType::Sliced && sprite) return DrawSliced(painter, r, c);
  Texture* tex = sprite ? sprite.texture.get() : Textures::White();
  const Rect& uv = sprite ? sprite.uv : Rect{0, 0, 1, 1};
  if (sprite && uv.x == 0 && uv.y == 0 && uv.w == 1 && uv.h == 1) {
    // A whole SVG picture is rasterized at the size it is shown: sharp, and drawn without stretching.
    tex = tex->AtPixelSize(static_cast<int>(std::lround(r.w * p.pixelsPerUnit)),
                           static_cast<int>(std::lround(r.h * p.pixelsPerUnit)));
  }
  painter.Quad(tex, r, uv, c, grayscaleAmount);
}

void Image::DrawSliced(const UiPainter& p, Rect r, Color c) {
  // Borders keep their size (design pixels at 100 per canvas unit), the middle stretches.
  float k = 100.f / sprite.pixelsPerUnit;
  float l = border.left * k, rgt = border.right * k, b = border.bottom * k, t = border.top * k;
  if (l + rgt > r.w && l + rgt > 0) {
    float f = r.w / (l + rgt);
    l *= f;
    rgt *= f;
  }
  if (b + t > r.h && b + t > 0) {
    float f = r.h / (b + t);
    b *= f;
    t *= f;
  }
  Vec2 ds = sprite.texture->designSize();
  const Rect& uv = sprite.uv;
  float xs[4] = {r.x, r.x + l, r.x + r.w - rgt, r.x + r.w};
  float ys[4] = {r.y, r.y + b, r.y + r.h - t, r.y + r.h};
  // uv y runs down from the top of the texture.
  float us[4] = {uv.x, uv.x + border.left / ds.x, uv.x + uv.w - border.right / ds.x, uv.x + uv.w};
  float vs[4] = {uv.y + uv.h, uv.y + uv.h - border.bottom / ds.y, uv.y + border.top / ds.y, uv.y};
  for (int yi = 0; yi < 3; ++yi)
    for (int xi = 0; xi < 3; ++xi) {
      Rect q{xs[xi], ys[yi], xs[xi + 1] - xs[xi], ys[yi + 1] - ys[yi]};
      if (q.w <= 0 || q.h <= 0) continue;
      Rect quv{us[xi], vs[yi + 1], us[xi + 1] - us[xi], vs[yi] - vs[yi + 1]};
      p.Quad(sprite.texture.get(), q, quv, c, grayscaleAmount);
    }
}

void Image::DrawFilled(const UiPainter& p, Rect r, Color c) {
  float amount = std::clamp(fillAmount, 0.f, 1.f);
  if (amount <= 0) return;
  Texture* tex = sprite ? sprite.texture.get() : Textures::White();
  Rect uv = sprite ? sprite.uv : Rect{0, 0, 1, 1};
  if (fillMethod == FillMethod::Horizontal || fillMethod == FillMethod::Vertical) {
    Rect q = r, quv = uv;
    if (fillMethod == FillMethod::Horizontal) {
      q.w = r.w * amount;
      quv.w = uv.w * amount;
      if (fillOrigin == 1) {
        q.x = r.x + r.w - q.w;
        quv.x = uv.x + uv.w - quv.w;
      }
    } else {
      q.h = r.h * amount;
      quv.h = uv.h * amount;
      if (fillOrigin == 1) q.y = r.y + r.h - q.h;  // from the top: uv starts at the top already
      else quv.y = uv.y + uv.h - quv.h;
    }
    return p.Quad(tex, q, quv, c, grayscaleAmount);
  }

  // Radial: a fan from the centre over the part of the rectangle swept from the origin side,
  // measured as if the rectangle were square (so a quarter fill is a quarter of the area's sides).
  static constexpr float kPi = 3.14159265358979f;
  float start = (fillOrigin == 1) ? 0 : (fillOrigin == 2) ? kPi / 2 : (fillOrigin == 3) ? kPi : -kPi / 2;
  float dir = fillClockwise ? -1.f : 1.f;
  float sweep = 2 * kPi * amount;
  // Angles to visit: the start, the square's corners inside the sweep, the end.
  float angles[8];
  int n = 0;
  angles[n++] = 0;
  for (int k = 0; k < 4; ++k) {
    float corner = kPi / 4 + k * kPi / 2;  // 45°, 135°, 225°, 315°
    float rel = dir * (corner - start);
    rel = std::fmod(rel, 2 * kPi);
    if (rel < 0) rel += 2 * kPi;
    if (rel > 1e-4f && rel < sweep - 1e-4f) angles[n++] = rel;
  }
  for (int i = 2; i < n; ++i)  // at most four corners: a tiny insertion sort
    for (int j = i; j > 1 && angles[j] < angles[j - 1]; --j) std::swap(angles[j], angles[j - 1]);
  angles[n++] = sweep;

  int* idx;
  DrawVertex* v = p.list->AddTriangles(tex, n + 1, (n - 1) * 3, &idx, p.key, grayscaleAmount);
  auto vertexAt = [&](float sx, float sy) {
    // sx, sy in [-1, 1] over the rectangle.
    Vec2 local{r.x + (sx + 1) / 2 * r.w, r.y + (sy + 1) / 2 * r.h};
    Vec2 tuv{uv.x + (sx + 1) / 2 * uv.w, uv.y + (1 - sy) / 2 * uv.h};
    return DrawVertex{p.toList(local), tuv, c};
  };
  v[0] = vertexAt(0, 0);
  for (int i = 0; i < n; ++i) {
    float a = start + dir * angles[i];
    float cx = std::cos(a), cy = std::sin(a);
    float m = std::max(std::fabs(cx), std::fabs(cy));
    v[i + 1] = vertexAt(cx / m, cy / m);
  }
  for (int i = 0; i + 1 < n; ++i) {
    idx[i * 3] = 0;
    idx[i * 3 + 1] = i + 1;
    idx[i * 3 + 2] = i + 2;
  }
}

}  // namespace engine
