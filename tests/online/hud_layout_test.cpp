// The online match HUDs keep their pieces apart: names and hearts' plates, the hand buttons, the
// super powers, the ranking and the exit button never cover one another, in the public match and
// in the private room's match display.
#include <algorithm>

#include "engine/render/camera.h"
#include "engine/render/rect_transform.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text.h"
#include "engine/scene.h"
#include "engine/settings.h"
#include "online/private_online_controller.h"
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

// The ranking stays off the referee and the fighters standing on the floor (it stood on the
// referee's feet).
TEST_F(OnlineHudLayout, PublicRankingStandsClearOfTheFiguresOnTheFloor) {
  Enter("PublicOnlineMode");
  for (auto& o : engine::World::Get().objects())
    if (auto* r = o->GetComponent<engine::RectTransform>()) r->ApplyLayout();
  auto* ranking = engine::World::Get().Find("RankingDisplayer");
  ASSERT_NE(ranking, nullptr);
  engine::Vec2 c[4];
  ASSERT_TRUE(ranking->GetComponent<engine::RectTransform>()->GetScreenCorners(c));
  ui_boxes::Box box{"RankingDisplayer", std::min(c[0].x, c[2].x), std::min(c[0].y, c[2].y), std::max(c[0].x, c[2].x),
                    std::max(c[0].y, c[2].y)};
  for (const char* name : {"Referee", "Player", "Opponent"}) {
    auto* figure = engine::World::Get().Find(name);
    if (!figure) continue;
    // The body sprite is the figure's legs, feet on the floor.
    engine::Rect b = figure->GetComponent<engine::SpriteRenderer>()->bounds();
    auto* cam = engine::Camera::main();
    engine::Vec3 lo = cam->WorldToScreenPoint(engine::Vec3(engine::Vec2{b.x, b.y}));
    engine::Vec3 hi = cam->WorldToScreenPoint(engine::Vec3(engine::Vec2{b.x + b.w, b.y + b.h}));
    ui_boxes::ExpectBoxesApart({box, {name, std::min(lo.x, hi.x), std::min(lo.y, hi.y), std::max(lo.x, hi.x),
                                      std::max(lo.y, hi.y)}});
  }
}

TEST_F(OnlineHudLayout, PrivateMatchPiecesStandApart) {
  Enter("PrivateOnlineMode");
  ExpectApart({"PlayerOneDisplayer/Name", "PlayerTwoDisplayer/Name", "PlayerOneDisplayer/Lives/Plate",
               "PlayerTwoDisplayer/Lives/Plate", "SelectRock", "SelectPaper", "SelectScissors",
               "ShowExitDialog"});
}

// The offline shade's back arrow stands where the scene's own exit button is: it covers none of
// the players' names (seen through the shade), in either match scene.
TEST_F(OnlineHudLayout, TheOfflineBackArrowLeavesTheNamesUncovered) {
  struct Case {
    const char* scene;
    std::vector<std::string> names;
  };
  for (const Case& k : {Case{"PublicOnlineMode", {"PlayerName", "OpponentName"}},
                        Case{"PrivateOnlineMode", {"PlayerOneDisplayer/Name", "PlayerTwoDisplayer/Name"}}}) {
    SCOPED_TRACE(k.scene);
    Enter(k.scene);
    auto paths = k.names;
    paths.push_back("OfflineShade/Back");
    ExpectApart(paths);
    TearDown();
    SetUp();
  }
}

// The owner's lobby: the room code, its label and the button that shows or hides it stay off
// the string of lights along the top of the wall (the bulbs hang from 21 to 59 of the wall
// picture's 420 rows), and apart from the invitation button and the first row of players.
TEST_F(OnlineHudLayout, PrivateLobbyCodeStaysOffTheStringOfLights) {
  Enter("PrivateOnlineMode");
  for (auto& o : engine::World::Get().objects())
    if (auto* r = o->GetComponent<engine::RectTransform>()) r->ApplyLayout();
  auto* wall = engine::World::Get().Find("Wall");
  ASSERT_NE(wall, nullptr);
  engine::Rect b = wall->GetComponent<engine::SpriteRenderer>()->bounds();
  auto screenY = [](float worldY) {
    return engine::Camera::main()->WorldToScreenPoint(engine::Vec3(engine::Vec2{0, worldY})).y;
  };
  float lightsTop = screenY(b.y + b.h * (1 - 21.f / 420)), lightsBottom = screenY(b.y + b.h * (1 - 59.f / 420));
  for (const char* name : {"RoomCodeLabel", "RoomCodeText", "ToggleCode", "CopyInvitationLink"}) {
    auto* go = engine::World::Get().Find(name);
    ASSERT_NE(go, nullptr) << name;
    engine::Vec2 c[4];
    ASSERT_TRUE(go->GetComponent<engine::RectTransform>()->GetScreenCorners(c)) << name;
    float bottom = std::min(c[0].y, c[2].y), top = std::max(c[0].y, c[2].y);
    EXPECT_TRUE(top <= lightsBottom || bottom >= lightsTop)
        << name << " [" << bottom << ", " << top << "] lies on the lights [" << lightsBottom << ", " << lightsTop
        << "]";
  }
  ExpectApart({"RoomCodeLabel", "RoomCodeText", "ToggleCode", "CopyInvitationLink", "PlayersDisplayer/Slot0",
               "PlayersDisplayer/Slot1", "PlayersDisplayer/Slot2", "PlayersDisplayer/Slot3"});
}

// The status line keeps clear of what each screen of the private room shows: the lobby's list,
// code and buttons; in a match, the names, the hearts and the all-vs-all players' row.
TEST_F(OnlineHudLayout, PrivateStatusLineStaysClearOfTheLobbyAndTheMatch) {
  Enter("PrivateOnlineMode");
  auto* privateController = engine::FindObjectOfType<PrivateOnlineController>();
  ASSERT_NE(privateController, nullptr);
  ASSERT_TRUE(privateController->gameMessage);
  privateController->gameMessage->gameObject()->SetActive(true);
  privateController->configLayer->SetActive(true);
  privateController->gameLayer->SetActive(false);
  Frame();
  ExpectApart({"GameMessage", "PlayersDisplayer", "CopyInvitationLink", "RequestStartMatches", "ShowExitDialog",
               "PlayersOnlineMessage"});
  privateController->configLayer->SetActive(false);
  privateController->gameLayer->SetActive(true);
  Frame();
  ExpectApart({"GameMessage", "PlayersDeathmatchDisplayers", "PlayerOneDisplayer/Name", "PlayerTwoDisplayer/Name",
               "PlayerOneDisplayer/Lives/Plate", "PlayerTwoDisplayer/Lives/Plate", "ShowExitDialog",
               "PlayersOnlineMessage"});
}

}  // namespace
