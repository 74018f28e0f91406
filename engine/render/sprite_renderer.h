// A sprite in the world: drawn at its transform, sorted by layer and order, tinted by a colour.
// Its area (and that of a ClickArea) is what world taps hit.
#pragma once
#include "engine/render/draw_list.h"
#include "engine/render/texture.h"

namespace engine {

class SpriteRenderer : public Renderable {
 public:
  ENGINE_CLONEABLE(SpriteRenderer)

  Sprite sprite;                ///< nothing is drawn without one
  Color color = Color::White(); ///< multiplies the sprite's colours; alpha 0 hides it
  bool flipX = false;           ///< mirrors about the pivot, leaving the transform alone
  bool flipY = false;
  /// When both sides are > 0, the sprite is stretched to this size in world units.
  Vec2 size{0, 0};

  /// The drawn area in the object's local space (world units before the transform).
  Rect localBounds() const;
  /// Whether a world point lies on the drawn area (rotation and scale included).
  bool ContainsWorldPoint(Vec2 world) const;
  /// Axis-aligned world box around the drawn area.
  Rect bounds() const;

  void CollectDraws(DrawList& list) override;
};

/// A tappable area without a picture (or a bigger one than the picture), in local units.
class ClickArea : public Component {
 public:
  ENGINE_CLONEABLE(ClickArea)
  Vec2 size{1, 1};    ///< world units before the transform's scale
  Vec2 offset{0, 0};  ///< centre of the area from the pivot
  bool ContainsWorldPoint(Vec2 world) const;
};

}  // namespace engine
