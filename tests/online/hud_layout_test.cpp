// The online match HUDs keep their pieces apart: names and hearts' plates, the hand buttons, the
// super powers, the ranking and the exit button never cover one another, in the public match and
// in the private room's match display.
#include <algorithm>

#include "engine/render/rect_transform.h"
#include "engine/scene.h"
#include "engine/settings.h"
#include "online_fixture.h"

namespace {

struct Box {
  std::string name;
  float left, bottom, right, top;
};

/// The element named by a path ("PlayerLives/Plate") in canvas units, shown or not yet.
Box BoxOf(const std::string& path) {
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
  engine::Vec2 c[4];
  r->GetWorldCorners(c);
  return {path, std::min(c[0].x, c[2].x), std::min(c[0].y, c[2].y), std::max(c[0].x, c[2].x),
          std::max(c[0].y, c[2].y)};
}

void ExpectApart(const std::vector<std::string>& paths) {
  // Lay every element out from its anchors first, as the canvases do before drawing.
  for (auto& o : engine::World::Get().objects())
    if (auto* r = o->GetComponent<engine::RectTransform>()) r->ApplyLayout();
  std::vector<Box> boxes;
  for (auto& p : paths) boxes.push_back(BoxOf(p));
  for (size_t i = 0; i < boxes.size(); ++i)
    for (size_t j = i + 1; j < boxes.size(); ++j) {
      const Box &a = boxes[i], &b = boxes[j];
      bool overlap = a.left < b.right && b.left < a.right && a.bottom < b.top && b.bottom < a.top;
      EXPECT_FALSE(overlap) << a.name << " [" << a.left << ", " << a.right << "] x [" << a.bottom << ", "
                            << a.top << "] and " << b.name << " [" << b.left << ", " << b.right << "] x ["
                            << b.bottom << ", " << b.top << "] overlap";
    }
}

class OnlineHudLayout : public OnlineTest {
 protected:
  void Enter(const std::string& scene) {
    // Nothing listens there: the layout is what is looked at, not the match.
    engine::Settings::Set("serverUrl", "http://127.0.0.1:9");
    MakeSession("Alice", "girlsan");
    StartAt(scene);
  }
};

TEST_F(OnlineHudLayout, PublicMatchPiecesStandApart) {
  Enter("PublicOnlineMode");
  ExpectApart({"PlayerName", "OpponentName", "PlayerLives/Plate", "OpponentLives/Plate", "SelectRock",
               "SelectPaper", "SelectScissors", "SelecMagicWand", "Zandoka", "RankingDisplayer",
               "ShowExitDialog"});
}

TEST_F(OnlineHudLayout, PrivateMatchPiecesStandApart) {
  Enter("PrivateOnlineMode");
  ExpectApart({"PlayerOneDisplayer/Name", "PlayerTwoDisplayer/Name", "PlayerOneDisplayer/Lives/Plate",
               "PlayerTwoDisplayer/Lives/Plate", "SelectRock", "SelectPaper", "SelectScissors",
               "ShowExitDialog"});
}

}  // namespace
