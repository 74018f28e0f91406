// The new-challenger presentation as the menu's hidden logo order reaches it: nothing of the game
// service covers it, and the sign-in prompt for the referee's reward comes once it is over.
#include <algorithm>

#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/render/rect_transform.h"
#include "engine/render/sprite_renderer.h"
#include "fixture.h"
#include "rules/characters.h"
#include "shell/game_service_screens.h"
#include "shell/local_game_service.h"
#include "shell/logo_music_box.h"
#include "shell/menu_controller.h"
#include "single/unlocked_character_controller.h"
#include "staging/roster/fighter_rig.h"

namespace sm {
namespace {

using UnlockPresentation = SingleSceneTest;

TEST_F(UnlockPresentation, TheRefereesSignInPromptWaitsUntilThePresentationIsOver) {
  LocalGameService::ResetForTests();  // a player who never signed in
  MenuController::ResetForTests();  // the first menu of a run
  SceneManager::LoadSceneImmediately("Menu");
  ASSERT_TRUE(RunUntil(Settled, 20));
  auto* logo = FindObjectOfType<LogoMusicBox>();
  ASSERT_NE(logo, nullptr);
  for (int piece : {2, 1, 2, 0}) logo->OnPieceTapped(piece);
  ASSERT_TRUE(RunUntil([] { return SceneManager::ActiveSceneName() == "UnlockedCharacter"; }, 10));
  bool covered = false;
  ASSERT_TRUE(RunUntil([&] {
    if (SceneManager::ActiveSceneName() == "UnlockedCharacter") covered = covered || GameServiceScreens::AnyOpen();
    return SceneManager::ActiveSceneName() == "Menu" && Settled();
  }, 30));
  EXPECT_FALSE(covered) << "the sign-in prompt lay over the presentation";
  EXPECT_TRUE(UnlockedCharacters::IsUnlocked(Characters::REFEREE));
  ASSERT_TRUE(RunUntil([] { return GameServiceScreens::AnyOpen(); }, 1)) << "the prompt comes after it";
  EXPECT_NE(World::Get().Find("GameServiceSignIn"), nullptr);
  GameServiceScreens::CloseTopmost();
}

// The heading's ribbon leaves clear space above the head of any fighter standing under it, in
// wide and tall windows alike (the game frame keeps its shape; screen points compared).
TEST_F(UnlockPresentation, TheRibbonLeavesRoomAboveTheFightersHead) {
  UnlockedCharacters::NewUnlock(Characters::REFEREE);
  SceneManager::LoadSceneImmediately("UnlockedCharacter");
  auto* controller = FindObjectOfType<UnlockedCharacterController>();
  ASSERT_NE(controller, nullptr);
  ASSERT_TRUE(RunUntil([&] { return controller->characterName && !controller->characterName->text.empty(); }, 10));
  Frames(5);
  auto* ribbon = World::Get().Find("Heading");
  ASSERT_NE(ribbon, nullptr);
  Vec2 corners[4];
  ASSERT_TRUE(ribbon->GetComponent<RectTransform>()->GetScreenCorners(corners));
  float ribbonBottom = std::min(corners[0].y, corners[2].y);
  float ribbonHeight = std::max(corners[0].y, corners[2].y) - ribbonBottom;
  // The top of each fighter that may stand there, with what it wears (the rig's parts are laid
  // out from the feet's pivot).
  auto& place = controller->characterDisplayer->transform;
  for (const auto& id : roster::CharacterIds()) {
    float headWorld = place.position().y + roster::HeadTop(id) * place.localScale.y;
    float head = Camera::main()->WorldToScreenPoint(Vec3(Vec2{place.position().x, headWorld})).y;
    // The ribbon's art keeps its tails within the upper three quarters of its box.
    EXPECT_GE(ribbonBottom + ribbonHeight * 0.25f, head + ribbonHeight * 0.1f)
        << id << ": ribbon from " << ribbonBottom << " (" << ribbonHeight << " tall), head at " << head;
  }
}

}  // namespace
}  // namespace sm
