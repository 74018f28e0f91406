// Layout rectangles of UI elements, in canvas units (reference pixels of the 1920×1080 frame
// for screen canvases). An element's rectangle follows its parent's through anchors; its
// transform's local position is its pivot in the parent's space, kept in step with the
// anchored position both ways (write either; the other follows).
#pragma once
#include "engine/math.h"
#include "engine/object.h"

namespace engine {

class Canvas;

class RectTransform : public Component {
 public:
  ENGINE_CLONEABLE(RectTransform)

  Vec2 anchorMin{0.5f, 0.5f};  ///< lower-left anchor as a fraction of the parent's rectangle
  Vec2 anchorMax{0.5f, 0.5f};  ///< upper-right anchor; equal anchors make a fixed-size element
  Vec2 pivot{0.5f, 0.5f};      ///< the point the element is placed and rotated by, in its own rectangle
  Vec2 sizeDelta{100, 100};    ///< size beyond the anchors' span (the size itself for equal anchors)

  /// The pivot's offset from the anchors' reference point (anchor span blended by pivot).
  Vec2 anchoredPosition() const;
  /// Moves the element (writes the transform's local position).
  void SetAnchoredPosition(Vec2 p);
  /// Shortcut for the five layout values; the anchored position is applied last.
  void Set(Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 anchoredPosition, Vec2 sizeDelta);
  /// Stretches to the parent's whole rectangle (with an inset on every side, canvas units).
  void Stretch(float inset = 0);

  /// Size in canvas units.
  Vec2 size() const;
  /// The rectangle in the element's own space: (−pivot·size, size).
  Rect rect() const;
  /// The parent's layout rectangle, or null at a root.
  RectTransform* parentRect() const;
  /// The outermost canvas above (or on) this element; null when not under a canvas.
  Canvas* canvas() const;
  /// Corners in world space: bottom-left, bottom-right, top-right, top-left.
  void GetWorldCorners(Vec2 out[4]) const;
  /// Corners in screen points (output pixels, bottom-left origin). False outside a canvas.
  bool GetScreenCorners(Vec2 out[4]) const;
  /// Places the transform from the anchored position under the present anchors and parent.
  /// Canvases call it before each draw, top down.
  void ApplyLayout();

 private:
  Vec2 AnchorReference() const;
  /// Adopts a position written straight to the transform since the last layout.
  void Sync() const;
  mutable Vec2 anchored_{0, 0};
  mutable Vec2 written_{0, 0};
};

}  // namespace engine
