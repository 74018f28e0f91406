// The private room scene's controller. The lobby, its configuration by the room's owner, the
// connection, the room code and the door sequences are in private_online_controller.cpp; the
// matches (players and spectators), the bracket, the all-vs-all lives, the horns and the
// champion in private_online_controller_matches.cpp.
#pragma once
#include <array>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/math.h"
#include "engine/sequence.h"
#include "online/online_player.h"
#include "online/session_connection.h"
#include "rules/attacks.h"
#include "shell/scene_controller.h"
#include "staging/janken_colors.h"
#include "staging/staging_hooks.h"

namespace engine {
class AudioSource;
class Button;
class Text;
}  // namespace engine
class ArenaController;
class AttackStack;
class CharacterInGameController;
class CharacterPool;
class InGameSequence;
class LevelDisplayer;
class AwayRivalNotice;
class OfflinePanel;
class OnlineModeSession;
class OnlinePlayersDisplayer;
class OnlineTournamentDisplayer;
class PlayerLivesDisplayer;
class PlayersDeathmatchDisplayers;
class Referee;

class PrivateOnlineController : public SceneController, public StagingMatchController {
 public:
  using Clip = std::shared_ptr<const engine::AudioClip>;
  using Json = nlohmann::ordered_json;
  template <class T> using Ref = engine::Ref<T>;

  PrivateOnlineController();
  ~PrivateOnlineController() override;

  // Scene settings.
  std::string serverUrl;
  Ref<engine::Text> gameMessage, playersOnlineMessage;
  engine::Color fadeColor = JankenColors::clearWhite;
  float timeToFadeIn = 0.1f, timeToFadeOut = 0.4f;
  Ref<engine::GameObject> configLayer;
  Ref<engine::Text> roomCodeText;
  Ref<OnlinePlayersDisplayer> playersDisplayer;
  Ref<engine::Button> startButton;
  Ref<engine::Text> startLabel;
  Ref<engine::Text> maxPlayersValue, turnsValue, typeValue;
  Ref<engine::GameObject> maxPlayersControls, turnsControls, typeControls;
  Ref<engine::GameObject> gameLayer;
  Ref<engine::GameObject> attackOptions;
  Ref<LevelDisplayer> phaseDisplayer;
  float phaseDisplayerTime = 2.f;
  Ref<PlayersDeathmatchDisplayers> playersDeathmatchDisplayers;
  Ref<PlayerLivesDisplayer> playerOneDisplayer, playerTwoDisplayer;
  Ref<engine::GameObject> spectatorOptions;
  Ref<engine::Button> spectatorHornLeft, spectatorHornRight;
  Ref<engine::GameObject> resultsLayer;
  Ref<engine::Text> championName, championLabel;
  Ref<engine::GameObject> moveBackground;
  Ref<OnlineTournamentDisplayer> phasesLayer;
  Ref<engine::GameObject> playerOne, playerTwo, champion;  ///< places, then fighters
  Ref<CharacterPool> characterPool;
  Ref<AttackStack> playerOneStack, playerTwoStack;
  Ref<Referee> referee;
  Ref<ArenaController> arena;
  Clip attackSelection, destinyLevelSFX, strongPunchSFX;
  float championOnScreenTime = 3.f;
  float championCelebrate = 1.f;
  Ref<engine::Text> roomCodeLabel, playersLabel, turnsLabel, typeLabel;
  Ref<engine::Text> invitationLabel;  ///< the caption of the copy-link button, which also confirms
  float invitationNoticeTime = 2.f;    ///< how long the caption says the link was copied (or not)
  Ref<engine::GameObject> exitTemplate;
  Ref<engine::GameObject> confettiParticle, confettiSFX, confettiLeft, confettiRight;
  float confettiReset = 3.f;
  Ref<OfflinePanel> offlinePanel;              ///< shown while there is no connection
  Ref<AwayRivalNotice> awayNotice;               ///< whom the server holds for a reconnection
  float sessionLostReturnSeconds = 6;          ///< a lost session's message, then the question screen

  // Run-time state.
  bool lastShowMessagesPetition = false;
  Ref<CharacterInGameController> playerOneInGameController, playerTwoInGameController, championController;
  bool backOneTime = false;
  bool canEmitHorn = true;
  bool attackSelected = false;
  bool closingDoors = false, openingDoors = false;
  bool inGameRoutine = false;
  bool owner = false;
  int maxPlayers = 0;
  bool currentPlayerInMatch = false;
  std::string playerOneId, playerTwoId;
  bool isShowingChampion = false;
  int playerPosition = 0;
  bool gongPlayed = false;
  bool waitingForResult = false;
  bool waitingForMatch = true;
  bool codeIsHidden = false;
  std::vector<int> maxTournamentPlayersValid{2, 4, 8};
  std::vector<int> maxDeathmatchPlayersValid{2, 3, 4, 5, 6, 7, 8};
  int maxPlayersIndex = 0;
  std::vector<int> turnsValids{1, 3};
  int turns = 1, turnsIndex = 0;
  int currentTurn = 0;
  std::vector<int> typeValids{0, 1};
  std::vector<std::string> typeNames{"Tournament", "Deathmatch"};
  int typeIndex = 0;
  Ref<InGameSequence> inGameSequence;
  Ref<engine::AudioSource> audioSource;
  SessionConnection connection;  ///< the server, its socket as `connection.manager`
  Ref<OnlineModeSession> session;
  std::vector<OnlinePlayer> onlinePlayers;
  std::vector<OnlinePlayer> deathMatchPlayers;
  engine::Vec3 playerOnePosition, playerTwoPosition;
  bool playerOneInitialPositionConfig = false, playerTwoInitialPositionConfig = false;

  // Buttons.
  void RequestMorePlayers();
  void RequestLessPlayers();
  void RequestMoreTurns();
  void RequestLessTurns();
  void RequestNextType();
  void RequestPrevType();
  void RequestStartMatches();
  void SendRequestPlayers();
  void SendRequestTurns();
  void SendRequestType();
  void ToggleCode();
  /// Puts the room's invitation link on the clipboard; the button's caption says how it went.
  void CopyInvitationLink();
  void SelectRock() { EmitAttack(Attacks::Rock); }
  void SelectPaper() { EmitAttack(Attacks::Paper); }
  void SelectScissors() { EmitAttack(Attacks::Scissors); }
  /// `left` 1 cheers the left fighter, anything else the right one.
  void EmitHorn(int left);
  void ShowExitDialog();
  /// Leaves for the question screen at once (refused while the champion is on screen).
  void Back();
  void UIButtonSFX();
  void GongSFX();
  void Localize() override;
  void ToogleGameMessagesPlease(bool show);
  void UpdateCurrentFont();
  void PlayStrongHit() override;
  void PlayOneShot(Clip clip) override;
  MatchKind GetMatchKind() const override { return MatchKind::PrivateOnline; }
  /// The camera's view: the fight's closer one, or the wider one of the lobby and the bracket.
  void FrameTheFight(bool fight);
  int PlayersActor() const override { return currentPlayerInMatch ? (playerPosition == 1 ? 1 : 0) : -1; }

  // Socket handlers.
  void OnJoined(const Json& args);
  void OnUpdate(const Json& args);
  void OnError(const Json& args);
  void OnMatch(const Json& args);
  void OnResults(const Json& args);
  void OnFinish(const Json& args);
  void OnUpdateDeathmatch(const Json& args);
  void OnHorn(const Json& args);

  // Timed sequences.
  engine::Sequence OpenDoors();
  engine::Sequence CloseDoors();
  engine::Sequence OnMatchCoroutine(Json args);
  engine::Sequence PlayMatch(Json args);
  engine::Sequence OnFinishCoroutine(Json args);
  engine::Sequence ShowPhaseDisplayer(std::string roundName);
  engine::Sequence BackToConfig();
  engine::Sequence ResetEmitHorn();

  void Connect();
  void SocketsEvents();
  void UpdatePlayers(const Json& players);
  void SetPlayerOne(const std::string& identifier, const std::string& name, const std::string& playerId, int lives);
  void SetPlayerTwo(const std::string& identifier, const std::string& name, const std::string& playerId, int lives);
  void SetChampion(const std::string& playerId);
  void ReadyToMatch();
  void ChangeLivesDisplayer(InGameStates result);
  void Reset();
  void ResetStackAttacks();
  void ActivateStackAttack(int index, AttackStack* stack);
  void PlayHorn(int left);
  void EmitAttack(Attacks attack);

  /// The size list of the room's present kind.
  const std::vector<int>& SizeList() const;
  bool DoorsEverOpened() const { return doorsEverOpened_; }
  /// No connection to the server right now (before the first one too).
  bool IsOffline() const { return connection.offline(); }
  /// The match takes a hand now: the player is in a match whose hands are not all in and no
  /// verdict is being staged.
  bool CanTakePicks() const;
  /// The server could not resume this player's seat; the scene is on its way out.
  bool SessionLost() const { return connection.lost(); }

  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void EmitToRoom(const Json& message);
  engine::GameObject* StageFighter(Ref<engine::GameObject>& place, engine::Vec3& recorded, bool& recordedFlag,
                                   const std::string& identifier, bool mirrored);
  const OnlinePlayer* FindPlayer(const std::string& id) const;
  void PlayConfetti(const Ref<engine::GameObject>& particleTemplate);
  engine::Sequence Leave();
  engine::Sequence ReturnAfterLoss();
  /// SETUP, on the first connection.
  void StartSession();
  /// What the scene does once the connection found the seat lost.
  void OnSessionLost();
  engine::Sequence ShowInvitationNotice(bool copied, int generation);
  int invitationNotices_ = 0;
  bool doorsEverOpened_ = false;
  bool navigating_ = false;
  bool attackOptionsShown_ = false, spectatorOptionsShown_ = false;  // as they were before going offline
};
