/*
 * Keeps scene builders in a table by name and moves one pending load forward per Tick, first
 * through its preparation steps, then into Activate. LoadAsync only records the request, while
 * LoadSceneImmediately goes straight to Activate and skips the preparation. Activate clears the
 * old scene's objects before building the new ones inside a World batch.
 */
#include "engine/scene.h"

#include <map>

#include "engine/log.h"
#include "engine/object.h"
#include "engine/startup_profile.h"

namespace engine {
namespace {
struct SceneEntry {
  SceneManager::Build build;
  std::vector<SceneManager::Step> prepare;
};
struct SceneState {
  std::map<std::string, SceneEntry> scenes;
  std::string active;
  int generation = 0;
  std::shared_ptr<AsyncOperation> loading;
};
SceneState& State() {
  static SceneState s;
  return s;
}

void Activate(const std::string& name) {
  auto& st = State();
  auto it = st.scenes.find(name);
  if (it == st.scenes.end()) return;
  auto& world = World::Get();
  world.DestroySceneObjects();
  // Raised before the build, so world.currentScene already holds the new number while the objects
  // are made.
  ++st.generation;
  world.currentScene = st.generation;
  st.active = name;
  StartupProfile::Scope timing(StartupProfile::BuildScene);
  world.BeginBatch();
  try {
    it->second.build();
  } catch (const std::exception& e) {
    LogError("scene " + name + " failed to build: " + e.what());
  }
  // Also reached when the build throws a std::exception: the batch is closed and the scene still
  // counts as active.
  world.EndBatch();
  LogInfo("scene " + name + " active");
}
}  // namespace

void SceneManager::Register(const std::string& name, Build build, std::vector<Step> prepare) {
  State().scenes[name] = {std::move(build), std::move(prepare)};
}

bool SceneManager::IsRegistered(const std::string& name) { return State().scenes.count(name) > 0; }

std::vector<std::string> SceneManager::RegisteredNames() {
  std::vector<std::string> out;
  for (auto& [name, entry] : State().scenes) out.push_back(name);
  return out;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadAsync(const std::string& name) {
  if (!IsRegistered(name)) {
    LogError("no scene named '" + name + "'");
    return nullptr;
  }
  auto op = std::make_shared<AsyncOperation>();
  op->scene_ = name;
  // A replaced operation stays with its holders but is no longer advanced by later Ticks.
  State().loading = op;
  return op;
}

void SceneManager::LoadScene(const std::string& name) { LoadAsync(name); }

void SceneManager::LoadSceneImmediately(const std::string& name) {
  if (!IsRegistered(name)) {
    LogError("no scene named '" + name + "'");
    return;
  }
  Activate(name);
}

const std::string& SceneManager::ActiveSceneName() { return State().active; }
int SceneManager::ActiveSceneGeneration() { return State().generation; }
bool SceneManager::IsLoading() { return State().loading != nullptr; }

void SceneManager::Tick() {
  auto& st = State();
  auto op = st.loading;
  if (!op) return;
  auto& entry = st.scenes[op->scene_];
  const size_t steps = entry.prepare.size();
  if (op->nextStep_ < steps) {
    try {
      entry.prepare[op->nextStep_]();
    } catch (const std::exception& e) {
      LogError("preparing scene " + op->scene_ + ": " + e.what());
    }
    ++op->nextStep_;
    // Four steps give 0.225, 0.45, 0.675 and 0.9, and activation comes on the fifth Tick at the
    // earliest. A step that throws is logged and counted too.
    op->progress_ = 0.9f * static_cast<float>(op->nextStep_) / static_cast<float>(steps);
    return;  // one step per frame keeps frames short
  }
  op->progress_ = 0.9f;
  if (!op->allowSceneActivation) return;
  // Cleared before the build, so a load requested by the build itself is kept.
  st.loading.reset();
  Activate(op->scene_);
  op->progress_ = 1.f;
  op->done_ = true;
}

// The generation is not reset, so its numbers keep rising.
void SceneManager::Reset() {
  auto& st = State();
  st.scenes.clear();
  st.active.clear();
  st.loading.reset();
}

}  // namespace engine
