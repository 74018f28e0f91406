// The orthographic camera. It looks at the world from its transform (position, z rotation) and
// shows 2 × orthographicSize world units of height inside the 16:9 game frame.
//
// Point spaces: world units; viewport points in [0, 1] over the game frame, (0,0) bottom left;
// screen points in output pixels over the whole output (window or headless surface), (0,0)
// bottom left — the letterbox bars are outside the viewport but inside the screen.
#pragma once
#include <vector>

#include "engine/math.h"
#include "engine/object.h"

namespace engine {

/// A 2D affine map: p' = (a·x + b·y + tx, c·x + d·y + ty).
struct Affine2 {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  Vec2 operator()(Vec2 p) const { return {a * p.x + b * p.y + tx, c * p.x + d * p.y + ty}; }
  Affine2 Inverse() const;
  /// The map that takes (0,0), (1,0), (0,1) to `o`, `ex`, `ey`.
  static Affine2 FromPoints(Vec2 o, Vec2 ex, Vec2 ey);
};

class Camera : public Component {
 public:
  Camera();
  Camera(const Camera& other);
  ~Camera() override;
  ENGINE_CLONEABLE(Camera)

  float orthographicSize = 5;                       ///< half the visible height, world units
  float zoom = 1;                                   ///< magnification on top of the size (a brief punch-in)
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1};    ///< fills the game frame before drawing
  bool clearBackground = true;                      ///< false: draws over what earlier cameras drew
  float depth = 0;                                  ///< cameras draw in increasing depth

  /// The first active camera tagged "MainCamera", else the first active camera; null if none.
  static Camera* main();
  /// Every live camera in creation order.
  static const std::vector<Camera*>& All();

  /// Visible width over height (the game frame's, 16:9).
  float aspect() const;
  Vec3 WorldToViewportPoint(Vec3 world) const;
  Vec3 ViewportToWorldPoint(Vec3 viewport) const;
  /// Screen points: output pixels, bottom-left origin; z carries the depth through unchanged.
  Vec3 WorldToScreenPoint(Vec3 world) const;
  Vec3 ScreenToWorldPoint(Vec3 screen) const;
  Vec3 ScreenToViewportPoint(Vec3 screen) const;
  Vec3 ViewportToScreenPoint(Vec3 viewport) const;
  /// Output pixels (top-left origin, y down: what SDL draws in) per world point.
  Affine2 WorldToOutput() const;
  /// Half the height shown now: the size through the zoom.
  float VisibleHalfHeight() const { return zoom > 0 ? orthographicSize / zoom : orthographicSize; }
  /// Output pixels per world unit at the current size.
  float PixelsPerUnit() const;
};

}  // namespace engine
