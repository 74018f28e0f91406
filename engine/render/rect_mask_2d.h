// A UI mask: what lies below it on a screen canvas (its own graphics and every child) shows only
// inside its layout rectangle, and taps outside that rectangle pass through what it hides.
// Nested masks intersect. The clip is the axis-aligned box around the rectangle in output pixels
// (a rotated mask clips to the box around it), drawn with the renderer's scissor. World canvases
// draw their elements unclipped.
#pragma once
#include "engine/object.h"
#include "engine/render/draw_list.h"

namespace engine {

class Canvas;
class RectTransform;

class RectMask2D : public Component {
 public:
  ENGINE_CLONEABLE(RectMask2D)

  /// This mask's rectangle in output pixels on `canvas` (unset when it cannot clip: disabled,
  /// no layout rectangle, or a world canvas).
  ClipRect ClipOn(const Canvas& canvas) const;
  /// The clip `element` draws under: the enabled masks on it and above it intersected (unset
  /// when none).
  static ClipRect ClipFor(const Transform& element);
};

}  // namespace engine
