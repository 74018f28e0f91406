#include "shell/scene_loader_manager.h"

#include "engine/log.h"
#include "engine/platform.h"
#include "engine/scene.h"
#include "rules/janken_session.h"
#include "shell/popups.h"
#include "shell/transition_doors.h"

namespace {
using Names = SceneLoaderManager::SceneNames;

void DestroyRunningSession() {
  if (auto* session = engine::FindObjectOfType<JankenSession>(true)) engine::Destroy(session->gameObject());
}

// Where the back action leads from each screen entered the usual way.
const std::map<std::string, std::string>& UsualBackTargets() {
  static const std::map<std::string, std::string> targets = {
      {Names::Menu, ""},
      {Names::SingleModeSelection, Names::Menu},
      {Names::SingleMode, Names::SingleModeSelection},
      {Names::SingleModeResults, Names::SingleModeSelection},
      {Names::OnlineModeSelection, Names::Menu},
      {Names::OnlineModeSelectionType, Names::OnlineModeSelection},
      {Names::PublicOnlineMode, Names::OnlineModeSelectionType},
      {Names::PublicOnlineModeResults, Names::OnlineModeSelectionType},
      {Names::PrivateOnlineModeQuestion, Names::OnlineModeSelectionType},
      {Names::PrivateOnlineMode, Names::PrivateOnlineModeQuestion},
      {Names::Credits, Names::Menu},
  };
  return targets;
}
}  // namespace

bool SceneLoaderManager::TransitionRunning() { return transitionInProgress; }

bool SceneLoaderManager::AcceptsRequest(const std::string& target) const {
  if (TransitionRunning()) {
    // The transition into this scene counts as running until its doors open. A scene whose
    // doors never opened (an online match that never found the server) must still be left by
    // the back action, so Back is let through once the new scene is in place and the doors are
    // at rest; every other request waits for the doors as before. Doors that move without a
    // request (the game's first opening, a climb's floor change) refuse every request: a
    // second sequence on them would pull them the other way.
    bool sceneArrived = engine::SceneManager::ActiveSceneGeneration() != requestGeneration_;
    auto* doors = TransitionDoors::_this;
    bool doorsAtRest = doors && !doors->isOpening() && !doors->isClosing();
    if (!(backing_ && sceneArrived && doorsAtRest)) return false;
  }
  if (!TransitionDoors::_this) return false;
  return engine::SceneManager::IsRegistered(target);
}

bool SceneLoaderManager::BeginRequest(const std::string& target) {
  if (!AcceptsRequest(target)) {
    if (!engine::SceneManager::IsRegistered(target))
      engine::LogWarning("no scene named '" + target + "' in this build; staying here");
    return false;
  }
  transitionDoors = engine::Ref<TransitionDoors>(TransitionDoors::_this);
  transitionInProgress = true;
  requestGeneration_ = engine::SceneManager::ActiveSceneGeneration();
  return true;
}

void SceneLoaderManager::Navigate(const std::string& target, const std::string& back) {
  if (!BeginRequest(target)) return;
  if (target == Names::SingleModeSelection || target == Names::OnlineModeSelection) DestroyRunningSession();
  if (target == Names::OnlineModeSelectionType && resetOnlineSessionCode) resetOnlineSessionCode();
  SavePreviousScene(back);
  backTargets_[target] = back;
  historyScene_ = target;
  // A web page's history follows: an entry per step forward, entries given back on the way back.
  // The pop-ups of the screen left go with it.
  engine::Platform::SetHistoryDepth(BackSteps(target));
  StartSequence(LoadAsync(target));
}

void SceneLoaderManager::EnteredFirstScene(const std::string& scene, const std::string& back) {
  previousScene = back;
  backTargets_[scene] = back;
  historyScene_ = scene;
  engine::Platform::SetHistoryDepth(BackSteps(scene));
}

void SceneLoaderManager::ReportHistoryDepth() {
  std::string scene = historyScene_.empty() ? engine::SceneManager::ActiveSceneName() : historyScene_;
  engine::Platform::SetHistoryDepth(BackSteps(scene) + Popups::OpenCount());
}

int SceneLoaderManager::BackSteps(const std::string& scene) {
  int steps = 0;
  std::string at = scene;
  // Bounded: back targets recorded at different times could in principle form a loop.
  for (int guard = 0; guard < 32; ++guard) {
    const std::map<std::string, std::string>& known =
        backTargets_.count(at) ? backTargets_ : UsualBackTargets();
    auto it = known.find(at);
    if (it == known.end() || it->second.empty()) break;
    ++steps;
    at = it->second;
  }
  return steps;
}

void SceneLoaderManager::NavigateTheUsualWay(const std::string& target) {
  Navigate(target, UsualBackTargets().at(target));
}

void SceneLoaderManager::Menu() { NavigateTheUsualWay(Names::Menu); }
void SceneLoaderManager::SingleModeSelection() { NavigateTheUsualWay(Names::SingleModeSelection); }
void SceneLoaderManager::SingleMode() { NavigateTheUsualWay(Names::SingleMode); }
void SceneLoaderManager::SingleModeResults() { NavigateTheUsualWay(Names::SingleModeResults); }
void SceneLoaderManager::OnlineModeSelection() { NavigateTheUsualWay(Names::OnlineModeSelection); }
void SceneLoaderManager::OnlineModeSelectionType() { NavigateTheUsualWay(Names::OnlineModeSelectionType); }
void SceneLoaderManager::PublicOnlineMode() { NavigateTheUsualWay(Names::PublicOnlineMode); }
void SceneLoaderManager::PublicOnlineModeResults() { NavigateTheUsualWay(Names::PublicOnlineModeResults); }
void SceneLoaderManager::PrivateOnlineModeQuestion() { NavigateTheUsualWay(Names::PrivateOnlineModeQuestion); }
void SceneLoaderManager::PrivateOnlineModeQuestionFrom(const std::string& back) {
  Navigate(Names::PrivateOnlineModeQuestion, back);
}
void SceneLoaderManager::PrivateOnlineMode() { NavigateTheUsualWay(Names::PrivateOnlineMode); }
void SceneLoaderManager::UnlockedCharacter(const std::string& nextScene) {
  Navigate(Names::UnlockedCharacter, nextScene);
}
void SceneLoaderManager::Options(const std::string& previous) { Navigate(Names::Options, previous); }
void SceneLoaderManager::Credits() { NavigateTheUsualWay(Names::Credits); }

void SceneLoaderManager::Back() {
  using Op = void (SceneLoaderManager::*)();
  static const std::pair<const char*, Op> targets[] = {
      {Names::Menu, &SceneLoaderManager::Menu},
      {Names::OnlineModeSelection, &SceneLoaderManager::OnlineModeSelection},
      {Names::SingleModeSelection, &SceneLoaderManager::SingleModeSelection},
      {Names::PrivateOnlineModeQuestion, &SceneLoaderManager::PrivateOnlineModeQuestion},
      {Names::SingleModeResults, &SceneLoaderManager::SingleModeResults},
      {Names::OnlineModeSelectionType, &SceneLoaderManager::OnlineModeSelectionType},
      {Names::SingleMode, &SceneLoaderManager::SingleMode},
      {Names::PrivateOnlineMode, &SceneLoaderManager::PrivateOnlineMode},
      {Names::PublicOnlineMode, &SceneLoaderManager::PublicOnlineMode},
  };
  // Already leaving: this scene's own request has set the back target of the scene it goes to,
  // so following it now would be that scene's back (from the menu's, quitting the game).
  if (transitionInProgress && engine::SceneManager::ActiveSceneGeneration() == requestGeneration_) return;
  for (auto& [name, op] : targets) {
    if (previousScene == name) {
      backing_ = true;
      (this->*op)();
      backing_ = false;
      return;
    }
  }
  engine::Platform::Quit(0);
}

void SceneLoaderManager::TransitionReady() { transitionInProgress = false; }

engine::Sequence SceneLoaderManager::LoadAsync(std::string scene) {
  auto operation = engine::SceneManager::LoadAsync(scene);
  if (!operation) {
    // Registered a moment ago, so this does not happen; if it does, do not stay locked.
    transitionInProgress = false;
    co_return;
  }
  operation->allowSceneActivation = false;
  if (auto* doors = transitionDoors.get()) co_await doors->Close();
  while (operation->progress() < 0.9f) co_await engine::NextFrame();
  operation->allowSceneActivation = true;
}

void SceneLoaderManager::ResetForTests() {
  transitionInProgress = false;
  previousScene.clear();
  backTargets_.clear();
  historyScene_.clear();
  engine::Platform::SetHistoryDepth(0);
  requestGeneration_ = -1;
}
