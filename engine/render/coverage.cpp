#include "engine/render/coverage.h"

#include <algorithm>

namespace engine {

namespace {
constexpr int kMinSide = 32;     // pixels: narrower opaque areas are not kept
constexpr size_t kMaxBoxes = 16;  // the largest are kept beyond that
}  // namespace

PixelBox PixelBox::Intersect(const PixelBox& o) const {
  return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
}

void Coverage::Add(const PixelBox& box) {
  if (box.x1 - box.x0 < kMinSide || box.y1 - box.y0 < kMinSide) return;
  for (const PixelBox& b : boxes_)
    if (b.x0 <= box.x0 && b.y0 <= box.y0 && b.x1 >= box.x1 && b.y1 >= box.y1) return;  // adds nothing
  auto area = [](const PixelBox& b) { return static_cast<long long>(b.x1 - b.x0) * (b.y1 - b.y0); };
  if (boxes_.size() >= kMaxBoxes) {
    auto smallest = std::min_element(boxes_.begin(), boxes_.end(),
                                     [&](const PixelBox& a, const PixelBox& b) { return area(a) < area(b); });
    if (area(*smallest) >= area(box)) return;
    *smallest = box;
    return;
  }
  boxes_.push_back(box);
}

bool Coverage::Covers(const PixelBox& box) const {
  int budget = 256;  // pieces looked at
  return box.empty() || Covers(box, 0, budget);
}

// `box` minus boxes_[from] is at most four pieces, each of which the later boxes must cover.
bool Coverage::Covers(const PixelBox& box, size_t from, int& budget) const {
  if (--budget < 0) return false;
  for (size_t i = from; i < boxes_.size(); ++i) {
    PixelBox in = box.Intersect(boxes_[i]);
    if (in.empty()) continue;
    const PixelBox pieces[4] = {{box.x0, box.y0, box.x1, in.y0},
                                {box.x0, in.y1, box.x1, box.y1},
                                {box.x0, in.y0, in.x0, in.y1},
                                {in.x1, in.y0, box.x1, in.y1}};
    for (const PixelBox& p : pieces)
      if (!p.empty() && !Covers(p, i + 1, budget)) return false;
    return true;
  }
  return false;
}

}  // namespace engine
