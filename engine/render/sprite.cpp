/*
 * Builds sprites as a texture plus a uv part of it, in fractions, so cutting a sheet shares the
 * texture and makes no new pixels.
 */
#include "engine/render/texture.h"

namespace engine {

Vec2 Sprite::size() const {
  // Without a texture the size is zero.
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

// `px` is in design units of the whole texture, even when `sheet` is itself a part. On a 512×256
// sheet, {128, 64, 128, 64} gives uv {0.25, 0.25, 0.25, 0.25}, and size() returns 128×64.
Sprite Sprite::Sub(const Sprite& sheet, Rect px, Vec2 pivot) {
  Sprite s = sheet;
  s.pivot = pivot;
  if (sheet.texture) {
    Vec2 d = sheet.texture->designSize();
    s.uv = {px.x / d.x, px.y / d.y, px.w / d.x, px.h / d.y};
  }
  return s;
}

}  // namespace engine
