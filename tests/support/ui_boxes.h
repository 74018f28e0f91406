// Laid-out rectangles of UI elements, for tests that check that pieces of a screen never cover
// one another.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/render/rect_transform.h"

namespace ui_boxes {

struct Box {
  std::string name;
  float left, bottom, right, top;
};

/// The rectangle of an element, in canvas units; `name` goes into failure messages.
inline Box BoxOf(const std::string& name, const engine::RectTransform* r) {
  engine::Vec2 c[4];
  r->GetWorldCorners(c);
  return {name, std::min(c[0].x, c[2].x), std::min(c[0].y, c[2].y), std::max(c[0].x, c[2].x),
          std::max(c[0].y, c[2].y)};
}

/// The element named by a path from a live named object ("Lives/Plate"), in canvas units.
inline Box BoxOf(const std::string& path) {
  auto slash = path.find('/');
  std::string head = path.substr(0, slash);
  engine::GameObject* root = nullptr;
  for (auto& o : engine::World::Get().objects())
    if (o->name == head && !o->IsDestroyed()) root = o.get();
  EXPECT_TRUE(root) << path;
  if (!root) return {path, 0, 0, 0, 0};
  engine::Transform* t =
      slash == std::string::npos ? &root->transform : root->transform.Find(path.substr(slash + 1));
  auto* r = t ? t->gameObject()->GetComponent<engine::RectTransform>() : nullptr;
  EXPECT_TRUE(r) << path;
  if (!r) return {path, 0, 0, 0, 0};
  return BoxOf(path, r);
}

inline bool Overlap(const Box& a, const Box& b) {
  return a.left < b.right && b.left < a.right && a.bottom < b.top && b.bottom < a.top;
}

/// Fails for every pair of `boxes` that overlap; `context` goes into the message.
inline void ExpectBoxesApart(const std::vector<Box>& boxes, const std::string& context = "") {
  for (size_t i = 0; i < boxes.size(); ++i)
    for (size_t j = i + 1; j < boxes.size(); ++j) {
      const Box &a = boxes[i], &b = boxes[j];
      EXPECT_FALSE(Overlap(a, b)) << a.name << " [" << a.left << ", " << a.right << "] x [" << a.bottom << ", "
                                  << a.top << "] and " << b.name << " [" << b.left << ", " << b.right << "] x ["
                                  << b.bottom << ", " << b.top << "] overlap" << context;
    }
}

/// Fails for every pair of the elements at `paths` that overlap; `context` goes into the message.
inline void ExpectApart(const std::vector<std::string>& paths, const std::string& context = "") {
  std::vector<Box> boxes;
  for (auto& p : paths) boxes.push_back(BoxOf(p));
  ExpectBoxesApart(boxes, context);
}

}  // namespace ui_boxes
