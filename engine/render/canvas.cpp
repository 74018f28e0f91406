/*
 * Draws UI subtrees into draw lists and finds the graphic under a tap. Both jobs start from root
 * canvases and walk the hierarchy parent first, passing group state and mask clips down; drawing
 * submits in that order, and Raycast reads the collected hits backwards so the top-most comes
 * first. Screen canvases map elements to output pixels with y down, world canvases to world units
 * that a camera maps further. The two walks have to visit objects in the same order, or taps would
 * land on something other than what is seen on top.
 */
#include "engine/render/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/render/graphic.h"
#include "engine/render/rect_mask_2d.h"
#include "engine/render/rect_transform.h"
#include "engine/render/renderer.h"

namespace engine {

namespace {

// Never destroyed: canvases may outlive static destruction at exit.
std::vector<Canvas*>& Registry() {
  static auto* all = new std::vector<Canvas*>;
  return *all;
}

// Scratch reused by every raycast and overlay pass.
std::vector<Canvas*>& SortedScratch() {
  static std::vector<Canvas*> v;
  return v;
}

// Positive when p lies to the left of the line from a to b (y up), negative to the right, zero on
// it.
float Cross(Vec2 a, Vec2 b, Vec2 p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); }

// A point is inside a convex quad when it is on the same side of all four edges. Accepting either
// sign makes this work for both windings, so mirrored elements can still be hit; points on an edge
// count as inside.
bool InQuad(const Vec2 q[4], Vec2 p) {
  bool neg = false, pos = false;
  for (int i = 0; i < 4; ++i) {
    float c = Cross(q[i], q[(i + 1) % 4], p);
    if (c < 0) neg = true;
    if (c > 0) pos = true;
  }
  return !(neg && pos);
}

// Root canvases of one kind, in drawing order.
void SortedRoots(RenderMode mode, std::vector<Canvas*>& out) {
  out.clear();
  for (Canvas* c : Registry())
    if (c->renderMode == mode && c->isRootCanvas() && c->isActiveAndEnabled() && !c->gameObject()->IsDestroyed())
      out.push_back(c);
  // The stable sort leaves canvases with equal keys in registry order, which is creation order.
  std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) {
    SortKey ka = a->sortKey(), kb = b->sortKey();
    if (ka.layer != kb.layer) return ka.layer < kb.layer;
    return ka.order < kb.order;
  });
}

}  // namespace

RectTransform* Graphic::rectTransform() const { return gameObject()->GetComponent<RectTransform>(); }

void UiPainter::Quad(Texture* texture, Rect r, Rect uv, Color color, float grayscale) const {
  // Bottom left, bottom right, top right, top left: the order AddQuad pairs with its texture
  // corners.
  const Vec2 c[4] = {toList({r.x, r.y}), toList({r.x + r.w, r.y}), toList({r.x + r.w, r.y + r.h}),
                     toList({r.x, r.y + r.h})};
  color.a *= alpha;
  list->AddQuad(texture, c, uv, color, key, grayscale);
}

Canvas::Canvas() {
  sortingLayerName.clear();  // by render mode, which is usually set after the canvas is made
  Registry().push_back(this);
}
Canvas::Canvas(const Canvas& o) : Renderable(o), renderMode(o.renderMode), worldCamera(o.worldCamera) {
  // This is the canvas registry; the Renderable copy constructor has already entered the object in
  // its own and copied the sorting layer and order.
  Registry().push_back(this);
}
Canvas::~Canvas() {
  auto& all = Registry();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

const std::vector<Canvas*>& Canvas::All() { return Registry(); }

const std::string& Canvas::layerName() const {
  static const std::string world = "Default", screen = "UI";
  if (!sortingLayerName.empty()) return sortingLayerName;
  return renderMode == RenderMode::WorldSpace ? world : screen;
}

bool Canvas::isRootCanvas() const {
  for (Transform* t = transform()->parent(); t; t = t->parent())
    if (t->gameObject()->GetComponent<Canvas>()) return false;
  return true;
}

Camera* Canvas::camera() const { return worldCamera ? worldCamera.get() : Camera::main(); }

void Canvas::DriveRoot() {
  // A root screen canvas is the reference frame: what is written to its transform does not move it.
  if (renderMode != RenderMode::ScreenSpaceOverlay || transform()->parent()) return;
  Transform* t = transform();
  // Puts the root's origin at the centre of the reference frame, and resets rotation and scale.
  // Layout is applied after that, before Walk descends to the children.
  t->localPosition = {Renderer::kReferenceWidth / 2, Renderer::kReferenceHeight / 2, 0};
  t->localRotation = 0;
  t->localScale = {1, 1, 1};
  if (auto* rt = gameObject()->GetComponent<RectTransform>()) rt->ApplyLayout();
}

Affine2 Canvas::LocalToList(const Transform& e) const {
  if (renderMode == RenderMode::WorldSpace)
    return Affine2::FromPoints(e.TransformPoint({0, 0}), e.TransformPoint({1, 0}), e.TransformPoint({0, 1}));
  const Transform* root = transform();
  Rect vp = Renderer::Get().Viewport();
  float s = Renderer::Get().UiScale();
  auto map = [&](Vec2 p) {
    // Going through the root's inverse leaves a position relative to the canvas, with the origin
    // at its centre; half the reference size then moves the origin to the bottom left. In the
    // 1920×1080 frame, the top left corner (-960, 540) becomes (0, 1080), and the flip below turns
    // that into (vp.x, vp.y).
    Vec2 c = root->InverseTransformPoint(e.TransformPoint(p)) +
             Vec2{Renderer::kReferenceWidth / 2, Renderer::kReferenceHeight / 2};
    return Vec2{vp.x + c.x * s, vp.y + (Renderer::kReferenceHeight - c.y) * s};
  };
  return Affine2::FromPoints(map({0, 0}), map({1, 0}), map({0, 1}));
}

Affine2 Canvas::LocalToScreen(const Transform& e) const {
  Affine2 m = LocalToList(e);
  if (renderMode == RenderMode::WorldSpace) {
    Camera* cam = camera();
    if (!cam) return m;
    // LocalToList gave world units here, so each sample point goes on through the camera, which
    // accounts for its position, rotation and zoom.
    auto s = [&](Vec2 p) { return cam->WorldToScreenPoint(Vec3(m(p))).xy(); };
    return Affine2::FromPoints(s({0, 0}), s({1, 0}), s({0, 1}));
  }
  // Output pixels y down → screen points y up.
  float h = Renderer::Get().ScreenSize().y;
  // Replacing y by h - y negates the y row and subtracts its offset from h; the x row stays. On an
  // output 1080 high, output y 100 becomes screen y 980.
  Affine2 r = m;
  r.c = -m.c;
  r.d = -m.d;
  r.ty = h - m.ty;
  return r;
}

// Draws one object, then its children, so children land on top and later siblings over earlier
// ones. An inactive or destroyed object ends the walk for its whole subtree. alpha is passed by
// value, so a group fades what is below it and not its siblings.
void Canvas::Walk(Transform* t, UiPainter& painter, float alpha) {
  GameObject* go = t->gameObject();
  if (!go->activeSelf() || go->IsDestroyed()) return;
  // Layout comes first because the mask, the mapping and the children below all depend on this
  // object's rectangle.
  if (auto* rt = go->GetComponent<RectTransform>()) rt->ApplyLayout();
  if (auto* g = go->GetComponent<CanvasGroup>(); g && g->enabled) alpha *= g->alpha;
  ClipRect outer = painter.list->clip();
  // Nested masks can only narrow the clip, since each is intersected with the one inherited.
  if (auto* mask = go->GetComponent<RectMask2D>()) painter.list->SetClip(outer.Intersect(mask->ClipOn(*this)));
  bool mapped = false;
  for (auto& c : go->components()) {
    auto* g = dynamic_cast<Graphic*>(c.get());
    if (!g || !g->enabled) continue;
    // The mapping is the same for every graphic on this object, so it is computed once, and not at
    // all for objects without one.
    if (!mapped) {
      painter.toList = LocalToList(*t);
      mapped = true;
    }
    painter.alpha = alpha;
    g->Populate(painter);
  }
  for (Transform* child : t->children()) Walk(child, painter, alpha);
  // The list's clip is shared state; without restoring it, this object's mask would also cut its
  // later siblings.
  painter.list->SetClip(outer);
}

float Canvas::TextPixelsPerUnit() const {
  // Texts rasterize at the canvas's scale, not their own: a text that pops in with a scale
  // animation (or a camera zoom) would otherwise be rasterized again every frame.
  if (renderMode == RenderMode::ScreenSpaceOverlay) return Renderer::Get().UiScale();
  Affine2 m = LocalToList(*transform());
  // The longer of the two mapped unit axes, so a canvas stretched unevenly gets enough pixels for
  // its larger direction.
  float unit = std::max(Vec2{m.a, m.c}.Length(), Vec2{m.b, m.d}.Length());
  Camera* cam = camera();
  unit *= cam ? cam->PixelsPerUnit() : 1;
  if (unit <= 0) return 1;
  // Rounds to quarter powers of two, so small zoom changes keep the same size. A unit of 100 has
  // log2 of about 6.64, rounded to 6.75, which gives about 107.6.
  return std::exp2(std::round(std::log2(unit) * 4) / 4);  // steps of about 19 %
}

void Canvas::CollectDraws(DrawList& list) {
  // A nested canvas draws nothing by itself: its root's Walk passes through it, using the root's
  // key and text scale.
  if (renderMode != RenderMode::WorldSpace || !isRootCanvas()) return;
  UiPainter painter;
  painter.list = &list;
  painter.key = sortKey();
  painter.pixelsPerUnit = TextPixelsPerUnit();
  Walk(transform(), painter, 1);
}

void Canvas::CollectOverlays(DrawList& list) {
  auto& roots = SortedScratch();
  SortedRoots(RenderMode::ScreenSpaceOverlay, roots);
  for (Canvas* c : roots) {
    c->DriveRoot();
    UiPainter painter;
    painter.list = &list;
    // The painter's key stays at its default, so all overlay commands tie and submission order
    // decides: the canvas order sorted above, then hierarchy order.
    painter.pixelsPerUnit = c->TextPixelsPerUnit();
    c->Walk(c->transform(), painter, 1);
  }
}

// Collects tap targets in the order Walk draws them. Once a group stops blocking, blocks stays
// false for everything below it, even under a nested group that does block. Group alpha plays no
// part, so a fully faded graphic still catches taps.
void Canvas::CollectHits(Transform* t, bool blocks, ClipRect clip, std::vector<Hit>& out) const {
  GameObject* go = t->gameObject();
  if (!go->activeSelf() || go->IsDestroyed()) return;
  if (auto* g = go->GetComponent<CanvasGroup>(); g && g->enabled && !g->blocksRaycasts) blocks = false;
  if (auto* mask = go->GetComponent<RectMask2D>()) clip = clip.Intersect(mask->ClipOn(*this));
  if (blocks && !clip.hidesAll()) {
    for (auto& c : go->components()) {
      auto* g = dynamic_cast<Graphic*>(c.get());
      if (!g || !g->enabled || !g->raycastTarget) continue;
      auto* rt = g->rectTransform();
      if (!rt) continue;
      Hit h{g, {}, clip};
      Rect r = rt->rect();
      Affine2 m = LocalToScreen(*t);
      h.corners[0] = m({r.x, r.y});
      h.corners[1] = m({r.x + r.w, r.y});
      h.corners[2] = m({r.x + r.w, r.y + r.h});
      h.corners[3] = m({r.x, r.y + r.h});
      out.push_back(h);
    }
  }
  for (Transform* child : t->children()) CollectHits(child, blocks, clip, out);
}

Graphic* Canvas::Raycast(Vec2 p) {
  static std::vector<Hit> hits;
  std::vector<Canvas*> roots;
  Rect vp = Renderer::Get().Viewport();
  float screenH = Renderer::Get().ScreenSize().y;
  // p has y up while the viewport has y down, so the vertical bounds are flipped. With a screen
  // 1200 high, vp.y = 60 and vp.h = 1080, p.y must lie between 60 and 1140.
  bool inFrame = p.x >= vp.x && p.x <= vp.x + vp.w && p.y >= screenH - (vp.y + vp.h) && p.y <= screenH - vp.y;
  if (!inFrame) return nullptr;  // the bars show nothing to tap
  for (RenderMode mode : {RenderMode::ScreenSpaceOverlay, RenderMode::WorldSpace}) {
    SortedRoots(mode, roots);
    // Backwards through the drawing order, so the canvas drawn last is asked first.
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) {
      hits.clear();
      (*it)->CollectHits((*it)->transform(), true, {}, hits);
      // Masks clip in output pixels (y down); a tap outside one passes through what it hides.
      for (auto h = hits.rbegin(); h != hits.rend(); ++h)
        if (InQuad(h->corners, p) && h->clip.Contains(p.x, screenH - p.y)) return h->graphic;
    }
  }
  return nullptr;
}

}  // namespace engine
