/*
 * Runs the client side of a public run, from the first connection to the way out. Start stages the
 * local player, connects and registers a handler for each server event; the longer ones start
 * sequences for the doors, the game and the end. Picks depend on shared state such as
 * attackSelected, currentTurn and inGameRoutine, while backOneTime, resultsPending_ and
 * navigating_ keep the ways out from crossing each other. A run the server ends goes on to the
 * results; a lost connection, or a player who won't wait, goes back a scene.
 */
#include "online/public_online_controller.h"


#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/audio/audio_source.h"
#include "engine/log.h"
#include "engine/net/socket_manager.h"
#include "engine/platform.h"
#include "engine/prefs.h"
#include "engine/render/input.h"
#include "engine/render/text.h"
#include "online/exit_online_mode.h"
#include "online/game_messages_fade.h"
#include "online/online_leave.h"
#include "online/online_mode_session.h"
#include "online/matching_wait.h"
#include "online/away_rival_notice.h"
#include "online/offline_panel.h"
#include "online/online_payload.h"
#include "online/protocol/online_constants.h"
#include "rules/players_preferences_controller.h"
#include "shell/online_game_service.h"
#include "shell/analytics.h"
#include "shell/font_manager.h"
#include "shell/localization.h"
#include "shell/localization_helper.h"
#include "shell/master_sfx_player.h"
#include "shell/popups.h"
#include "shell/scene_loader_manager.h"
#include "shell/transition_doors.h"
#include "staging/character_in_game_controller.h"
#include "staging/fighter_setup.h"
#include "staging/in_game_sequence.h"
#include "staging/roster/character_configuration.h"
#include "staging/roster/character_pool.h"
#include "widgets/attack_options.h"
#include "widgets/attack_stack.h"
#include "widgets/lives_displayer.h"

using namespace Zandoka::Online;
using engine::NextFrame;
using engine::Sequence;

namespace {
constexpr const char* kOnline = Localization::tables::Online::tableName;
}  // namespace

PublicOnlineController::PublicOnlineController() {
  // Chosen before Start runs, because Start calls PlayMusic without naming a track.
  currentMusic = Music::InGame;
}

PublicOnlineController::~PublicOnlineController() = default;

// --- scene start and every frame --------------------------------------------------------------

void PublicOnlineController::Start() {
  LocalizationHelper::Translate(gameMessage.get(), kOnline, Messages::General::CONNECTING);
  ToogleGameMessagesPlease(true);
  if (characterPool) characterPool->AddSecretCharacter();
  PlayMusic();
  if (attackOptions) {
    attackOptions->ReadyToUseSuperPowers();
    // The callbacks are stored in another object, so they hold a Ref and test it: once this
    // controller is gone they do nothing instead of using a dead pointer.
    Ref<PublicOnlineController> self(this);
    attackOptions->performZandoka = [self] {
      if (self) self->EmitZandoka();
    };
    attackOptions->canTakePicks = [self] { return self && self->CanTakePicks(); };
  }
  // These lookups must come before SetPlayer and Connect: staging reads the session's character
  // and sets the sequence's actor, and the SETUP message reads the session's name.
  session = Ref<OnlineModeSession>(engine::FindObjectOfType<OnlineModeSession>());
  inGameSequence = Ref<InGameSequence>(GetComponent<InGameSequence>());
  audioSource = Ref<engine::AudioSource>(GetComponent<engine::AudioSource>());
  // The player may wait for a rival for a long time without touching the screen, which would
  // otherwise let the device go to sleep.
  engine::Platform::SetSleepTimeout(engine::Platform::SleepTimeout::NeverSleep);
  UpdateCurrentFont();
  // The fighter is staged before connecting, because StartSession reads the character's identifier
  // from it.
  SetPlayer();
  Connect();
  if (offlinePanel) {
    Ref<PublicOnlineController> self(this);
    offlinePanel->onBack = [self] {
      if (self) self->LeaveNow();
    };
  }
  if (matchingWait) {
    Ref<PublicOnlineController> self(this);
    matchingWait->searching = [self] { return self && self->Searching(); };
  }
  Analytics::CustomEvent("OnlinePublic");
}

void PublicOnlineController::Update() {
  if (!engine::Input::BackPressed()) return;
  if (Popups::CloseTopmost()) return;  // a pop-up over the match takes the key
  // With the session gone or the server given up on, back leaves without asking.
  if (connection.lost() || (offlinePanel && offlinePanel->GaveUp()))
    LeaveNow();
  else
    ShowExitDialog();
}

void PublicOnlineController::OnDestroy() {
  // No connection outlives the scene.
  connection.Close();
}

void PublicOnlineController::UpdateCurrentFont() {
  std::string font = FontManager::GetCPFont();
  if (gameMessage) gameMessage->font = font;
  if (playersOnlineMessage) playersOnlineMessage->font = font;
}

void PublicOnlineController::ToogleGameMessagesPlease(bool show) {
  // A repeated request is dropped, so a fade already under way is not started again.
  if (show == lastShowMessagesPetition) return;
  lastShowMessagesPetition = show;
  online::FadeGameMessages(this, gameMessage, playersOnlineMessage, show, fadeColor, timeToFadeIn, timeToFadeOut);
}

// --- the fighters -----------------------------------------------------------------------------

void PublicOnlineController::ConfigPlayer() {
  // After this, `player` and `playerName` mean the local player on whichever side that is. With
  // position 1 the references are exchanged, so a second call would exchange them back: it must
  // run once per scene.
  playerPosition = engine::Prefs::GetInt(PlayersPreferencesController::CONTROLPOSITIONKEY,
                                         PlayersPreferencesController::CONTROLPOSITIONKEYDEFAULT);
  if (playerPosition == 1) {
    std::swap(player, opponent);
    std::swap(playerName, opponentName);
  }
  // leftStack and rightStack are fixed on screen; only the roles are dealt out here, so the rest
  // of the code need not ask for the side.
  playerStack = playerPosition != 0 ? rightStack : leftStack;
  opponentStack = playerPosition != 0 ? leftStack : rightStack;
}

// Replaces the object in `place` with a copy of the template and renews both references. Without a
// template or a place nothing changes, and the old object and controller stay in use.
void PublicOnlineController::StageFighterAt(Ref<engine::GameObject>& place, engine::Vec3 at, engine::GameObject* templ,
                                            bool mirrored, Ref<CharacterInGameController>& controller) {
  if (!templ || !place) return;
  auto* parent = place->transform.parent();
  auto* go = engine::Instantiate(templ, at, parent);
  go->SetActive(true);
  go->transform.localRotation = 0;
  go->transform.SetPosition(at);
  // Only the side decides the sign: a template scale of -2 becomes 2 unmirrored and -2 mirrored.
  float sx = std::fabs(go->transform.localScale.x);
  go->transform.localScale.x = mirrored ? -sx : sx;
  // Destroyed only after its parent has been used for the copy; `place` is then moved on, so it
  // does not keep naming the old object.
  engine::Destroy(place.get());
  place = Ref<engine::GameObject>(go);
  controller = Ref<CharacterInGameController>(staging::EquipFighter(go));
  if (controller) controller->control = true;
}

void PublicOnlineController::SetPlayer() {
  ConfigPlayer();
  if (!player) return;
  // Recorded before the placeholder is replaced, so that the starting point does not depend on
  // where a fighter stands later.
  if (!playerInitialPositionConfig) {
    playerInitialPositionConfig = true;
    playerInitialPosition = player->transform.position();
  }
  engine::GameObject* chosen = session ? session->GetPlayer() : nullptr;
  // Without a session, or with no character chosen in it, the first of the pool is used.
  if (!chosen && characterPool) chosen = characterPool->Get(0);
  StageFighterAt(player, playerInitialPosition, chosen, playerPosition == 1, playerInGameController);
  player->name = "Player";
  // The sequence's left actor is the local player here, even with position 1, when the fighter
  // stands on the right. Results given to the sequence are therefore seen from the player.
  if (inGameSequence) inGameSequence->SetLeftActor(player.get());
  if (playerPosition == 1) {
    // The labels were exchanged with the places already, so the player's name stands over the
    // player's fighter; only the hearts follow the fighter here.
    std::swap(playerLiveDisplayer, opponentLiveDisplayer);
  }
  if (playerName) playerName->text = session ? session->playerName : "";
}

void PublicOnlineController::SetOpponent(const std::string& identifier) {
  if (!opponent) return;
  // Opponents follow one another in the same scene, and each replaces the last. The first position
  // is kept, so a new one doesn't start where the previous one ended.
  if (!opponentInitialPositionConfig) {
    opponentInitialPositionConfig = true;
    opponentInitialPosition = opponent->transform.position();
  }
  engine::GameObject* templ = characterPool ? characterPool->Get(identifier) : nullptr;
  // An identifier this client's pool does not know gets the surprise character, so the game can go
  // on.
  if (!templ && characterPool) templ = characterPool->Surprise();
  // The opponent faces the player: with position 0 it stands on the right and is mirrored, with
  // position 1 it stands on the left and is not.
  StageFighterAt(opponent, opponentInitialPosition, templ, playerPosition == 0, opponentInGameController);
  opponent->name = "Opponent";
  if (inGameSequence) inGameSequence->SetRightActor(opponent.get());
}

// Readies the scene for a new set of hands: the fighters stand, the options show, and the two
// values that limit the picks are cleared along with the stacks.
void PublicOnlineController::Reset() {
  if (inGameSequence) inGameSequence->ResetToStand();
  ToggleAttackUI(true);
  attackSelected = false;
  currentTurn = 0;
  ResetStackAttacks();
}

void PublicOnlineController::ResetStackAttacks() {
  if (playerStack) playerStack->Reset();
  if (opponentStack) opponentStack->Reset();
}

void PublicOnlineController::ActivateStackAttack(int index, AttackStack* stack) {
  if (stack) stack->ActiveAttack(index);
}

void PublicOnlineController::ToggleAttackUI(bool show) {
  if (attackOptions) attackOptions->gameObject()->SetActive(show);
}

// --- the connection ---------------------------------------------------------------------------

void PublicOnlineController::Connect() {
  SessionConnection::Handlers handlers;
  handlers.startSession = [this] { StartSession(); };
  handlers.resumed = [this] { RestorePicks(); };
  handlers.wentOffline = [this] {
    // No pick while offline, and no door opens: an opening under way turns round and is resumed
    // with the connection.
    ToggleAttackUI(false);
    // Doors caught in the middle of an opening are closed again; doors at rest are left as they
    // are.
    if (openingGame_)
      if (auto* doors = TransitionDoors::_this) StartSequence(doors->Close());
  };
  handlers.lost = [this] { OnSessionLost(); };
  // The connection belongs to this controller and goes with it, so its handlers never run after
  // the controller has gone.
  connection.Open(serverUrl, offlinePanel, awayNotice, std::move(handlers));
  // Must follow Open, since the handlers are registered on connection.manager without a test for
  // null.
  SocketsEvents();
}

void PublicOnlineController::SocketsEvents() {
  auto& manager = connection.manager;
  manager->On(Events::Public::UPDATEPLAYERS, online_payload::Bounded(Events::Public::UPDATEPLAYERS, [this](const Json& a) { OnUpdatePlayers(a); }));
  manager->On(Events::Public::UPDATERANKING, online_payload::Bounded(Events::Public::UPDATERANKING, [this](const Json& a) { OnUpdateRanking(a); }));
  manager->On(Events::Public::MATCHING, online_payload::Bounded(Events::Public::MATCHING, [this](const Json& a) { OnMatching(a); }));
  manager->On(Events::Public::OPEN, online_payload::Bounded(Events::Public::OPEN, [this](const Json& a) { OnOpen(a); }));
  manager->On(Events::Public::RESULTS, online_payload::Bounded(Events::Public::RESULTS, [this](const Json& a) { OnResults(a); }));
  manager->On(Events::Public::ENDSESSION, online_payload::Bounded(Events::Public::ENDSESSION, [this](const Json& a) { OnEndSession(a); }));
  manager->On(Events::General::JKERROR, online_payload::Bounded(Events::General::JKERROR, [this](const Json& a) { OnError(a); }));
}

void PublicOnlineController::StartSession() {
  std::string character = IdentifierOf(player.get());
  // The staged fighter names the character; the session's own record is used only when that gives
  // an empty identifier.
  if (character.empty() && session) character = session->CharacterIdentifier();
  Json setup = Json::object();
  setup["name"] = session ? session->playerName : std::string();
  setup["character"] = character;
  setup["connectionType"] = ConnectionType::PUBLIC;
  // A signed-in player's run ends on its account's online leaderboards.
  if (OnlineGameService::HasAccount()) {
    // Added only for a signed-in account; without one the field is left out altogether.
    setup[SetupFields::TOKEN] = OnlineGameService::Token();
    if (session) OnlineGameService::Rename(session->playerName);
  }
  connection.manager->Emit(Events::General::SETUP, setup);
}

void PublicOnlineController::RestorePicks() {
  // Going offline hid the options. They come back only if a game is in progress, the player still
  // owes a hand, no verdict is being staged, no exit has begun and the doors stand open. With two
  // of three hands sent, currentTurn is 2 and the third can still be picked.
  if (room && !attackSelected && currentTurn < turns && !inGameRoutine && !closingDoors && !backOneTime &&
      doorsEverOpened_ && TransitionDoors::_this && TransitionDoors::_this->isOpen)
    ToggleAttackUI(true);
}

// The server no longer knows this player (grace over, server restarted, dropped by the server):
// back to the mode selection rather than a fresh run unasked.
void PublicOnlineController::OnSessionLost() {
  // The doors close at once while ReturnAfterLoss waits, which leaves the reason on screen for
  // sessionLostReturnSeconds before the scene changes.
  ToggleAttackUI(false);
  StartSequence(CloseDoors());
  StartSequence(ReturnAfterLoss());
}

void PublicOnlineController::OnError(const Json& args) {
  // A server that turned the player away has said why: the panel says it once the session ends.
  auto refusal = Error::GetErrorMessage(online_payload::OptionalString(args, "code"));
  // The same text is kept for the panel and shown now as a translated message. A code such as
  // "SERVER_FULL" gives its own text; a missing or unknown one gives the general connection error.
  connection.SetLostMessage(refusal);
  LocalizationHelper::Translate(gameMessage.get(), kOnline, refusal);
  ToogleGameMessagesPlease(true);
}

Sequence PublicOnlineController::ReturnAfterLoss() {
  co_await engine::WaitRealtime(sessionLostReturnSeconds);
  // The player may have left during the wait; navigating_ then makes this call do nothing.
  LeaveNow();
}

void PublicOnlineController::LeaveNow() {
  // Once the results are pending, EndSession owns the way out and must not be overtaken.
  // navigating_ keeps a repeated press or the timed return from starting a second scene change.
  if (resultsPending_ || navigating_) return;
  navigating_ = true;
  connection.Leave();
  StartSequence(CloseDoors());
  StartSequence(Leave(false));
}

void PublicOnlineController::OnUpdatePlayers(const Json& args) {
  // Also the number shown when the payload can't be read: the label is written either way.
  int players = 0;
  try {
    players = online_payload::Int(args, "players", 0, INT32_MAX);
  } catch (const std::exception& e) {
    engine::LogError(std::string("UPDATEPLAYERS: ") + e.what());
  }
  // The count is passed twice: as a number to choose the plural form, and as text to fill
  // {Players}.
  LocalizationHelper::FormatTranslatePlural(playersOnlineMessage.get(), kOnline,
                                            Localization::tables::Online::Keys::playersOnline, players,
                                            {LocalizationArgument("Players", std::to_string(players))});
}

void PublicOnlineController::OnUpdateRanking(const Json& args) {
  int ranking = 0, total = 0;
  try {
    ranking = online_payload::Int(args, "ranking", 0, INT32_MAX);
    total = online_payload::Int(args, "total", 0, INT32_MAX);
  } catch (const std::exception& e) {
    engine::LogError(std::string("UPDATERANKING: ") + e.what());
    // Ranking and total belong together, so a payload with either one unreadable changes nothing
    // on screen.
    return;
  }
  StartSequence(UpdateRanking(ranking, total));
}

// A new search hides the stage behind the doors; the event's payload is not needed.
void PublicOnlineController::OnMatching(const Json& /*args*/) { StartSequence(CloseDoors()); }

void PublicOnlineController::OnOpen(const Json& args) { StartSequence(OpenDoors(args)); }

void PublicOnlineController::OnResults(const Json& args) {
  if (awayNotice) awayNotice->Clear();  // the game is decided: nobody is waited for in it
  StartSequence(PlayGame(args));
}

void PublicOnlineController::OnEndSession(const Json& args) { StartSequence(EndSession(args)); }

// --- leaving ------------------------------------------------------------------------------------

Sequence PublicOnlineController::EndSession(Json args) {
  // Stored before any wait, so the results are already in the session whatever happens while the
  // last game plays out.
  if (session) session->SetResults(args);
  // Set before the wait below: from here on Back and LeaveNow do nothing, and the player can't be
  // taken to the wrong scene while the last verdict is still being staged.
  resultsPending_ = true;
  while (inGameRoutine) co_await NextFrame();
  StartSequence(CloseDoors());
  // The connection is left only after the last game has been shown, and Leave(true) then heads for
  // the results.
  connection.Leave();
  StartSequence(Leave(true));
}

void PublicOnlineController::ShowExitDialog() {
  // Asking again while the dialog is open counts as a yes. After that first yes, each further
  // press goes straight to Back.
  if (backOneTime || engine::FindObjectOfType<ExitOnlineMode>()) {
    Back();
    return;
  }
  if (!exitTemplate) return;
  auto* dialog = engine::Instantiate(exitTemplate.get(), exitTemplate->transform.parent());
  dialog->SetActive(true);
}

// Works in two steps. The first call closes the doors and asks the server to end the session; its
// ENDSESSION answer leads through EndSession to the results. A second call, made before that
// answer, stops waiting and leaves without results.
void PublicOnlineController::Back() {
  if (!backOneTime) {
    backOneTime = true;
    StartSequence(CloseDoors());
    if (connection.manager) connection.manager->Emit(Events::Public::ENDSESSION);
    return;
  }
  if (resultsPending_ || connection.leaving()) return;  // already on the way out
  LeaveNow();
}

Sequence PublicOnlineController::Leave(bool toResults) {
  // The callers start closing the doors just before this sequence, so the scene is changed only
  // once that movement is over.
  co_await online_leave::WaitForDoorsAtRest(doorsEverOpened_);
  auto* loader = engine::FindObjectOfType<SceneLoaderManager>();
  // Without a loader there is nowhere to go, and the sequence ends with the scene still in place.
  if (!loader) co_return;
  if (toResults)
    loader->PublicOnlineModeResults();
  else
    loader->Back();
}

// --- sounds -------------------------------------------------------------------------------------

void PublicOnlineController::PlayStrongHit() {
  // The hit is two sounds at once, from the shared player and from this object's own source;
  // either is skipped when its player or clip is not there.
  if (MasterSFXPlayer::_player && destinyLevelSFX) MasterSFXPlayer::_player->PlayOneShot(destinyLevelSFX);
  if (audioSource && strongPunchSFX) audioSource->PlayOneShot(strongPunchSFX);
}

void PublicOnlineController::PlayOneShot(Clip clip) {
  // An empty clip is ignored, so callers need not check whether a sound has been assigned.
  if (audioSource && clip) audioSource->PlayOneShot(clip);
}

void PublicOnlineController::UIButtonSFX() {
  if (MasterSFXPlayer::_player) MasterSFXPlayer::_player->UISFX();
}
