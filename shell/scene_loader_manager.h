// Moving between screens: every navigation closes the doors, loads the next scene in the
// background and lets it replace this one. One loader per scene; the transition flag and the
// back target are shared by all of them for the whole run.
#pragma once
#include <functional>
#include <map>
#include <string>

#include "engine/object.h"
#include "engine/sequence.h"

class TransitionDoors;

class SceneLoaderManager : public engine::Component {
 public:
  /// The scene names; each constant's value is its own name.
  struct SceneNames {
    static constexpr const char* Menu = "Menu";
    static constexpr const char* SingleModeSelection = "SingleModeSelection";
    static constexpr const char* SingleMode = "SingleMode";
    static constexpr const char* SingleModeResults = "SingleModeResults";
    static constexpr const char* OnlineModeSelection = "OnlineModeSelection";
    static constexpr const char* OnlineModeSelectionType = "OnlineModeSelectionType";
    static constexpr const char* PublicOnlineMode = "PublicOnlineMode";
    static constexpr const char* PublicOnlineModeResults = "PublicOnlineModeResults";
    static constexpr const char* PrivateOnlineModeQuestion = "PrivateOnlineModeQuestion";
    static constexpr const char* PrivateOnlineMode = "PrivateOnlineMode";
    static constexpr const char* UnlockedCharacter = "UnlockedCharacter";
    static constexpr const char* Options = "Options";
    static constexpr const char* Credits = "Credits";
  };

  /// The doors found at the last accepted navigation request.
  engine::Ref<TransitionDoors> transitionDoors;
  /// True from an accepted navigation request until the doors have opened again.
  static inline bool transitionInProgress = false;
  /// Where the back action leads; "" quits.
  static inline std::string previousScene;

  // Navigation, bound to buttons (named after the operation) and called by the controllers.
  void Menu();
  void SingleModeSelection();
  void SingleMode();
  void SingleModeResults();
  void OnlineModeSelection();
  void OnlineModeSelectionType();
  void PublicOnlineMode();
  void PublicOnlineModeResults();
  void PrivateOnlineModeQuestion();
  /// The private question screen with another back target (an invitation link's way in).
  void PrivateOnlineModeQuestionFrom(const std::string& back);
  void PrivateOnlineMode();
  /// The unlock presentation; its back leads to `nextScene`.
  void UnlockedCharacter(const std::string& nextScene);
  /// The options; their back leads to `previousScene`.
  void Options(const std::string& previousScene);
  void OptionsFromMenu() { Options(SceneNames::Menu); }
  void Credits();
  /// Follows previousScene; an empty or unknown one quits the game at once. Nothing while this
  /// scene is already being left.
  void Back();

  /// Whether a navigation request to `target` would be accepted now. Callers that change
  /// anything for a navigation (a session destroyed or reset) ask first, so a refused request
  /// leaves everything as it was.
  bool AcceptsRequest(const std::string& target) const;
  /// A transition runs: from an accepted request until its doors have opened.
  static bool TransitionRunning();

  void SavePreviousScene(const std::string& name) { previousScene = name; }
  /// The doors have opened: navigation is accepted again. Called at the end of every Open.
  static void TransitionReady();
  /// The loading sequence: doors shut, scene loaded, then activated.
  engine::Sequence LoadAsync(std::string scene);

  /// The online library resets the online session's room code here (the shell cannot see the
  /// online session); run before "OnlineModeSelectionType" is loaded.
  static inline std::function<void()> resetOnlineSessionCode;

  /// The run starts on `scene` (not through a request): its back action leads to `back`.
  static void EnteredFirstScene(const std::string& scene, const std::string& back);
  /// Tells the platform how many back keys lead to the first screen now: the back steps of
  /// the screen entered last, one more for each pop-up open over it.
  static void ReportHistoryDepth();
  /// How many back actions lead from `scene` to the one that quits, along the back targets
  /// the scenes were last entered with (the usual ones for a scene not entered yet).
  static int BackSteps(const std::string& scene);

  /// Forgets the shared state, as at program start (tests).
  static void ResetForTests();

 private:
  /// The start of every request: refused while a transition runs (see AcceptsRequest) or without
  /// doors; otherwise marks the transition as running.
  bool BeginRequest(const std::string& target);
  void Navigate(const std::string& target, const std::string& back);
  /// Navigate with the screen's usual back target.
  void NavigateTheUsualWay(const std::string& target);
  /// The scene entered (or being entered) last.
  static inline std::string historyScene_;
  /// Each scene's back target, as it was last entered.
  static inline std::map<std::string, std::string> backTargets_;
  /// The scene generation in which the running transition was requested.
  static inline int requestGeneration_ = -1;
  bool backing_ = false;
};
