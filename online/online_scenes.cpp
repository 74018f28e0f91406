/*
 * Ties each online scene name to the function that builds it, and gives the scene loader a hook
 * through which it can clear the session's room code.
 */
#include "online/online_scenes.h"

#include "engine/scene.h"
#include "online/online_mode_session.h"
#include "shell/scene_loader_manager.h"

void RegisterOnlineScenes() {
  using Names = SceneLoaderManager::SceneNames;
  engine::SceneManager::Register(Names::OnlineModeSelection, BuildOnlineModeSelectionScene);
  engine::SceneManager::Register(Names::OnlineModeSelectionType, BuildOnlineModeSelectionTypeScene);
  engine::SceneManager::Register(Names::PublicOnlineMode, BuildPublicOnlineModeScene);
  engine::SceneManager::Register(Names::PublicOnlineModeResults, BuildPublicOnlineModeResultsScene);
  engine::SceneManager::Register(Names::PrivateOnlineModeQuestion, BuildPrivateOnlineModeQuestionScene);
  engine::SceneManager::Register(Names::PrivateOnlineMode, BuildPrivateOnlineModeScene);
  // Entering the mode type screen forgets any room code kept from before.
  SceneLoaderManager::resetOnlineSessionCode = [] {
    // Looked up at each call, so the hook holds no pointer to a session that may be replaced
    // later; with no session there is nothing to clear.
    if (auto* session = engine::FindObjectOfType<OnlineModeSession>(true)) session->ResetCode();
  };
}
