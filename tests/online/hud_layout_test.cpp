// The online match HUDs keep their pieces apart: names and hearts' plates, the hand buttons, the
// super powers, the ranking and the exit button never cover one another, in the public match and
// in the private room's match display.
#include <algorithm>

#include "engine/render/rect_transform.h"
#include "engine/scene.h"
#include "engine/settings.h"
#include "online_fixture.h"
#include "tests/support/ui_boxes.h"

namespace {

void ExpectApart(const std::vector<std::string>& paths) {
  // Lay every element out from its anchors first, as the canvases do before drawing.
  for (auto& o : engine::World::Get().objects())
    if (auto* r = o->GetComponent<engine::RectTransform>()) r->ApplyLayout();
  ui_boxes::ExpectApart(paths);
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
