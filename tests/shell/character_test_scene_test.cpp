// The developers' character test scene: a real screen (doors, back key) where a tap on a
// character steps its fighter through the states as the fight sequence would.
#include "engine/anim/animator.h"
#include "engine/automation.h"
#include "shell/scene_controller.h"
#include "shell/shell_scenes.h"
#include "shell/test_characters_controller.h"
#include "shell_fixture.h"
#include "staging/character_in_game_controller.h"

namespace {

class CharacterTestSceneTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    RegisterShellScenes();
    engine::SceneManager::LoadSceneImmediately(TestCharactersController::SceneName);
    ASSERT_TRUE(RunUntil([] { return Settled(); }));
  }
};

TEST_F(CharacterTestSceneTest, TheSceneOpensItsDoorsAndEveryCharacterStandsTappable) {
  auto* controller = engine::FindObjectOfType<TestCharactersController>();
  ASSERT_NE(controller, nullptr);
  EXPECT_TRUE(controller->isReady);
  for (const char* id : {"boylee", "boymask", "girlsan", "girltwo", "youngman", "youngwoman", "adultman",
                         "adultwoman", "oldman", "oldwoman", "referee"}) {
    std::string why;
    EXPECT_NE(engine::Automation::FindClickable(std::string("NextState:") + id, &why), nullptr) << why;
  }
}

TEST_F(CharacterTestSceneTest, EachTapMovesTheFighterToItsNextStateAndDrawWrapsToStand) {
  auto* go = engine::Automation::FindClickable("NextState:oldman");
  ASSERT_NE(go, nullptr);
  auto* fighter = go->GetComponent<CharacterInGameController>();
  auto* animator = go->GetComponent<engine::Animator>();
  ASSERT_TRUE(fighter && animator);
  ASSERT_EQ(fighter->GetState(), InGameStates::Stand);
  for (int expected : {1, 2, 3, 4, 5, 6, 0}) {
    ASSERT_TRUE(engine::Input::Tap(go));
    Frames(3);
    EXPECT_EQ(static_cast<int>(fighter->GetState()), expected);
    // The fighter's own update hands the state to its clips.
    EXPECT_EQ(animator->GetInteger("State"), expected);
  }
  // Only the tapped character moved.
  auto* other = engine::Automation::FindClickable("NextState:boylee")->GetComponent<CharacterInGameController>();
  EXPECT_EQ(other->GetState(), InGameStates::Stand);
}

}  // namespace
