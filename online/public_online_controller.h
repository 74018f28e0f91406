// The public online match scene's controller: connects to the game server, waits behind the
// doors while the server looks for an opponent, opens them on each game, sends the player's
// hands, stages the server's verdict with the fight staging, echoes lives, streaks and floor,
// and gives way to the public results when the server ends the session.
#pragma once
#include <array>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/math.h"
#include "engine/sequence.h"
#include "online/session_connection.h"
#include "rules/attacks.h"
#include "rules/duel.h"
#include "shell/scene_controller.h"
#include "staging/janken_colors.h"
#include "staging/staging_hooks.h"

namespace engine {
class AudioSource;
class Text;
}  // namespace engine
class ArenaController;
class AttackOptions;
class AttackStack;
class CharacterInGameController;
class CharacterPool;
class InGameSequence;
class LevelDisplayer;
class LivesDisplayer;
class MatchingWait;
class AwayRivalNotice;
class OfflinePanel;
class OnlineModeSession;
class RankingDisplayer;
class Referee;

class PublicOnlineController : public SceneController, public StagingMatchController {
 public:
  using Clip = std::shared_ptr<const engine::AudioClip>;
  using Json = nlohmann::ordered_json;
  template <class T> using Ref = engine::Ref<T>;

  PublicOnlineController();
  ~PublicOnlineController() override;

  // Scene settings.
  std::string serverUrl;                          ///< the server base URL (deployment setting)
  Ref<engine::Text> gameMessage;                  ///< the status line: "Connecting", "Matching"
  Ref<engine::Text> playersOnlineMessage;         ///< how many players are online
  engine::Color fadeColor = JankenColors::clearWhite;
  float timeToFadeIn = 0.1f;
  float timeToFadeOut = 0.4f;
  Ref<AttackOptions> attackOptions;
  Ref<engine::Text> playerName, opponentName;
  Ref<LivesDisplayer> playerLiveDisplayer, opponentLiveDisplayer;
  Ref<LevelDisplayer> levelDisplayer;
  Ref<RankingDisplayer> rankingDisplayer;
  Ref<engine::GameObject> player, opponent;       ///< fighter places, then the fighters
  Ref<CharacterPool> characterPool;
  Ref<AttackStack> leftStack, rightStack;
  Ref<Referee> referee;
  Ref<ArenaController> arena;
  Clip attackSelection, destinyLevelSFX, strongPunchSFX;
  Ref<engine::GameObject> zandokaTemplate;        ///< carries a SuperZandoka
  float superZandokaTime = 1.f;
  Ref<engine::GameObject> exitTemplate;           ///< the exit dialog (ExitOnlineMode)
  Ref<OfflinePanel> offlinePanel;                 ///< shown while there is no connection
  Ref<AwayRivalNotice> awayNotice;               ///< whom the server holds for a reconnection
  Ref<MatchingWait> matchingWait;                 ///< the search's time, tips and Cancel
  float sessionLostReturnSeconds = 6;             ///< a lost session's message, then the mode selection

  // Run-time state.
  bool lastShowMessagesPetition = false;
  Ref<AttackStack> playerStack, opponentStack;
  Ref<CharacterInGameController> playerInGameController, opponentInGameController;
  bool backOneTime = false;
  std::optional<std::string> room;
  bool attackSelected = false;
  bool closingDoors = false;
  bool inGameRoutine = false;
  int playerPosition = 0;
  int turns = 1;
  int currentTurn = 0;
  Ref<InGameSequence> inGameSequence;
  Ref<engine::AudioSource> audioSource;
  SessionConnection connection;                   ///< the server, its socket as `connection.manager`
  Ref<OnlineModeSession> session;
  engine::Vec3 playerInitialPosition, opponentInitialPosition;
  bool playerInitialPositionConfig = false, opponentInitialPositionConfig = false;

  // Buttons.
  void SelectRock() { EmitAttack(Attacks::Rock); }
  void SelectPaper() { EmitAttack(Attacks::Paper); }
  void SelectScissors() { EmitAttack(Attacks::Scissors); }
  void SelecMagicWand() { EmitAttack(Attacks::MagicWand); }
  /// The super attack button, after it has spent a charge.
  void EmitZandoka() { EmitAttack(Attacks::Zandoka); }
  void ShowExitDialog();
  /// First call: asks the server to end the session (its answer leads to the results). Later
  /// calls leave for the mode type screen at once.
  void Back();
  void ToggleAttackUI(bool show);
  void PlayStrongHit() override;
  void PlayOneShot(Clip clip) override;
  void UIButtonSFX();
  void ToogleGameMessagesPlease(bool show);
  void UpdateCurrentFont();
  MatchKind GetMatchKind() const override { return MatchKind::PublicOnline; }

  // Socket handlers.
  /// A "JKERROR" turning this player away (the server is full): its message stays on screen.
  void OnError(const Json& args);
  void OnUpdatePlayers(const Json& args);
  void OnUpdateRanking(const Json& args);
  void OnMatching(const Json& args);
  void OnOpen(const Json& args);
  void OnResults(const Json& args);
  void OnEndSession(const Json& args);

  // Timed sequences.
  engine::Sequence CloseDoors();
  engine::Sequence OpenDoors(Json args);
  engine::Sequence PlayGame(Json args);
  engine::Sequence EndSession(Json args);
  engine::Sequence UpdateRanking(int position, int total);
  engine::Sequence AnimateLifeEarned(Ref<LivesDisplayer> displayer);
  engine::Sequence CoroutineZandoka(std::array<std::array<int, 2>, 3> turnsAttacks);

  void SetPlayer();
  void ConfigPlayer();
  void SetOpponent(const std::string& identifier);
  void ResetStackAttacks();
  void ActivateStackAttack(int index, AttackStack* stack);
  void Connect();
  void SocketsEvents();
  void Reset();
  void EmitAttack(Attacks attack);
  void ChangeLivesDisplayer(InGameStates result);
  static Attacks IntToAttack(int attack) { return Duel::IntToAttack(attack); }

  /// The game takes a hand now: a room is open, the game's hands are not all in and no verdict
  /// is being staged (the hand and super-power buttons ask this before they act).
  bool CanTakePicks() const;
  /// Whether the doors have opened on this scene at least once (tests and the leaving path).
  bool DoorsEverOpened() const { return doorsEverOpened_; }
  /// No connection to the server right now (before the first one too).
  bool IsOffline() const { return connection.offline(); }
  /// The server could not resume this player's session; the scene is on its way out.
  bool SessionLost() const { return connection.lost(); }
  /// The server is looking for a rival behind the shut doors, and the run goes on.
  bool Searching() const {
    return searching_ && !connection.offline() && !backOneTime && !connection.leaving() && !resultsPending_;
  }
  /// The offline panel's Back: leaves for the mode selection at once.
  void LeaveNow();

  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  engine::Sequence Leave(bool toResults);
  engine::Sequence ReturnAfterLoss();
  /// SETUP, on the first connection.
  void StartSession();
  /// What the scene does once the connection found the session lost.
  void OnSessionLost();
  void RestorePicks();
  void StageFighterAt(Ref<engine::GameObject>& place, engine::Vec3 at, engine::GameObject* templ, bool mirrored,
                      Ref<CharacterInGameController>& controller);
  bool doorsEverOpened_ = false;
  bool resultsPending_ = false;
  bool openingGame_ = false;    // OpenDoors is moving the doors
  bool navigating_ = false;     // Leave has been started
  bool searching_ = false;      // "Looking for a rival" behind the doors, until a game opens
};
