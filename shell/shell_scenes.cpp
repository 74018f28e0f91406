/*
 * Ties each scene name to its builder by handing over the function itself, so no builder runs
 * here; three names come from SceneLoaderManager and one from the test controller.
 */
#include "shell/shell_scenes.h"

#include "engine/scene.h"
#include "shell/scene_loader_manager.h"
#include "shell/shell_scene_builders.h"
#include "shell/test_characters_controller.h"

void RegisterShellScenes() {
  using Names = SceneLoaderManager::SceneNames;
  engine::SceneManager::Register(Names::Menu, shell::BuildMenuScene);
  engine::SceneManager::Register(Names::Options, shell::BuildOptionsScene);
  engine::SceneManager::Register(Names::Credits, shell::BuildCreditsScene);
  engine::SceneManager::Register(TestCharactersController::SceneName, shell::BuildCharacterTestScene);
}
