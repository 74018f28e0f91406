#include "engine/render/draw_submission.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

#include "engine/log.h"
#include "engine/render/texture.h"

namespace engine {

Scratch& scratch() {
  static Scratch s;
  return s;
}

SDL_Color ToSdl(const Color& c) { return {c.R8(), c.G8(), c.B8(), c.A8()}; }

ClipRect FrameClip(const Rect& viewport) {
  return {static_cast<int>(viewport.x), static_cast<int>(viewport.y), static_cast<int>(viewport.w),
          static_cast<int>(viewport.h), true};
}

namespace {

// The most pixels a whole picture's copy for the software renderer may have, at the scale shown;
// a bigger one is copied only where it shows.
constexpr int64_t kMaxCopyPixels = 4 << 20;

// Draws one quad (the AddQuad layout) as a rotated, possibly mirrored copy of a texture area.
// SDL's software triangle filler shifts texels by up to several pixels on large triangles, so
// pictures go through the exact copy path; only shapes that are not rectangles use triangles.
// Returns false when the quad is skewed (then it is drawn as triangles).
bool CopyQuad(SDL_Renderer* r, Texture* tex, const DrawVertex* v, const Affine2& map, float grayscale,
              BlendMode blend, const ClipRect& clip) {
  Vec2 c0 = map(v[0].position), c1 = map(v[1].position), c3 = map(v[3].position), c2 = map(v[2].position);
  Vec2 ex = c1 - c0, ey = c3 - c0;
  float w = ex.Length(), h = ey.Length();
  if (w < 1e-4f || h < 1e-4f) return true;  // nothing to see
  if (std::fabs(ex.x * ey.x + ex.y * ey.y) > 1e-3f * w * h) return false;
  SDL_Texture* st = tex->sdl();
  if (!st) return true;
  bool baked = false;  // drawn from a copy with its tint in its pixels
  int flip = SDL_FLIP_NONE;
  // Upright in y-down pixels, the local "up" edge points to negative y: a positive cross is a mirror.
  if (ex.x * ey.y - ex.y * ey.x > 0) flip ^= SDL_FLIP_VERTICAL;
  float u0 = v[0].uv.x, u1 = v[2].uv.x, vTop = v[2].uv.y, vBottom = v[0].uv.y;
  if (u0 > u1) {
    std::swap(u0, u1);
    flip ^= SDL_FLIP_HORIZONTAL;
  }
  if (vTop > vBottom) {
    std::swap(vTop, vBottom);
    flip ^= SDL_FLIP_VERTICAL;
  }
  // Rounded to whole texels the same way on both sides of a shared edge, so nine-slice parts
  // neither overlap nor leave gaps.
  int tw = tex->pixelWidth(), th = tex->pixelHeight();
  int x0 = std::clamp(static_cast<int>(std::lround(u0 * tw)), 0, tw - 1);
  int x1 = std::clamp(static_cast<int>(std::lround(u1 * tw)), x0 + 1, tw);
  int y0 = std::clamp(static_cast<int>(std::lround(vTop * th)), 0, th - 1);
  int y1 = std::clamp(static_cast<int>(std::lround(vBottom * th)), y0 + 1, th);
  SDL_Rect src{x0, y0, x1 - x0, y1 - y0};
  Vec2 centre = (c0 + c2) * 0.5f;
  SDL_FRect dst{centre.x - w / 2, centre.y - h / 2, w, h};
  double angle = std::atan2(ex.y, ex.x) * 180.0 / 3.14159265358979;
  // Upright or upside down: the same as a vertical and horizontal flip, and not a rotation.
  if (std::fabs(std::fabs(angle) - 180) < 1e-3) {
    flip ^= SDL_FLIP_HORIZONTAL | SDL_FLIP_VERTICAL;
    angle = 0;
  }
  if (std::fabs(angle) < 1e-3) {
    // Upright: snap to whole pixels edge by edge, so pieces that meet (nine slices, tiles)
    // share their edges instead of each rounding its own size.
    float left = std::round(dst.x), top = std::round(dst.y);
    dst = {left, top, std::round(dst.x + dst.w) - left, std::round(dst.y + dst.h) - top};
    angle = 0;
    // The software renderer stretches and tints pixel by pixel: a picture shown steadily at one
    // scale and tint is copied 1:1 from a raster made for that scale, tint baked in: the whole
    // picture (an area that scrolls over it stays 1:1), or just the area shown when the whole
    // would be too big at that scale (a small part blown up).
    if (scratch().softwareCopies && grayscale <= 0 && u1 > u0 && vBottom > vTop) {
      const Color& tint = v[0].color;
      uint32_t rgb = (static_cast<uint32_t>(tint.R8()) << 16) | (static_cast<uint32_t>(tint.G8()) << 8) | tint.B8();
      float du = u1 - u0, dv = vBottom - vTop;
      int wholeW = static_cast<int>(std::lround(w / du)), wholeH = static_cast<int>(std::lround(h / dv));
      bool whole = static_cast<int64_t>(wholeW) * wholeH <= kMaxCopyPixels;
      Texture* copy = whole ? tex->ShownCopy(wholeW, wholeH, rgb, scratch().copiesWait)
                            : tex->ShownCopy(static_cast<int>(std::lround(w)), static_cast<int>(std::lround(h)), rgb,
                                             scratch().copiesWait, {u0, vTop, du, dv});
      if (SDL_Texture* copied = copy ? copy->sdl() : nullptr) {
        int cw = copy->pixelWidth(), ch = copy->pixelHeight();
        if (whole) {
          int sx0 = std::clamp(static_cast<int>(std::lround(u0 * cw)), 0, cw - 1);
          int sy0 = std::clamp(static_cast<int>(std::lround(vTop * ch)), 0, ch - 1);
          src = {sx0, sy0, std::clamp(static_cast<int>(std::lround(u1 * cw)), sx0 + 1, cw) - sx0,
                 std::clamp(static_cast<int>(std::lround(vBottom * ch)), sy0 + 1, ch) - sy0};
        } else {
          src = {0, 0, cw, ch};
        }
        tex = copy;
        st = copied;
        baked = true;
      } else if (Texture* tinted = rgb != 0xFFFFFF ? tex->TintedCopy(rgb) : nullptr) {
        // No copy at this size (a zoom under way): stretched all the same, but from a copy at
        // the raster's own size with the tint in its pixels, which SDL stretches without
        // tinting each pixel (several times faster); same texels, so the same source area.
        tex = tinted;
        st = tinted->sdl();
        baked = true;
      }
    }
    // A raster made for this size (within a pixel of rounding) is copied 1:1, the cheapest copy.
    if (std::fabs(dst.w - src.w) <= 1 && std::fabs(dst.h - src.h) <= 1) {
      dst.w = static_cast<float>(src.w);
      dst.h = static_cast<float>(src.h);
    }
    // Only the part inside the clip goes to SDL: its copies of mirrored or stretched pictures
    // work through the whole destination size, however little of it is on screen.
    if (clip.enabled) {
      float cx0 = std::max(dst.x, static_cast<float>(clip.x)), cx1 = std::min(dst.x + dst.w, static_cast<float>(clip.x + clip.w));
      float cy0 = std::max(dst.y, static_cast<float>(clip.y)), cy1 = std::min(dst.y + dst.h, static_cast<float>(clip.y + clip.h));
      if (cx1 <= cx0 || cy1 <= cy0) return true;
      if (cx0 > dst.x || cx1 < dst.x + dst.w || cy0 > dst.y || cy1 < dst.y + dst.h) {
        float kx = src.w / dst.w, ky = src.h / dst.h;
        // The visible span in texels from the texture's own left and top, mirrored when flipped.
        float a0 = (cx0 - dst.x) * kx, a1 = (cx1 - dst.x) * kx, b0 = (cy0 - dst.y) * ky, b1 = (cy1 - dst.y) * ky;
        if (flip & SDL_FLIP_HORIZONTAL) std::tie(a0, a1) = std::pair(src.w - a1, src.w - a0);
        if (flip & SDL_FLIP_VERTICAL) std::tie(b0, b1) = std::pair(src.h - b1, src.h - b0);
        int sx0 = std::max(0, static_cast<int>(std::floor(a0))), sx1 = std::min(src.w, static_cast<int>(std::ceil(a1)));
        int sy0 = std::max(0, static_cast<int>(std::floor(b0))), sy1 = std::min(src.h, static_cast<int>(std::ceil(b1)));
        if (sx1 <= sx0 || sy1 <= sy0) return true;
        // The destination of exactly those whole texels, so the scale stays what it was.
        float dx0 = (flip & SDL_FLIP_HORIZONTAL) ? src.w - sx1 : sx0, dy0 = (flip & SDL_FLIP_VERTICAL) ? src.h - sy1 : sy0;
        dst = {dst.x + dx0 / kx, dst.y + dy0 / ky, (sx1 - sx0) / kx, (sy1 - sy0) / ky};
        src = {src.x + sx0, src.y + sy0, sx1 - sx0, sy1 - sy0};
      }
    }
  }
  Color col = v[0].color;
  if (baked) col = {1, 1, 1, col.a};
  SDL_BlendMode mode = blend == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
  // A plain colour upright (a flash, a fade, a panel's backing) is a filled rectangle: stretching
  // one white texel over the screen costs the software renderer a pixel-by-pixel tint and blend,
  // tens of milliseconds at 1080p, where its fill takes a few.
  if (tex == Textures::White() && angle == 0 && grayscale <= 0 && scratch().softwareCopies) {
    SDL_SetRenderDrawColor(r, col.R8(), col.G8(), col.B8(), col.A8());
    SDL_SetRenderDrawBlendMode(r, blend == BlendMode::Alpha && col.A8() == 255 ? SDL_BLENDMODE_NONE : mode);
    SDL_RenderFillRectF(r, &dst);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    return true;
  }
  // A fully covering picture upright at full alpha hides what is under it: a plain copy.
  bool cover = blend == BlendMode::Alpha && angle == 0 && col.A8() == 255 && tex->opaque();
  SDL_SetTextureBlendMode(st, cover ? SDL_BLENDMODE_NONE : mode);
  SDL_SetTextureColorMod(st, col.R8(), col.G8(), col.B8());
  SDL_SetTextureAlphaMod(st, col.A8());
  SDL_RenderCopyExF(r, st, &src, &dst, angle, nullptr, static_cast<SDL_RendererFlip>(flip));
  SDL_SetTextureColorMod(st, 255, 255, 255);
  SDL_SetTextureAlphaMod(st, 255);
  if (grayscale > 0)
    if (SDL_Texture* grey = tex->grey()) {
      SDL_SetTextureBlendMode(grey, mode);
      SDL_SetTextureColorMod(grey, col.R8(), col.G8(), col.B8());
      SDL_SetTextureAlphaMod(grey, static_cast<Uint8>(col.A8() * std::min(grayscale, 1.f) + 0.5f));
      SDL_RenderCopyExF(r, grey, &src, &dst, angle, nullptr, static_cast<SDL_RendererFlip>(flip));
      SDL_SetTextureColorMod(grey, 255, 255, 255);
      SDL_SetTextureAlphaMod(grey, 255);
    }
  return true;
}

}  // namespace

bool IsSingleQuad(const DrawCommand& c) { return c.texture && c.vertexCount == 4 && c.indexCount == 6; }

SDL_Rect ToSdl(const ClipRect& c) { return {c.x, c.y, c.w, c.h}; }

namespace {

void DrawGroup(SDL_Renderer* r, const DrawList& list, const Hidden& hidden, size_t head, const Affine2& map,
               const ClipRect& frame, Vec2 shift);

}  // namespace

void Flush(SDL_Renderer* r, const DrawList& list, const Hidden& hidden, size_t begin, size_t end, const Affine2& map,
           const ClipRect& frame, Vec2 shift) {
  auto& verts = scratch().vertices;
  auto& idx = scratch().indices;
  const auto& cmds = list.commands();
  const auto& lv = list.vertices();
  const auto& li = list.indices();
  auto clipOf = [&](const DrawCommand& c) {
    ClipRect own = c.clip;
    own.x += static_cast<int>(shift.x);
    own.y += static_cast<int>(shift.y);
    return frame.Intersect(own);
  };
  ClipRect applied = frame;
  SDL_Rect sdlFrame = ToSdl(frame);
  SDL_RenderSetClipRect(r, &sdlFrame);
  size_t i = begin;
  while (i < end) {
    const DrawCommand& first = cmds[i];
    if (first.groupHead) {
      DrawGroup(r, list, hidden, i, map, frame, shift);
      i += 1 + first.groupSize;
      applied = {};  // the group changed it
      continue;
    }
    ClipRect clip = clipOf(first);
    if (clip.hidesAll() || hidden[i]) {  // wholly outside its mask, or under opaque pictures
      ++i;
      continue;
    }
    if (first.texture && !first.texture->onGpu()) {  // still on its way: a later frame shows it
      ++i;
      continue;
    }
    if (!(clip == applied)) {
      SDL_Rect c = ToSdl(clip);
      SDL_RenderSetClipRect(r, &c);
      applied = clip;
    }
    if (IsSingleQuad(first) &&
        CopyQuad(r, first.texture, &lv[first.firstVertex], map, first.grayscale, first.blend, applied)) {
      ++i;
      continue;
    }
    Texture* tex = first.texture;
    SDL_Texture* st = tex ? tex->sdl() : nullptr;
    verts.clear();
    idx.clear();
    size_t j = i;
    // A grey amount needs a second pass per command, so such commands are drawn alone.
    do {
      const DrawCommand& c = cmds[j];
      int base = static_cast<int>(verts.size());
      for (uint32_t k = 0; k < c.vertexCount; ++k) {
        const DrawVertex& v = lv[c.firstVertex + k];
        Vec2 p = map(v.position);
        verts.push_back({{p.x, p.y}, ToSdl(v.color), {v.uv.x, v.uv.y}});
      }
      for (uint32_t k = 0; k < c.indexCount; ++k) idx.push_back(base + li[c.firstIndex + k]);
      ++j;
    } while (j < end && first.grayscale <= 0 && !cmds[j].groupHead && !IsSingleQuad(cmds[j]) &&
             cmds[j].texture == tex && cmds[j].blend == first.blend && cmds[j].grayscale <= 0 &&
             cmds[j].clip == first.clip && !hidden[j] && (!cmds[j].texture || cmds[j].texture->onGpu()));
    SDL_BlendMode mode = first.blend == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
    if (st) SDL_SetTextureBlendMode(st, mode);
    else SDL_SetRenderDrawBlendMode(r, mode);
    if (!tex || st)
      SDL_RenderGeometry(r, st, verts.data(), static_cast<int>(verts.size()), idx.data(), static_cast<int>(idx.size()));
    if (first.grayscale > 0 && tex) {
      if (SDL_Texture* grey = tex->grey()) {
        float g = std::min(first.grayscale, 1.f);
        for (auto& v : verts) v.color.a = static_cast<Uint8>(v.color.a * g + 0.5f);
        SDL_SetTextureBlendMode(grey, mode);
        SDL_RenderGeometry(r, grey, verts.data(), static_cast<int>(verts.size()), idx.data(),
                           static_cast<int>(idx.size()));
      }
    }
    i = j;
  }
  SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
}

void ReleaseGroupTarget() {
  auto& s = scratch();
  if (s.groupTarget) SDL_DestroyTexture(s.groupTarget);
  s.groupTarget = nullptr;
  s.groupTargetW = s.groupTargetH = 0;
}

namespace {

SDL_Texture* GroupTarget(SDL_Renderer* r, int w, int h) {
  auto& s = scratch();
  s.groupTargetFrame = s.frame;
  if (s.groupTarget && s.groupTargetW >= w && s.groupTargetH >= h) return s.groupTarget;
  // Grown in steps, not to each new size: SDL's OpenGL back end keeps a framebuffer for every
  // render target size it has seen, holding on to the last picture made at that size, so a
  // figure fading in while it grows would leave a picture behind for every pixel it grew.
  constexpr int kStep = 128;
  auto stepped = [](int n) { return (n + kStep - 1) / kStep * kStep; };
  int tw = std::max(stepped(w), s.groupTargetW), th = std::max(stepped(h), s.groupTargetH);
  ReleaseGroupTarget();
  s.groupTarget = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, tw, th);
  if (!s.groupTarget) {
    static bool warned = false;
    if (!warned) LogWarning(std::string("cannot make a picture to draw a group into: ") + SDL_GetError());
    warned = true;
    return nullptr;
  }
  s.groupTargetW = tw;
  s.groupTargetH = th;
  return s.groupTarget;
}

// The group's picture holds colours already multiplied by their alpha (that is what blending
// onto a clear picture leaves); where the back end can, it is blended as such, else as a plain
// picture, which only darkens its soft edges a little.
void BlendGroupPicture(SDL_Texture* picture, Color tint) {
  static const SDL_BlendMode premultiplied =
      SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD,
                                 SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
  if (SDL_SetTextureBlendMode(picture, premultiplied) == 0) {
    SDL_SetTextureColorMod(picture, static_cast<Uint8>(tint.R8() * tint.a + 0.5f),
                           static_cast<Uint8>(tint.G8() * tint.a + 0.5f), static_cast<Uint8>(tint.B8() * tint.a + 0.5f));
  } else {
    SDL_SetTextureBlendMode(picture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(picture, tint.R8(), tint.G8(), tint.B8());
  }
  SDL_SetTextureAlphaMod(picture, tint.A8());
}

// Draws a group's members into a picture of their own at full strength, then blends that picture
// once onto the screen with the group's tint: a faded figure fades as one picture. Without
// render targets the members are drawn straight, as before.
void DrawGroup(SDL_Renderer* r, const DrawList& list, const Hidden& hidden, size_t head, const Affine2& map,
               const ClipRect& frame, Vec2 shift) {
  const auto& cmds = list.commands();
  const DrawCommand& g = cmds[head];
  size_t begin = head + 1, end = std::min(cmds.size(), begin + g.groupSize);
  if (begin >= end || g.groupTint.A8() == 0) return;
  // The members' area on screen, inside the frame.
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  for (size_t i = begin; i < end; ++i)
    for (uint32_t k = 0; k < cmds[i].vertexCount; ++k) {
      Vec2 p = map(list.vertices()[cmds[i].firstVertex + k].position);
      x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
  ClipRect area{static_cast<int>(std::floor(x0)) - 1, static_cast<int>(std::floor(y0)) - 1, 0, 0, true};
  area.w = static_cast<int>(std::ceil(x1)) + 1 - area.x;
  area.h = static_cast<int>(std::ceil(y1)) + 1 - area.y;
  area = frame.Intersect(area);
  if (area.hidesAll()) return;
  SDL_Texture* target = g.groupTint.A8() == 255 ? nullptr : GroupTarget(r, area.w, area.h);
  SDL_Texture* previous = SDL_GetRenderTarget(r);
  if (!target || SDL_SetRenderTarget(r, target) != 0) {
    Flush(r, list, hidden, begin, end, map, frame, shift);
    return;
  }
  ClipRect inside{0, 0, area.w, area.h, true};
  SDL_Rect clear = ToSdl(inside);
  SDL_RenderSetClipRect(r, &clear);
  SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(r, 0, 0, 0, 0);
  SDL_RenderFillRect(r, &clear);
  Affine2 moved = map;
  moved.tx -= area.x;
  moved.ty -= area.y;
  Flush(r, list, hidden, begin, end, moved, inside, {shift.x - area.x, shift.y - area.y});
  SDL_SetRenderTarget(r, previous);
  SDL_Rect frameClip = ToSdl(frame);
  SDL_RenderSetClipRect(r, &frameClip);
  SDL_Rect src{0, 0, area.w, area.h}, dst{area.x, area.y, area.w, area.h};
  BlendGroupPicture(target, g.groupTint);
  SDL_RenderCopy(r, target, &src, &dst);
}

}  // namespace

}  // namespace engine
