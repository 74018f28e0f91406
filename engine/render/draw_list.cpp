/*
 * Stores a frame's triangles as commands over shared vertex and index arrays, and sorts the
 * commands back to front. Each command records its key, its submission number and the clip in
 * force when it was added, so sorting moves only commands and never vertices. Commands added
 * between BeginGroup and EndGroup also carry their head's key and number, which keeps the group
 * together after Sort. Layer names turn into ranks by their position in one list, and renderables
 * keep themselves in a registry in creation order.
 */
#include "engine/render/draw_list.h"

#include <algorithm>
#include <tuple>
#include <unordered_set>

#include "engine/log.h"

namespace engine {

namespace {

std::vector<std::string>& LayerNames() {
  static std::vector<std::string> names{"Background", "Default", "Characters", "Foreground", "Effects", "UI"};
  return names;
}

int Find(const std::string& name) {
  auto& names = LayerNames();
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<int>(i);
  return -1;
}

// Never destroyed: components may outlive static destruction at exit.
std::vector<Renderable*>& Registry() {
  static auto* all = new std::vector<Renderable*>;
  return *all;
}

}  // namespace

int SortingLayers::Rank(const std::string& name) {
  int i = Find(name);
  if (i >= 0) return i;
  static std::unordered_set<std::string> warned;
  // insert reports true only the first time a name is seen, so a component asking every frame logs
  // one line.
  if (warned.insert(name).second) LogWarning("unknown sorting layer \"" + name + "\", drawn as Default");
  return Find("Default");
}

void SortingLayers::Add(const std::string& name) {
  if (Find(name) < 0) LayerNames().push_back(name);
}

void SortingLayers::InsertBelow(const std::string& name, const std::string& above) {
  if (Find(name) >= 0) return;
  int at = Find(above);
  auto& names = LayerNames();
  // A missing neighbour leaves no place to insert, so the layer goes on top.
  if (at < 0) names.push_back(name);
  else names.insert(names.begin() + at, name);
}

const std::vector<std::string>& SortingLayers::Names() { return LayerNames(); }

ClipRect ClipRect::Intersect(const ClipRect& o) const {
  if (!enabled) return o;
  if (!o.enabled) return *this;
  int x0 = std::max(x, o.x), y0 = std::max(y, o.y);
  int x1 = std::min(x + w, o.x + o.w), y1 = std::min(y + h, o.y + o.h);
  // Rectangles that do not meet end up with zero size but stay enabled, which hides everything.
  // For x ranges 0 to 10 and 20 to 30, x0 = 20 and x1 = 10, so the width is clamped from -10 to 0.
  return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0), true};
}

void DrawList::Clear() {
  commands_.clear();
  vertices_.clear();
  indices_.clear();
  clip_ = {};
  group_ = -1;
}

void DrawList::BeginGroup(SortKey key, Color tint) {
  EndGroup();
  DrawCommand head;
  head.key = key;
  head.sequence = static_cast<uint32_t>(commands_.size());
  head.clip = clip_;
  head.groupHead = true;
  head.groupTint = tint;
  // Kept as an index, because adding members can reallocate commands_ and would leave a pointer
  // dangling.
  group_ = static_cast<int>(commands_.size());
  commands_.push_back(head);
}

void DrawList::EndGroup() {
  if (group_ < 0) return;
  // Counts what was added after the head: a head at index 4 with 8 commands in the list has 8 - 4
  // - 1 = 3 members. This holds only while the list is still in submission order.
  commands_[group_].groupSize = static_cast<uint32_t>(commands_.size() - group_ - 1);
  group_ = -1;
}

// Both returned pointers point into the vectors, so fill them before anything else is added: the
// next call may reallocate the storage.
DrawVertex* DrawList::AddTriangles(Texture* texture, int vertexCount, int indexCount, int** indicesOut,
                                   SortKey key, float grayscale, BlendMode blend) {
  DrawCommand c;
  c.texture = texture;
  // The offsets must be taken before the arrays grow below; they mark where this command's data
  // begins.
  c.firstVertex = static_cast<uint32_t>(vertices_.size());
  c.vertexCount = static_cast<uint32_t>(vertexCount);
  c.firstIndex = static_cast<uint32_t>(indices_.size());
  c.indexCount = static_cast<uint32_t>(indexCount);
  c.key = key;
  c.sequence = static_cast<uint32_t>(commands_.size());
  c.grayscale = grayscale;
  c.blend = blend;
  c.clip = clip_;
  if (group_ >= 0) {
    c.inGroup = true;
    // Members carry a copy of the head's key and number, so Sort can rank them without looking up
    // the head.
    c.groupKey = commands_[group_].key;
    c.groupSequence = commands_[group_].sequence;
  }
  commands_.push_back(c);
  size_t v0 = vertices_.size();
  vertices_.resize(v0 + vertexCount);
  indices_.resize(indices_.size() + indexCount);
  *indicesOut = indices_.data() + c.firstIndex;
  return vertices_.data() + v0;
}

void DrawList::AddQuad(Texture* texture, const Vec2 corners[4], Rect uv, Color color, SortKey key,
                       float grayscale, BlendMode blend) {
  int* idx;
  DrawVertex* v = AddTriangles(texture, 4, 6, &idx, key, grayscale, blend);
  // Texture v runs downwards, so the bottom corners, which come first, take uv.y + uv.h.
  const Vec2 uvs[4] = {{uv.x, uv.y + uv.h}, {uv.x + uv.w, uv.y + uv.h}, {uv.x + uv.w, uv.y}, {uv.x, uv.y}};
  for (int i = 0; i < 4; ++i) v[i] = {corners[i], uvs[i], color};
  // Two triangles sharing the diagonal from corner 0 to corner 2, numbered from the command's own
  // first vertex.
  static constexpr int kQuad[6] = {0, 1, 2, 0, 2, 3};
  for (int i = 0; i < 6; ++i) idx[i] = kQuad[i];
}

void DrawList::AddRect(Texture* texture, Rect r, Color color, SortKey key, float grayscale) {
  // Screen space is y down, so "bottom" corners are at y + h.
  const Vec2 c[4] = {{r.x, r.y + r.h}, {r.x + r.w, r.y + r.h}, {r.x + r.w, r.y}, {r.x, r.y}};
  int* idx;
  DrawVertex* v = AddTriangles(texture, 4, 6, &idx, key, grayscale);
  const Vec2 uvs[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
  for (int i = 0; i < 4; ++i) v[i] = {c[i], uvs[i], color};
  static constexpr int kQuad[6] = {0, 1, 2, 0, 2, 3};
  for (int i = 0; i < 6; ++i) idx[i] = kQuad[i];
}

void DrawList::Sort() {
  // An open group must be closed first: its head is found by index, and its size by counting, and
  // sorting invalidates both.
  EndGroup();
  // Members sort as their head does, right after it; among themselves by their own keys.
  auto rank = [](const DrawCommand& c) {
    const SortKey& k = c.inGroup ? c.groupKey : c.key;
    // Head and members agree on the first three fields, and false sorts before true, so the head
    // comes first. A member with order 9 under a head with order 5 still ranks at 5; its 9 matters
    // only among the members. Other commands have a different sequence in the third field, so none
    // can fall inside the group. The unique sequence at the end settles ties, so std::sort need
    // not be stable.
    return std::tuple(k.layer, k.order, c.inGroup ? c.groupSequence : c.sequence, c.inGroup, c.key.layer,
                      c.key.order, c.sequence);
  };
  std::sort(commands_.begin(), commands_.end(),
            [&](const DrawCommand& a, const DrawCommand& b) { return rank(a) < rank(b); });
}

Renderable::Renderable() { Registry().push_back(this); }
Renderable::Renderable(const Renderable& other)
    : Component(other), sortingLayerName(other.sortingLayerName), sortingOrder(other.sortingOrder),
      drawnByOwner(other.drawnByOwner) {
  // Copies register too, so clones get drawn; derived copy constructors rely on this one for the
  // layer, order and owner flag.
  Registry().push_back(this);
}
Renderable::~Renderable() {
  auto& all = Registry();
  auto it = std::find(all.begin(), all.end(), this);
  // Erasing shifts the later entries down rather than swapping in the last one, which preserves
  // creation order.
  if (it != all.end()) all.erase(it);
}

const std::vector<Renderable*>& Renderable::All() { return Registry(); }

}  // namespace engine
