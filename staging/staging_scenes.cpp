#include "staging/staging_scenes.h"

#include "engine/scene.h"
#include "staging/arena_builder.h"
#include "staging/roster/character_test.h"

void RegisterStagingScenes() {
  engine::SceneManager::Register("StagingTest", [] { staging::BuildStagingTestScene(true); });
  roster::RegisterCharacterTestScene();
}
