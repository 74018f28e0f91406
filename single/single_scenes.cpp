/*
 * Ties each single-player scene name to its builder; this must run before a scene is loaded by
 * these names.
 */
#include "single/single_scenes.h"

#include "engine/scene.h"

void RegisterSingleScenes() {
  engine::SceneManager::Register("SingleModeSelection", BuildSingleModeSelectionScene);
  engine::SceneManager::Register("SingleMode", BuildSingleModeScene);
  engine::SceneManager::Register("SingleModeResults", BuildSingleModeResultsScene);
  engine::SceneManager::Register("UnlockedCharacter", BuildUnlockedCharacterScene);
}
