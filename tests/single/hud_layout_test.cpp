// The single-mode HUD keeps its pieces apart: the hearts' plate, the combo counter, the coins
// and score, the pause button, the hand buttons and the super powers never cover one another,
// in either control position.
#include <algorithm>

#include "engine/render/rect_transform.h"
#include "fixture.h"
#include "single/combo_displayer.h"

namespace sm {
namespace {

struct Box {
  std::string name;
  float left, bottom, right, top;
};

/// The element's rectangle in canvas units, found by a path from a named object ("Lives/Plate").
Box BoxOf(const std::string& path) {
  auto slash = path.find('/');
  auto* root = World::Get().Find(path.substr(0, slash));
  EXPECT_TRUE(root) << path;
  if (!root) return {path, 0, 0, 0, 0};
  Transform* t = slash == std::string::npos ? &root->transform : root->transform.Find(path.substr(slash + 1));
  EXPECT_TRUE(t) << path;
  auto* r = t ? t->gameObject()->GetComponent<RectTransform>() : nullptr;
  EXPECT_TRUE(r) << path;
  if (!r) return {path, 0, 0, 0, 0};
  Vec2 c[4];
  r->GetWorldCorners(c);
  return {path, std::min(c[0].x, c[2].x), std::min(c[0].y, c[2].y), std::max(c[0].x, c[2].x),
          std::max(c[0].y, c[2].y)};
}

bool Overlap(const Box& a, const Box& b) {
  return a.left < b.right && b.left < a.right && a.bottom < b.top && b.bottom < a.top;
}

class HudLayout : public SingleSceneTest {};

TEST_F(HudLayout, NoPieceCoversAnother) {
  for (int control : {0, 1}) {
    StartClimb({.floor = 12, .controlPosition = control, .magicWands = 1, .zandokas = 1});
    ASSERT_TRUE(RunUntil([this] { return smc->CanTakePicks(); }, 15));
    // The combo counter shows from the second won turn on; its place is what matters here.
    World::Get().FindObjectOfType<ComboDisplayer>(true)->gameObject()->SetActive(true);
    std::vector<Box> boxes;
    for (const char* path : {"Lives/Plate", "Combo/Plate", "CoinsAndScorePlate", "Pause", "SelectOption:0",
                             "SelectOption:1", "SelectOption:2", "TimeMaster", "SelectOption:3", "Zandoka"})
      boxes.push_back(BoxOf(path));
    for (size_t i = 0; i < boxes.size(); ++i)
      for (size_t j = i + 1; j < boxes.size(); ++j)
        EXPECT_FALSE(Overlap(boxes[i], boxes[j])) << boxes[i].name << " and " << boxes[j].name << " overlap"
                                                  << " (controls " << (control ? "right" : "left") << ")";
    TearDown();
    SetUp();
  }
}

}  // namespace
}  // namespace sm
