// What components hand the renderer each frame: textured triangles with a colour, a sort key and
// an optional grey amount. World lists are in world units and are mapped through each camera;
// screen lists are in output pixels. The vectors are reused frame after frame.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"

namespace engine {

class Texture;

/// Drawing layers by name, back to front. The game may add its own.
class SortingLayers {
 public:
  /// The rank of a layer (higher draws on top); an unknown name logs once and ranks as "Default".
  static int Rank(const std::string& name);
  /// Appends a layer on top of the others (no effect when it exists).
  static void Add(const std::string& name);
  /// Inserts a layer just below `above` (on top when `above` is unknown).
  static void InsertBelow(const std::string& name, const std::string& above);
  /// The names back to front. Starts as Background, Default, Characters, Foreground, Effects, UI.
  static const std::vector<std::string>& Names();
};

struct SortKey {
  int layer = 0;  ///< SortingLayers::Rank of the layer
  int order = 0;  ///< order within the layer; higher draws on top
};

enum class BlendMode : uint8_t { Alpha, Additive };

/// A scissor rectangle in output pixels (y down). Unset clips nothing; set with no area hides.
struct ClipRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool enabled = false;
  bool hidesAll() const { return enabled && (w <= 0 || h <= 0); }
  bool Contains(float px, float py) const { return !enabled || (px >= x && px <= x + w && py >= y && py <= y + h); }
  /// The area inside both (an unset one takes the other).
  ClipRect Intersect(const ClipRect& other) const;
  bool operator==(const ClipRect&) const = default;
};

struct DrawVertex {
  Vec2 position;  ///< world units (world lists) or output pixels (screen lists)
  Vec2 uv;        ///< texture coordinates in [0, 1]
  Color color;    ///< multiplies the texture
};

struct DrawCommand {
  Texture* texture = nullptr;  ///< null draws the colour alone
  uint32_t firstVertex = 0, vertexCount = 0;
  uint32_t firstIndex = 0, indexCount = 0;  ///< indices are relative to firstVertex
  SortKey key;
  uint32_t sequence = 0;   ///< submission order: the tie-breaker
  float grayscale = 0;     ///< 0 = own colours, 1 = fully grey
  BlendMode blend = BlendMode::Alpha;
  ClipRect clip;           ///< screen lists: the masks' rectangle (world lists leave it unset)
  /// A group's head (no picture of its own): the `groupSize` commands after it (once sorted) are
  /// drawn together into one picture, which is then blended once, tinted by `groupTint`.
  bool groupHead = false;
  uint32_t groupSize = 0;
  Color groupTint = Color::White();
  /// A member of a group: sorted as its head is (`groupKey`, `groupSequence`), then by its own key.
  bool inGroup = false;
  SortKey groupKey;
  uint32_t groupSequence = 0;
};

class DrawList {
 public:
  /// Empties the list, keeping its storage, and unsets the clip.
  void Clear();
  /// The clip given to the commands added from now on (UI masks set it while their subtree draws).
  void SetClip(const ClipRect& clip) { clip_ = clip; }
  const ClipRect& clip() const { return clip_; }
  /// Adds a textured quad. `corners` go bottom-left, bottom-right, top-right, top-left (so in a
  /// y-up space the quad is upright); `uv` is the texture area, (0,0) at the texture's top left.
  void AddQuad(Texture* texture, const Vec2 corners[4], Rect uv, Color color, SortKey key,
               float grayscale = 0, BlendMode blend = BlendMode::Alpha);
  /// An axis-aligned quad with the whole texture (screen lists: `r` in output pixels, y down).
  void AddRect(Texture* texture, Rect r, Color color, SortKey key = {}, float grayscale = 0);
  /// Reserves `vertexCount` vertices and `indexCount` indices (triangles) for one command;
  /// fill the returned vertices, and the indices (relative to the first vertex) in `indicesOut`.
  DrawVertex* AddTriangles(Texture* texture, int vertexCount, int indexCount, int** indicesOut,
                           SortKey key, float grayscale = 0, BlendMode blend = BlendMode::Alpha);
  /// Starts a group: what is added until EndGroup is drawn as one picture at `key` and blended
  /// once with `tint` (its alpha fades the whole picture, so overlapping parts do not show
  /// through each other). Groups do not nest: a second BeginGroup ends the first.
  void BeginGroup(SortKey key, Color tint);
  void EndGroup();
  bool inGroup() const { return group_ >= 0; }
  /// Stable sort by (layer, order, submission); a group's members follow its head, in their own
  /// order. Called by the renderer before drawing.
  void Sort();

  const std::vector<DrawCommand>& commands() const { return commands_; }
  const std::vector<DrawVertex>& vertices() const { return vertices_; }
  const std::vector<int>& indices() const { return indices_; }
  bool empty() const { return commands_.empty(); }

 private:
  std::vector<DrawCommand> commands_;
  std::vector<DrawVertex> vertices_;
  std::vector<int> indices_;
  ClipRect clip_;
  int group_ = -1;  // index of the open group's head
};

/// A world-space component the renderer asks for draws every frame (sprites, particles,
/// world-space canvases, rigs). Registered for its whole life, in creation order.
class Renderable : public Component {
 public:
  Renderable();
  Renderable(const Renderable& other);
  ~Renderable() override;

  std::string sortingLayerName = "Default";  ///< see SortingLayers
  int sortingOrder = 0;                      ///< higher draws on top within the layer
  /// Another renderable draws this one as part of something bigger (a rig draws its figure's
  /// body with the limbs): the renderer leaves it out, but taps and bounds still see it.
  bool drawnByOwner = false;

  /// Adds this frame's draws in world units. Called only while active and enabled.
  virtual void CollectDraws(DrawList& list) = 0;
  virtual SortKey sortKey() const { return {SortingLayers::Rank(sortingLayerName), sortingOrder}; }

  /// Every live renderable, in creation order.
  static const std::vector<Renderable*>& All();
};

}  // namespace engine
