/*
 * Hands the scene manager a builder callback under the name "StagingTest".
 */
#include "staging/staging_scenes.h"

#include "engine/scene.h"
#include "staging/arena_builder.h"

void RegisterStagingScenes() {
  engine::SceneManager::Register("StagingTest", [] { staging::BuildStagingTestScene(true); });
}
