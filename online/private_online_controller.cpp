/*
 * Runs a private room from connecting to leaving, apart from the matches themselves. Start opens
 * the connection, StartSession asks the server for a seat, OnJoined stores the room code and opens
 * the doors, and OnUpdate then copies the server's view of the room into the lobby. The owner's
 * buttons change the local indexes and labels at once and send the choice to the room; the next
 * update settles what really holds. OpenDoors and CloseDoors share flags so that neither cuts the
 * other short, and the ways out meet in Back, which runs once.
 */
#include "online/private_online_controller.h"

#include "engine/render/camera.h"
#include "staging/arena_builder.h"

#include "online/game_messages_fade.h"

#include <algorithm>

#include "engine/audio/audio_source.h"
#include "engine/log.h"
#include "engine/net/socket_manager.h"
#include "engine/platform.h"
#include "engine/prefs.h"
#include "engine/render/button.h"
#include "engine/render/input.h"
#include "engine/render/text.h"
#include "engine/tween.h"
#include "online/exit_online_mode.h"
#include "online/online_leave.h"
#include "online/online_mode_session.h"
#include "online/away_rival_notice.h"
#include "online/offline_panel.h"
#include "online/online_payload.h"
#include "online/online_players_displayer.h"
#include "online/player_lives_displayer.h"
#include "online/protocol/online_constants.h"
#include "online/room_invitation.h"
#include "rules/duel.h"
#include "rules/players_preferences_controller.h"
#include "shell/analytics.h"
#include "shell/font_manager.h"
#include "shell/localization.h"
#include "shell/localization_helper.h"
#include "shell/master_sfx_player.h"
#include "shell/popups.h"
#include "shell/scene_loader_manager.h"
#include "shell/transition_doors.h"
#include "staging/in_game_sequence.h"
#include "staging/roster/character_pool.h"

using namespace Zandoka::Online;
using engine::NextFrame;
using engine::Sequence;

namespace {
constexpr const char* kOnline = Localization::tables::Online::tableName;

// Throws instead of returning -1, so a value the lists don't hold ends in OnUpdate's catch and is
// never used as an index. In {2, 4, 8}, 4 gives 1 and 3 throws.
int IndexOf(const std::vector<int>& list, int value) {
  auto it = std::find(list.begin(), list.end(), value);
  if (it == list.end()) throw std::runtime_error("value " + std::to_string(value) + " is not one of the room's choices");
  return static_cast<int>(it - list.begin());
}
}  // namespace

PrivateOnlineController::PrivateOnlineController() {
  currentMusic = Music::InGame;
}

PrivateOnlineController::~PrivateOnlineController() = default;

// --- scene start and every frame --------------------------------------------------------------

void PrivateOnlineController::Start() {
  if (characterPool) characterPool->AddSecretCharacter();
  Localize();
  PlayMusic();
  // May be null when the scene holds no session, which is why the uses below test it first.
  session = Ref<OnlineModeSession>(engine::FindObjectOfType<OnlineModeSession>());
  inGameSequence = Ref<InGameSequence>(GetComponent<InGameSequence>());
  audioSource = Ref<engine::AudioSource>(GetComponent<engine::AudioSource>());
  // A player can wait long in the lobby without touching the screen, which must not go dark
  // meanwhile.
  engine::Platform::SetSleepTimeout(engine::Platform::SleepTimeout::NeverSleep);
  playerPosition = engine::Prefs::GetInt(PlayersPreferencesController::CONTROLPOSITIONKEY,
                                         PlayersPreferencesController::CONTROLPOSITIONKEYDEFAULT);
  UpdateCurrentFont();
  FrameTheFight(false);
  LocalizationHelper::Translate(gameMessage.get(), kOnline, Messages::General::CONNECTING);
  ToogleGameMessagesPlease(true);
  Connect();
  if (offlinePanel) {
    // The panel keeps this callback, so it holds a Ref it can test rather than a bare pointer to a
    // controller that may be gone.
    Ref<PrivateOnlineController> self(this);
    offlinePanel->onBack = [self] {
      if (self) self->Back();
    };
  }
  Analytics::CustomEvent("OnlinePrivate");
}

void PrivateOnlineController::Update() {
  if (!engine::Input::BackPressed()) return;
  if (Popups::CloseTopmost()) return;  // a pop-up over the match takes the key
  // With the seat gone or the server given up on, back leaves without asking.
  if (connection.lost() || (offlinePanel && offlinePanel->GaveUp()))
    Back();
  else
    ShowExitDialog();
}

void PrivateOnlineController::OnDestroy() {
  connection.Close();
}

void PrivateOnlineController::Localize() {
  using Keys = Localization::tables::Online::Keys;
  LocalizationHelper::Translate(roomCodeLabel.get(), kOnline, Keys::codeLabel);
  LocalizationHelper::Translate(playersLabel.get(), kOnline, Keys::players);
  LocalizationHelper::Translate(turnsLabel.get(), kOnline, Keys::turns);
  LocalizationHelper::Translate(typeLabel.get(), kOnline, Keys::type);
  LocalizationHelper::Translate(championLabel.get(), kOnline, Keys::champion);
  LocalizationHelper::Translate(startLabel.get(), kOnline, Keys::start);
  LocalizationHelper::Translate(invitationLabel.get(), kOnline, Keys::copyInvitation);
}

void PrivateOnlineController::UpdateCurrentFont() {
  std::string font = FontManager::GetCPFont();
  for (auto* t : {gameMessage.get(), playersOnlineMessage.get(), championLabel.get()})
    if (t) t->font = font;
}

// Repeating the present state does nothing, so callers may ask freely without restarting a fade.
// The remembered state begins as hidden, hence a first call with false has no effect either.
void PrivateOnlineController::ToogleGameMessagesPlease(bool show) {
  if (show == lastShowMessagesPetition) return;
  lastShowMessagesPetition = show;
  online::FadeGameMessages(this, gameMessage, playersOnlineMessage, show, fadeColor, timeToFadeIn, timeToFadeOut);
}

// --- the connection ---------------------------------------------------------------------------

void PrivateOnlineController::Connect() {
  SessionConnection::Handlers handlers;
  handlers.startSession = [this] { StartSession(); };
  handlers.resumed = [this] {
    // What was on screen before the drop is not enough for the hands: they stay hidden if one has
    // been selected or a match routine is running by the time the connection returns. The
    // spectator's options have no such condition.
    if (attackOptions) attackOptions->SetActive(attackOptionsShown_ && !attackSelected && !inGameRoutine);
    if (spectatorOptions) spectatorOptions->SetActive(spectatorOptionsShown_);
  };
  handlers.wentOffline = [this] {
    // No hand, horn or setting goes out while offline, and no door opens: an opening under way
    // turns round and is resumed with the connection.
    attackOptionsShown_ = attackOptions && attackOptions->activeSelf();
    // Both flags have to be read before the loop below hides the panels; read afterwards they
    // would be false and the resumed handler would bring nothing back.
    spectatorOptionsShown_ = spectatorOptions && spectatorOptions->activeSelf();
    for (auto* options : {attackOptions.get(), spectatorOptions.get()})
      if (options) options->SetActive(false);
    // The doors are closed directly and not through CloseDoors, which waits for openingDoors to
    // clear and would let the opening finish first.
    if (openingDoors)
      if (auto* doors = TransitionDoors::_this) StartSequence(doors->Close());
  };
  handlers.lost = [this] { OnSessionLost(); };
  // The connection is this controller's and goes with it, so no handler outlives the controller.
  connection.Open(serverUrl, offlinePanel, awayNotice, std::move(handlers));
  // Comes after Open because it uses connection.manager without a null check.
  SocketsEvents();
}

void PrivateOnlineController::SocketsEvents() {
  auto& manager = connection.manager;
  manager->On(Events::Private::JOINED, online_payload::Bounded(Events::Private::JOINED, [this](const Json& a) { OnJoined(a); }));
  manager->On(Events::Private::UPDATE, online_payload::Bounded(Events::Private::UPDATE, [this](const Json& a) { OnUpdate(a); }));
  manager->On(Events::Private::MATCH, online_payload::Bounded(Events::Private::MATCH, [this](const Json& a) { OnMatch(a); }));
  manager->On(Events::Private::RESULTS, online_payload::Bounded(Events::Private::RESULTS, [this](const Json& a) { OnResults(a); }));
  manager->On(Events::Private::FINISH, online_payload::Bounded(Events::Private::FINISH, [this](const Json& a) { OnFinish(a); }));
  manager->On(Events::General::JKERROR, online_payload::Bounded(Events::General::JKERROR, [this](const Json& a) { OnError(a); }));
  manager->On(Events::Private::UPDATEDEATHMATCH, online_payload::Bounded(Events::Private::UPDATEDEATHMATCH, [this](const Json& a) { OnUpdateDeathmatch(a); }));
  manager->On(Events::Private::HORN, online_payload::Bounded(Events::Private::HORN, [this](const Json& a) { OnHorn(a); }));
}

// Without a session the name and character go out as empty strings. The roomId key is left out
// altogether when there is no code, so its presence tells the server that a particular room is
// wanted.
void PrivateOnlineController::StartSession() {
  Json setup = Json::object();
  setup["name"] = session ? session->playerName : std::string();
  setup["character"] = session ? session->CharacterIdentifier() : std::string();
  setup["connectionType"] = ConnectionType::PRIVATE;
  if (session && session->GetCode()) setup["roomId"] = *session->GetCode();
  connection.manager->Emit(Events::General::SETUP, setup);
}

// The server no longer holds this player's seat (grace over, server restarted, dropped by the
// server): the question screen follows with the same message, rather than a fresh room.
void PrivateOnlineController::OnSessionLost() {
  for (auto* options : {attackOptions.get(), spectatorOptions.get()})
    if (options) options->SetActive(false);
  if (session) session->SetError(Messages::General::SESSION_LOST);
  StartSequence(ReturnAfterLoss());
}

// The delay leaves time to read the message. Should the player press back meanwhile, navigating_
// is already set and the call here does nothing. A champion on screen doesn't hold it up, since
// Back lets a lost connection through.
Sequence PrivateOnlineController::ReturnAfterLoss() {
  co_await engine::WaitRealtime(sessionLostReturnSeconds);
  Back();
}

// The room code itself is the name of the event, so nothing can be sent until the session has one.
// Before that the message is dropped silently, and it is not queued for later.
void PrivateOnlineController::EmitToRoom(const Json& message) {
  if (!connection.manager || !session || !session->GetCode()) return;
  connection.manager->Emit(*session->GetCode(), message);
}

// --- the lobby --------------------------------------------------------------------------------

void PrivateOnlineController::OnJoined(const Json& args) {
  // Started outside the try, so a payload that can't be read still doesn't leave the player behind
  // shut doors.
  StartSequence(OpenDoors());
  try {
    auto code = online_payload::OptionalString(args, "roomId");
    // A missing roomId is stored as an empty code, which CopyInvitationLink refuses to share.
    if (session) session->SetCode(code.value_or(""));
    if (roomCodeText && session) roomCodeText->text = session->GetCode().value_or("");
  } catch (const std::exception&) {
  }
  LocalizationHelper::Translate(gameMessage.get(), kOnline, Messages::Private::WAITING_FOR_PLAYERS);
}

// The list is rebuilt from nothing each time, so players who left disappear from it. Don't keep
// pointers or references to its elements across an update.
void PrivateOnlineController::UpdatePlayers(const Json& players) {
  onlinePlayers.clear();
  for (const auto& entry : players) onlinePlayers.push_back(OnlinePlayer::CreateFromDictionary(entry));
  if (playersDisplayer) playersDisplayer->SetPlayers(onlinePlayers);
}

// An index into the sizes means something only together with typeIndex: 2 stands for 8 players in
// a tournament but for 4 in an all-vs-all room.
const std::vector<int>& PrivateOnlineController::SizeList() const {
  return typeValids[static_cast<size_t>(typeIndex)] == Other::Private::Type::TOURNAMENT ? maxTournamentPlayersValid
                                                                                          : maxDeathmatchPlayersValid;
}

// The server's word replaces whatever the buttons had set locally. The steps run in order and an
// exception ends them with a log entry; those already done stay, so the player list is refreshed
// even when the room's kind is then refused.
void PrivateOnlineController::OnUpdate(const Json& args) {
  try {
    const auto& players = online_payload::At(args, "players");
    if (!players.is_array()) throw std::runtime_error("\"players\" is not a list");
    int count = static_cast<int>(players.size());
    LocalizationHelper::FormatTranslatePlural(playersOnlineMessage.get(), kOnline,
                                              Localization::tables::Online::Keys::playersOnline, count,
                                              {LocalizationArgument("Players", std::to_string(count))});
    UpdatePlayers(players);
    const std::string you = connection.manager ? connection.manager->Id() : std::string();
    // Looked up after UpdatePlayers so that the entry belongs to the list just received. Ownership
    // is read anew on each update, and the controls appear or vanish with it.
    const OnlinePlayer* me = FindPlayer(you);
    if (!me) throw std::runtime_error("the room's list does not hold this player");
    owner = me->owner;
    if (startButton) startButton->gameObject()->SetActive(owner);
    maxPlayers = online_payload::Int(args, "maxPlayers");
    // Only an exactly full room can start: 3 players of 4 leave the button disabled, 4 of 4 enable
    // it.
    if (startButton) startButton->interactable = maxPlayers == count;
    for (auto* controls : {maxPlayersControls.get(), turnsControls.get(), typeControls.get()})
      if (controls) controls->SetActive(owner);
    // The kind and the size index move together: a kind taken with a size its list refuses would
    // leave the index pointing past the new list.
    int newTypeIndex = IndexOf(typeValids, online_payload::Int(args, "gameType"));
    bool tournament = typeValids[static_cast<size_t>(newTypeIndex)] == Other::Private::Type::TOURNAMENT;
    // Both lookups finish before either index is stored. A tournament announced with 3 players
    // throws here, and the old kind and index remain a valid pair.
    int newMaxPlayersIndex = IndexOf(tournament ? maxTournamentPlayersValid : maxDeathmatchPlayersValid, maxPlayers);
    typeIndex = newTypeIndex;
    maxPlayersIndex = newMaxPlayersIndex;
    LocalizationHelper::Translate(typeValue.get(), kOnline, typeNames[static_cast<size_t>(typeIndex)]);
    if (playerOneDisplayer) playerOneDisplayer->Config(!tournament);
    if (playerTwoDisplayer) playerTwoDisplayer->Config(!tournament);
    if (maxPlayersValue) maxPlayersValue->text = std::to_string(SizeList()[static_cast<size_t>(maxPlayersIndex)]);
    // The status line tells the lobby's state only in the lobby: a room updated during a match
    // (a spectator who joins) keeps the match's line.
    if (!configLayer || configLayer->activeSelf())
      LocalizationHelper::Translate(gameMessage.get(), kOnline,
                                    maxPlayers == count ? Messages::Private::TOURNAMENT_READY
                                                        : Messages::Private::WAITING_FOR_PLAYERS);
    turns = online_payload::Int(args, "turns");
    // The choices are {1, 3}, so 3 turns give index 1, while 2 would throw and leave the index and
    // the label as they were.
    turnsIndex = IndexOf(turnsValids, turns);
    if (turnsValue) turnsValue->text = std::to_string(turnsValids[static_cast<size_t>(turnsIndex)]);
  } catch (const std::exception& e) {
    engine::LogError(std::string("UPDATE: ") + e.what());
  }
}

void PrivateOnlineController::RequestMorePlayers() {
  if (!owner) return;
  // The step is taken locally before the server answers, and the next OnUpdate sets the index
  // again from the room's real size. At the last size the button does nothing.
  if (maxPlayersIndex < static_cast<int>(SizeList().size()) - 1) {
    ++maxPlayersIndex;
    SendRequestPlayers();
  }
}

void PrivateOnlineController::RequestLessPlayers() {
  if (!owner) return;
  const auto& sizes = SizeList();
  // The room can't be made smaller than the number of players in it. With 5 present in an
  // all-vs-all room of 6, one step down to 5 passes, and the next, to 4, is refused. The index is
  // tested first so that the lookup never reaches -1.
  if (maxPlayersIndex >= 1 && sizes[static_cast<size_t>(maxPlayersIndex - 1)] >= static_cast<int>(onlinePlayers.size())) {
    --maxPlayersIndex;
    SendRequestPlayers();
  }
}

void PrivateOnlineController::SendRequestPlayers() {
  int size = SizeList()[static_cast<size_t>(maxPlayersIndex)];
  if (maxPlayersValue) maxPlayersValue->text = std::to_string(size);
  EmitToRoom(Json{{"type", Events::Private::SETUP}, {"maxPlayers", size}});
}

void PrivateOnlineController::RequestMoreTurns() {
  if (!owner) return;
  // The bound 1 is the last index of turnsValids as it stands, {1, 3}; a longer list needs this
  // limit raised with it.
  if (turnsIndex < 1) {
    ++turnsIndex;
    SendRequestTurns();
  }
}

void PrivateOnlineController::RequestLessTurns() {
  if (!owner) return;
  if (turnsIndex > 0) {
    --turnsIndex;
    SendRequestTurns();
  }
}

void PrivateOnlineController::SendRequestTurns() {
  int t = turnsValids[static_cast<size_t>(turnsIndex)];
  if (turnsValue) turnsValue->text = std::to_string(t);
  EmitToRoom(Json{{"type", Events::Private::SETUP}, {"turns", t}});
}

void PrivateOnlineController::RequestNextType() {
  if (!owner) return;
  typeIndex = (typeIndex + 1) % static_cast<int>(typeValids.size());
  SendRequestType();
}

void PrivateOnlineController::RequestPrevType() {
  if (!owner) return;
  int n = static_cast<int>(typeValids.size());
  // Adding n keeps the remainder from being negative: from 0 with two kinds, (0 - 1 + 2) % 2 is 1,
  // whereas -1 % 2 in C++ is -1 and would index outside the list.
  typeIndex = (typeIndex - 1 + n) % n;
  SendRequestType();
}

// The callers have already moved typeIndex, but maxPlayersIndex still counts in the list of the
// previous kind. On a change to tournament it therefore has to be translated between the lists by
// the number of players it stands for.
void PrivateOnlineController::SendRequestType() {
  LocalizationHelper::Translate(typeValue.get(), kOnline, typeNames[static_cast<size_t>(typeIndex)]);
  Json message{{"type", Events::Private::SETUP}, {"match_type", typeValids[static_cast<size_t>(typeIndex)]}};
  if (typeValids[static_cast<size_t>(typeIndex)] == Other::Private::Type::TOURNAMENT &&
      maxPlayersIndex < static_cast<int>(maxDeathmatchPlayersValid.size())) {
    // The size chosen for an all-vs-all room, raised to the next tournament size; shown only, the
    // server adjusts the room the same way.
    int v = maxDeathmatchPlayersValid[static_cast<size_t>(maxPlayersIndex)];
    const auto& sizes = maxTournamentPlayersValid;
    if (std::find(sizes.begin(), sizes.end(), v) == sizes.end()) {
      // Looks upwards for the nearest tournament size. From 5 players, index 3, it passes over 6
      // and 7 and stops at 8, index 2. Both lists end in 8, so the search finds one.
      for (int w = v + 1; w <= sizes.back(); ++w) {
        auto it = std::find(sizes.begin(), sizes.end(), w);
        if (it == sizes.end()) continue;
        maxPlayersIndex = static_cast<int>(it - sizes.begin());
        if (maxPlayersValue) maxPlayersValue->text = std::to_string(w);
        break;
      }
    } else {
      // The size exists in both lists and only its position differs: 4 players move from index 2
      // to index 1. The number shown stays right, so the label is left alone.
      maxPlayersIndex = static_cast<int>(std::find(sizes.begin(), sizes.end(), v) - sizes.begin());
    }
  }
  EmitToRoom(message);
}

// The conditions for starting are kept by the button, which OnUpdate shows to the owner alone and
// enables once the room is full.
void PrivateOnlineController::RequestStartMatches() { EmitToRoom(Json{{"type", Events::Private::START}}); }

// Changes only what is displayed. The session keeps the code, so the invitation can be copied and
// messages sent while "?" is on screen.
void PrivateOnlineController::ToggleCode() {
  codeIsHidden = !codeIsHidden;
  if (roomCodeText) roomCodeText->text = codeIsHidden ? "?" : (session ? session->GetCode().value_or("") : "");
}

void PrivateOnlineController::CopyInvitationLink() {
  auto code = session ? session->GetCode() : std::nullopt;
  if (!code || code->empty()) return;
  // The clipboard may answer after the scene has gone, so the callback tests a Ref before touching
  // any member.
  Ref<PrivateOnlineController> self(this);
  engine::Platform::CopyToClipboard(room_invitation::Link(*code), [self](bool copied) {
    if (!self) return;
    // Numbers the notices so that an older one can't cut a newer one short. With copies at 0 and 1
    // seconds and a notice time of 2, the first wakes at 2, finds the counter at 2 instead of its
    // own 1 and leaves the caption; the second restores it at 3.
    int generation = ++self->invitationNotices_;
    self->StartSequence(self->ShowInvitationNotice(copied, generation));
  });
}

engine::Sequence PrivateOnlineController::ShowInvitationNotice(bool copied, int generation) {
  using Keys = Localization::tables::Online::Keys;
  LocalizationHelper::Translate(invitationLabel.get(), kOnline, copied ? Keys::invitationCopied : Keys::invitationNotCopied);
  co_await engine::WaitRealtime(invitationNoticeTime);
  // A later copy shows its own notice for its own while.
  if (generation == invitationNotices_) LocalizationHelper::Translate(invitationLabel.get(), kOnline, Keys::copyInvitation);
}

void PrivateOnlineController::OnError(const Json& args) {
  std::optional<std::string> code;
  try {
    code = online_payload::OptionalString(args, "code");
  } catch (const std::exception&) {
    // A code that can't be read counts as the unknown error, while one that is absent goes on as
    // an empty optional. Either way the message is put in the session before Back starts the way
    // out.
    code = Error::General::Unknow::code;
  }
  if (session) session->SetError(Error::GetErrorMessage(code));
  Back();
}

// --- leaving ------------------------------------------------------------------------------------

void PrivateOnlineController::ShowExitDialog() {
  if (isShowingChampion) return;
  // Pressing back again while the exit question is open counts as the answer and leaves at once,
  // so a second dialog is never stacked on the first.
  if (backOneTime || engine::FindObjectOfType<ExitOnlineMode>()) {
    Back();
    return;
  }
  if (!exitTemplate) return;
  // The template itself stays untouched as a source for further copies; the copy goes under the
  // same parent and is switched on explicitly.
  engine::Instantiate(exitTemplate.get(), exitTemplate->transform.parent())->SetActive(true);
}

void PrivateOnlineController::Back() {
  // navigating_ makes this a one-time step, however many of the back key, the offline panel, an
  // error and a lost session ask for it. A lost connection overrides the other two refusals, as
  // there is no match left to protect and the scene must not stay.
  if (navigating_ || (isShowingChampion && !connection.lost())) return;
  if (connection.leaving() && !connection.lost()) return;
  navigating_ = true;
  backOneTime = true;
  // The closing, the farewell to the server and the scene change are set going together. Leave
  // does its own waiting for the doors, so nothing here blocks.
  StartSequence(CloseDoors());
  connection.Leave();
  StartSequence(Leave());
}

Sequence PrivateOnlineController::Leave() {
  co_await online_leave::WaitForDoorsAtRest(doorsEverOpened_);
  if (auto* loader = engine::FindObjectOfType<SceneLoaderManager>()) loader->PrivateOnlineModeQuestion();
}

// --- doors ------------------------------------------------------------------------------------

Sequence PrivateOnlineController::CloseDoors() {
  // Raised before the wait, so an OpenDoors started in the meantime holds back until this closing
  // is over. The wait itself lets a running match routine or an opening finish first.
  closingDoors = true;
  while (inGameRoutine || openingDoors) co_await NextFrame();
  if (auto* doors = TransitionDoors::_this) co_await doors->Close();
  closingDoors = false;
}

// Waits while a closing is pending or the connection is down, then opens. If the connection drops
// during the opening, the wentOffline handler shuts the doors again; with isOpen false and the
// connection still down, the loop returns to its wait and opens anew later.
Sequence PrivateOnlineController::OpenDoors() {
  auto* doors = TransitionDoors::_this;
  for (;;) {
    while ((closingDoors || connection.offline()) && !connection.leaving()) co_await NextFrame();
    // Once the player is leaving, the doors are not opened again over a scene on its way out.
    if (connection.leaving()) co_return;
    // Raised only after the wait above. Were it set earlier, CloseDoors would wait for this flag
    // while this sequence waited for closingDoors, and neither would go on.
    openingDoors = true;
    if (doors) co_await doors->Open();
    openingDoors = false;
    // Turned round by a lost connection: open again once it is back.
    if (!doors || doors->isOpen || !connection.offline()) break;
  }
  if (!doors || doors->isOpen) doorsEverOpened_ = true;  // not when a close turned them round
}

// --- sounds -------------------------------------------------------------------------------------

void PrivateOnlineController::PlayStrongHit() {
  if (MasterSFXPlayer::_player && destinyLevelSFX) MasterSFXPlayer::_player->PlayOneShot(destinyLevelSFX);
  if (audioSource && strongPunchSFX) audioSource->PlayOneShot(strongPunchSFX);
}

void PrivateOnlineController::PlayOneShot(Clip clip) {
  if (audioSource && clip) audioSource->PlayOneShot(clip);
}

void PrivateOnlineController::UIButtonSFX() {
  if (MasterSFXPlayer::_player) MasterSFXPlayer::_player->UISFX();
}

void PrivateOnlineController::GongSFX() {
  if (MasterSFXPlayer::_player) MasterSFXPlayer::_player->GongSFX();
}

// The lobby, the bracket and the champion stand on the arena's wider view, the view of the
// screens around the fight; a match is fought as close as the other fights. Both switch behind
// the shut doors, through the camera's zoom, so the fight sequence's own zooms keep their sizes.
void PrivateOnlineController::FrameTheFight(bool fight) {
  // A zoom of 1 is the wide view, and the quotient of the two camera sizes gives the close one. If
  // the sizes were 10 and 8, for instance, the fight would be drawn at 1.25.
  if (auto* cam = engine::Camera::main()) cam->zoom = fight ? staging::kBackdropCameraSize / staging::kCameraSize : 1.f;
}
