// The new-challenger presentation as the menu's hidden logo order reaches it: nothing of the game
// service covers it, and the sign-in prompt for the referee's reward comes once it is over.
#include "fixture.h"
#include "rules/characters.h"
#include "shell/game_service_screens.h"
#include "shell/local_game_service.h"
#include "shell/logo_music_box.h"
#include "shell/menu_controller.h"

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

}  // namespace
}  // namespace sm
