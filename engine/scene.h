// Scenes by name. A scene is a function that builds its objects; it is registered once at start.
// LoadAsync prepares the scene over the next frames (its preparation steps, such as rasterizing
// art, one per frame, with polled progress) and holds it there at progress 0.9 until activation
// is allowed; activation then replaces the current scene's objects (those marked to survive
// stay) and builds the new ones, whose Awake runs once all of them exist.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AsyncOperation {
 public:
  /// 0 to 0.9 while preparing, 0.9 while waiting for activation, 1 once active.
  float progress() const { return progress_; }
  bool isDone() const { return done_; }
  /// Starts true; set false before the first frame to hold the activation back.
  bool allowSceneActivation = true;
  const std::string& sceneName() const { return scene_; }

 private:
  friend class SceneManager;
  std::string scene_;
  float progress_ = 0;
  bool done_ = false;
  size_t nextStep_ = 0;
};

class SceneManager {
 public:
  using Build = std::function<void()>;
  using Step = std::function<void()>;

  /// Registers a scene. `prepare` lists the work to do before activation, one step per frame.
  static void Register(const std::string& name, Build build, std::vector<Step> prepare = {});
  static bool IsRegistered(const std::string& name);
  static std::vector<std::string> RegisteredNames();

  /// Begins loading `name`. Only one load runs at a time: a second request replaces the first.
  /// An unknown name is logged and yields null.
  static std::shared_ptr<AsyncOperation> LoadAsync(const std::string& name);
  /// Loads and activates at the end of this frame (no held-back activation).
  static void LoadScene(const std::string& name);
  /// Builds `name` right now, replacing the current scene (start-up, tests).
  static void LoadSceneImmediately(const std::string& name);

  /// The name of the active scene ("" before any).
  static const std::string& ActiveSceneName();
  /// Incremented at every activation.
  static int ActiveSceneGeneration();
  /// Whether a load is under way (preparing, or waiting for its activation).
  static bool IsLoading();

  /// The frame loop's part: advances the running load and activates it when allowed.
  static void Tick();
  /// Forgets registrations and the active scene (test tear-down).
  static void Reset();
};

}  // namespace engine
