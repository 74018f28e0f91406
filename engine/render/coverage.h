// The part of the output that opaque pictures drawn so far cover, as a few rectangles, and
// whether a box lies wholly under them (the union counts: two doors meeting in the middle cover
// what straddles their seam). Pixel boxes: x0 <= x < x1, y0 <= y < y1.
#pragma once
#include <cstddef>
#include <vector>

namespace engine {

struct PixelBox {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x1 <= x0 || y1 <= y0; }
  PixelBox Intersect(const PixelBox& o) const;
};

class Coverage {
 public:
  void Clear() { boxes_.clear(); }
  /// An opaque area; tiny ones are not kept (they hide next to nothing and slow every test).
  void Add(const PixelBox& box);
  /// True when every pixel of `box` is under the opaque areas (an empty box is). A box cut into
  /// too many pieces to follow counts as not covered.
  bool Covers(const PixelBox& box) const;
  bool empty() const { return boxes_.empty(); }

 private:
  bool Covers(const PixelBox& box, size_t from, int& budget) const;
  std::vector<PixelBox> boxes_;
};

}  // namespace engine
