// Which draws of a frame lie wholly under opaque pictures drawn after them: those are neither
// drawn nor made (until they show).
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/render/camera.h"
#include "engine/render/draw_submission.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"

namespace engine {

namespace {

// Where a draw can touch the output (a pixel more each side for rounding), inside its clip.
PixelBox OuterBox(const DrawList& list, const DrawCommand& c, const Affine2& map, const ClipRect& clip) {
  const auto& lv = list.vertices();
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  for (uint32_t k = 0; k < c.vertexCount; ++k) {
    Vec2 p = map(lv[c.firstVertex + k].position);
    x0 = std::min(x0, p.x);
    y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x);
    y1 = std::max(y1, p.y);
  }
  if (c.vertexCount == 0) return {};
  PixelBox box{static_cast<int>(std::floor(x0)) - 1, static_cast<int>(std::floor(y0)) - 1,
               static_cast<int>(std::ceil(x1)) + 1, static_cast<int>(std::ceil(y1)) + 1};
  return box.Intersect({clip.x, clip.y, clip.x + clip.w, clip.y + clip.h});
}

// The pixels a draw paints over with its picture's own colour: an upright copy (CopyQuad's
// rounding, to the pixel) of a picture at full alpha, blended normally; else nothing. Whether the
// picture is opaque is the caller's question.
PixelBox InnerBox(const DrawList& list, const DrawCommand& c, const Affine2& map, const ClipRect& clip) {
  if (!IsSingleQuad(c) || c.blend != BlendMode::Alpha) return {};
  const DrawVertex* v = &list.vertices()[c.firstVertex];
  if (v[0].color.A8() != 255) return {};
  Vec2 c0 = map(v[0].position), c1 = map(v[1].position), c2 = map(v[2].position), c3 = map(v[3].position);
  Vec2 ex = c1 - c0, ey = c3 - c0;
  float w = ex.Length(), h = ey.Length();
  if (w < 1e-4f || h < 1e-4f || std::fabs(ex.x * ey.x + ex.y * ey.y) > 1e-3f * w * h) return {};
  double angle = std::fabs(std::atan2(ex.y, ex.x) * 180.0 / 3.14159265358979);
  if (angle > 1e-3 && std::fabs(angle - 180) > 1e-3) return {};
  Vec2 centre = (c0 + c2) * 0.5f;
  float left = std::round(centre.x - w / 2), top = std::round(centre.y - h / 2);
  int dw = static_cast<int>(std::round(centre.x + w / 2) - left), dh = static_cast<int>(std::round(centre.y + h / 2) - top);
  int tw = c.texture->pixelWidth(), th = c.texture->pixelHeight();
  float ua = std::min(v[0].uv.x, v[2].uv.x), ub = std::max(v[0].uv.x, v[2].uv.x);
  float va = std::min(v[0].uv.y, v[2].uv.y), vb = std::max(v[0].uv.y, v[2].uv.y);
  int x0 = std::clamp(static_cast<int>(std::lround(ua * tw)), 0, tw - 1);
  int sw = std::clamp(static_cast<int>(std::lround(ub * tw)), x0 + 1, tw) - x0;
  int y0 = std::clamp(static_cast<int>(std::lround(va * th)), 0, th - 1);
  int sh = std::clamp(static_cast<int>(std::lround(vb * th)), y0 + 1, th) - y0;
  if (std::abs(dw - sw) <= 1 && std::abs(dh - sh) <= 1) {
    dw = sw;
    dh = sh;
  }
  PixelBox box{static_cast<int>(left), static_cast<int>(top), static_cast<int>(left) + dw, static_cast<int>(top) + dh};
  return box.Intersect({clip.x, clip.y, clip.x + clip.w, clip.y + clip.h});
}

}  // namespace

bool Renderer::FindHidden(bool assumeMissingOpaque) {
  ClipRect frame = FrameClip(viewport_);
  auto& cams = scratch().cameras;
  auto& coverage = scratch().coverage;
  coverage.Clear();
  bool assumed = false;
  // Topmost first: the screen list over the world, each list in reverse drawing order.
  auto walk = [&](const DrawList& list, std::vector<unsigned char>& hidden, const Affine2& map, bool occludes) {
    const auto& cmds = list.commands();
    hidden.assign(cmds.size(), 0);
    for (size_t i = cmds.size(); i-- > 0;) {
      const DrawCommand& c = cmds[i];
      ClipRect clip = frame.Intersect(c.clip);
      if (clip.hidesAll() || c.vertexCount == 0) continue;  // nothing drawn (a group's head)
      if (!coverage.empty() && coverage.Covers(OuterBox(list, c, map, clip))) {
        hidden[i] = 1;
        continue;
      }
      // A group's members are blended onto the screen as one picture, maybe faded: never opaque.
      if (!occludes || !c.texture || c.inGroup) continue;
      Texture* t = c.texture;
      bool opaque = t->onGpu() ? t->opaque() : (assumeMissingOpaque && !t->placeholder());
      if (!opaque) continue;
      PixelBox inner = InnerBox(list, c, map, clip);
      if (inner.empty()) continue;
      coverage.Add(inner);
      assumed = assumed || !t->onGpu();
    }
  };
  walk(screen_, hiddenScreen_, Affine2{}, true);
  // Several cameras draw the world each over the other: only the screen list is trusted to hide it.
  if (cams.size() == 1) {
    walk(world_, hiddenWorld_, cams[0]->WorldToOutput(), true);
  } else {
    hiddenWorld_.assign(world_.commands().size(), 0);
  }
  // Only what is known to be opaque may stand in for the background (with several cameras, the
  // screen list alone: it is drawn over them all).
  frameCovered_ = !assumed && coverage.Covers({frame.x, frame.y, frame.x + frame.w, frame.y + frame.h});
  return assumed;
}

}  // namespace engine
