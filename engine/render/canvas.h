// UI canvases. A screen canvas (the default) lays its elements out in the 1920×1080 reference
// frame scaled into the letterboxed game frame and draws over the world, canvases by
// sortingOrder, elements in hierarchy order (children over parents, later siblings on top);
// a RectMask2D clips the subtree below it.
// A world canvas lives in the world (sorted there like a sprite by its layer and order, on the
// actors' "Default" layer unless given another), its elements in canvas units under its
// transform (give it a small scale, e.g. 0.01).
#pragma once
#include <string>
#include <vector>

#include "engine/render/camera.h"
#include "engine/render/draw_list.h"

namespace engine {

class Graphic;
class Texture;

enum class RenderMode { ScreenSpaceOverlay, WorldSpace };

/// Fades and locks a whole UI subtree.
class CanvasGroup : public Component {
 public:
  ENGINE_CLONEABLE(CanvasGroup)
  float alpha = 1;             ///< multiplies every colour below
  bool interactable = true;    ///< false: nothing below takes clicks
  bool blocksRaycasts = true;  ///< false: taps go through everything below
};

/// What a graphic draws with: its local space mapped into the draw list's space.
struct UiPainter {
  DrawList* list = nullptr;
  Affine2 toList;          ///< element local → list space (output pixels or world units)
  SortKey key;             ///< world canvases' layer and order; unused on screen
  float alpha = 1;         ///< canvas groups' product
  float pixelsPerUnit = 1; ///< output pixels per canvas unit (texts rasterize at this)
  /// A quad over `local` (element space, y up) with the texture area `uv`.
  void Quad(Texture* texture, Rect local, Rect uv, Color color, float grayscale = 0) const;
};

class Canvas : public Renderable {
 public:
  Canvas();
  Canvas(const Canvas& other);
  ~Canvas() override;
  ENGINE_CLONEABLE(Canvas)

  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  Ref<Camera> worldCamera;  ///< world canvases: the camera taps are mapped through (null = main)
  // sortingLayerName starts empty: the mode's layer, "UI" on screen and "Default" in the world
  // (so a world canvas sits among the sprites instead of over everything).

  /// The layer it sorts in: sortingLayerName, or the mode's layer while that is empty.
  const std::string& layerName() const;
  SortKey sortKey() const override { return {SortingLayers::Rank(layerName()), sortingOrder}; }

  /// No canvas above it.
  bool isRootCanvas() const;
  /// Element local → screen points (output pixels, bottom-left origin).
  Affine2 LocalToScreen(const Transform& element) const;
  /// Element local → this canvas's draw list space (output pixels y down, or world units).
  Affine2 LocalToList(const Transform& element) const;

  /// World canvases: lays out and draws the subtree into the world list.
  void CollectDraws(DrawList& list) override;
  /// Lays out and draws every active root screen canvas, by sortingOrder then creation.
  static void CollectOverlays(DrawList& list);

  /// The graphic a tap at `screenPoint` lands on: the top-most raycast target (screen canvases
  /// first, then world canvases), or null.
  static Graphic* Raycast(Vec2 screenPoint);
  /// Every live canvas in creation order.
  static const std::vector<Canvas*>& All();

 private:
  void DriveRoot();
  float TextPixelsPerUnit() const;
  Camera* camera() const;
  void Walk(Transform* t, UiPainter& painter, float alpha);
  struct Hit {
    Graphic* graphic;
    Vec2 corners[4];
    ClipRect clip;  ///< the masks above it, in output pixels
  };
  void CollectHits(Transform* t, bool blocks, ClipRect clip, std::vector<Hit>& out) const;
};

}  // namespace engine
