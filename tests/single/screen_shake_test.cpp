// The kept screen shake across scene changes: there from the first frame of a run, and never
// carrying one scene's camera position into the next.
#include "engine/render/camera.h"
#include "fixture.h"
#include "shell/menu_controller.h"
#include "staging/arena_builder.h"
#include "staging/shake.h"

namespace sm {
namespace {

using ScreenShake = SingleSceneTest;

TEST_F(ScreenShake, TheFirstMenuOfARunShakesWithTheDrumRoll) {
  MenuController::ResetForTests();
  SceneManager::LoadSceneImmediately("Menu");
  Frames(1);
  ASSERT_NE(Shake::_this, nullptr) << "no shake before any fight scene";
  Vec3 rest = Camera::main()->transform()->localPosition;
  bool moved = false;
  ASSERT_TRUE(RunUntil([&] {
    Vec3 p = Camera::main()->transform()->localPosition;
    moved = moved || p.x != rest.x || p.y != rest.y;
    return Settled();
  }, 20));
  EXPECT_TRUE(moved) << "the drum roll shakes the menu";
  EXPECT_EQ(Camera::main()->transform()->localPosition, rest) << "and the doors put it back";
}

TEST_F(ScreenShake, LeavingAFightKeepsTheFightCameraOutOfTheNextScene) {
  StartClimb({.floor = 1});
  ASSERT_NE(Shake::_this, nullptr);
  Vec3 fightCamera = Camera::main()->transform()->localPosition;
  // The results' Home and the pause menu's way out both end on the menu.
  FindObjectOfType<SceneLoaderManager>()->Menu();
  ASSERT_TRUE(RunUntil([] { return SceneManager::ActiveSceneName() == "Menu" && Settled(); }, 30));
  Vec3 menuCamera = Camera::main()->transform()->localPosition;
  EXPECT_EQ(menuCamera, (Vec3{0, 0, -10})) << "the fight camera stood at y " << fightCamera.y;
  EXPECT_FALSE(Shake::_this->isShaking);
  // And back to the arena behind the selection: its camera rests where the stage put it.
  FindObjectOfType<SceneLoaderManager>()->SingleModeSelection();
  ASSERT_TRUE(RunUntil([] { return SceneManager::ActiveSceneName() == "SingleModeSelection" && Settled(); }, 30));
  EXPECT_EQ(Camera::main()->transform()->localPosition, (Vec3{0, staging::kBackdropCameraY, -10}));
}

}  // namespace
}  // namespace sm
