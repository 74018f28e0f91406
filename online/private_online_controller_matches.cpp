// The match side of the private room: each match set up for its two fighters and for the
// spectators, the verdicts staged, the bracket and round banner of a tournament, the lives of an
// all-vs-all room, the horns and the champion.
#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/log.h"
#include "engine/net/socket_manager.h"
#include "engine/random.h"
#include "engine/render/button.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text.h"
#include "online/online_mode_session.h"
#include "online/online_payload.h"
#include "online/online_tournament_displayer.h"
#include "online/player_lives_displayer.h"
#include "online/players_deathmatch_displayers.h"
#include "online/private_online_controller.h"
#include "online/protocol/online_constants.h"
#include "rules/duel.h"
#include "shell/analytics.h"
#include "shell/localization.h"
#include "shell/localization_helper.h"
#include "staging/arena_controller.h"
#include "staging/character_in_game_controller.h"
#include "staging/fighter_setup.h"
#include "staging/in_game_sequence.h"
#include "staging/particle_effects.h"
#include "staging/referee.h"
#include "staging/roster/character_configuration.h"
#include "staging/roster/character_pool.h"
#include "widgets/attack_stack.h"
#include "widgets/level_displayer.h"

using namespace Zandoka::Online;
using engine::NextFrame;
using engine::Sequence;

namespace {
constexpr const char* kOnline = Localization::tables::Online::tableName;

// An empty reference is skipped, so callers can pass scene objects that may not be set without
// testing them first.
void Show(const engine::Ref<engine::GameObject>& go, bool show) {
  if (go) go->SetActive(show);
}
}  // namespace

// The pointer leads into onlinePlayers and holds only while that list is left alone, so it must
// not be kept across a co_await. Null means that no player carries the id; a player without an id
// never matches.
const OnlinePlayer* PrivateOnlineController::FindPlayer(const std::string& id) const {
  for (const auto& p : onlinePlayers)
    if (p.id && *p.id == id) return &p;
  return nullptr;
}

// The three handlers only start sequences and return; each sequence takes its payload by value and
// so can outlive the call. Their order is kept by three flags: waitingForResult holds back the
// next match and the champion, waitingForMatch holds a verdict until its match is staged, and
// inGameRoutine keeps two verdicts from being staged at once.
void PrivateOnlineController::OnMatch(const Json& args) { StartSequence(OnMatchCoroutine(args)); }
void PrivateOnlineController::OnResults(const Json& args) { StartSequence(PlayMatch(args)); }
void PrivateOnlineController::OnFinish(const Json& args) { StartSequence(OnFinishCoroutine(args)); }

// --- a match's set-up -------------------------------------------------------------------------

Sequence PrivateOnlineController::OnMatchCoroutine(Json data) {
  while (waitingForResult) co_await NextFrame();
  // Claims the stage for this match. It stays set through a tie, since the same match is played
  // again, and PlayMatch clears it only after a verdict with a winner.
  waitingForResult = true;
  co_await CloseDoors();
  Reset();
  Show(configLayer, false);
  Show(resultsLayer, false);
  Show(gameLayer, true);
  // The lobby's status ("The tournament will start soon") goes with the lobby.
  if (gameMessage) gameMessage->text.clear();
  if (arena) arena->Config();
  // A payload with "matches" has the bracket shown first: the doors open on it, the round's banner
  // runs, and they close again before the fight is staged. Without it the doors stay closed until
  // the fighters are in place.
  if (online_payload::Has(data, "matches")) {
    Show(Ref<engine::GameObject>(phasesLayer ? phasesLayer->gameObject() : nullptr), true);
    Show(moveBackground, true);
    Show(gameLayer, false);
    FrameTheFight(false);
    // A bracket that can't be drawn is logged and the set-up goes on. An exception leaving this
    // block would cut the sequence short before waitingForMatch is cleared, and the verdict would
    // then be left waiting.
    try {
      if (phasesLayer) phasesLayer->UpdateDisplayer(onlinePlayers, data["matches"]);
    } catch (const std::exception& e) {
      engine::LogError(std::string("MATCH bracket: ") + e.what());
    }
    co_await OpenDoors();
    // The gong sounds for the first match only; BackToConfig clears the flag for the next run of
    // the room.
    if (!gongPlayed) {
      gongPlayed = true;
      GongSFX();
    }
    if (online_payload::Has(data, "round") && data["round"].is_string())
      StartSequence(ShowPhaseDisplayer(data["round"].get<std::string>()));
    // The banner runs as a sequence of its own for this same time, so the doors begin to close
    // about when it hides. The wait also takes place when no round is named, which leaves the
    // bracket on show just as long.
    co_await engine::Wait(phaseDisplayerTime);
    co_await CloseDoors();
  } else if (!gongPlayed) {
    gongPlayed = true;
    GongSFX();
  }
  Show(Ref<engine::GameObject>(phasesLayer ? phasesLayer->gameObject() : nullptr), false);
  Show(moveBackground, false);
  Show(gameLayer, true);
  FrameTheFight(true);
  // Cleared before the players are read: it becomes true only if one of them carries this
  // connection's id, otherwise the client is a spectator.
  currentPlayerInMatch = false;

  // Who fights: the local player first when it is in the match.
  const std::string you = connection.manager ? connection.manager->Id() : std::string();
  std::string localId, firstId, secondId;
  int localLives = 0, firstLives = 0, secondLives = 0;
  bool haveFirst = false;
  try {
    const auto& match = online_payload::At(data, "match");
    for (const auto& entry : online_payload::At(match, "players")) {
      std::string id = online_payload::OptionalString(entry, "id").value_or("");
      // Lives are optional in an entry. Without the field the fighter is staged with 0; with it
      // the value is read with the bounds 0 and maxLives.
      int lives = entry.is_object() && entry.contains("lives")
                      ? online_payload::Int(entry, "lives", 0, Other::Private::maxLives)
                      : 0;
      // The test for an empty id keeps an entry without an id, read as "", from being taken for
      // the local player while the connection has no id of its own.
      if (!you.empty() && id == you) {
        localId = id;
        localLives = lives;
        currentPlayerInMatch = true;
      } else if (!haveFirst) {
        // With the local player in the match, the rival lands in this first slot and the second
        // stays empty. For a spectator the two fighters fill first and second in payload order.
        haveFirst = true;
        firstId = id;
        firstLives = lives;
      } else {
        secondId = id;
        secondLives = lives;
      }
    }
    // Only one or three hands are played: a value of 2 is staged as 3.
    turns = online_payload::Int(match, "turns", 1, 3) == 1 ? 1 : 3;
  } catch (const std::exception& e) {
    // The server always sends a whole match; a broken one is staged with what was read.
    engine::LogError(std::string("MATCH: ") + e.what());
  }
  // Reset ran before the new players were read and used the previous match's currentPlayerInMatch,
  // so the options are set again here.
  Show(attackOptions, currentPlayerInMatch);
  Show(spectatorOptions, !currentPlayerInMatch);
  std::string oneId = currentPlayerInMatch ? localId : firstId;
  std::string twoId = currentPlayerInMatch ? firstId : secondId;
  int oneLives = currentPlayerInMatch ? localLives : firstLives;
  int twoLives = currentPlayerInMatch ? firstLives : secondLives;
  // One is the left place and two the right. For local A against B, position 0 gives A on the left
  // and B on the right, and position 1 exchanges them. Ids and lives must be swapped together. A
  // spectator's stored position exchanges the two fighters in the same way.
  if (playerPosition == 1) {
    std::swap(oneId, twoId);
    std::swap(oneLives, twoLives);
  }
  // Both pointers are used up before the next co_await, after which another handler may have
  // changed the player list.
  const OnlinePlayer* one = FindPlayer(oneId);
  const OnlinePlayer* two = FindPlayer(twoId);
  // A fighter missing from the list is still staged, with an empty identifier and name. Its id and
  // lives are kept, because the verdict is matched by id.
  SetPlayerOne(one ? one->identifier.value_or("") : "", one ? one->name.value_or("") : "", oneId, oneLives);
  SetPlayerTwo(two ? two->identifier.value_or("") : "", two ? two->name.value_or("") : "", twoId, twoLives);
  if (referee) {
    referee->ResetPosition();
    bool refereeFights = (one && one->identifier == "referee") || (two && two->identifier == "referee");
    referee->ToggleBackup(refereeFights);
  }
  currentTurn = 0;
  co_await OpenDoors();
  ToogleGameMessagesPlease(false);
  if (turns == 3 && referee) co_await referee->Announcement(LevelType::Triple::announcement);
  // Releases PlayMatch. A verdict that arrives while the doors open or the referee announces a
  // triple match is staged only after both are done.
  waitingForMatch = false;
}

// Puts a fresh copy of the character in the place of the object standing there and points `place`
// at the copy. Returns null when there is no place at all, and the object already there when the
// pool gives no template.
engine::GameObject* PrivateOnlineController::StageFighter(Ref<engine::GameObject>& place, engine::Vec3& recorded,
                                                          bool& recordedFlag, const std::string& identifier,
                                                          bool mirrored) {
  if (!place) return nullptr;
  // The position is recorded on the first call only. From then on `place` is a fighter that may
  // have moved during its match, so later fighters start from the recorded point.
  if (!recordedFlag) {
    recordedFlag = true;
    recorded = place->transform.position();
  }
  engine::GameObject* templ = characterPool ? characterPool->Get(identifier) : nullptr;
  // An identifier the pool does not know, the empty one included, falls back to the pool's
  // surprise character.
  if (!templ && characterPool) templ = characterPool->Surprise();
  if (!templ) return place.get();
  auto* go = engine::Instantiate(templ, recorded, place->transform.parent());
  go->SetActive(true);
  go->transform.localRotation = 0;
  go->transform.SetPosition(recorded);
  staging::EquipFighter(go);
  // The sign comes from the side alone, whatever the template had: a scale of -1.5 becomes 1.5 on
  // the left and -1.5 on the right, and the size is kept.
  float sx = std::fabs(go->transform.localScale.x);
  go->transform.localScale.x = mirrored ? -sx : sx;
  // The old object goes last, because the copy is made under its parent. The reference is then
  // moved to the copy, so playerOne and playerTwo go on naming what is on stage.
  engine::Destroy(place.get());
  place = Ref<engine::GameObject>(go);
  if (auto* c = go->GetComponent<CharacterInGameController>()) c->control = true;
  return go;
}

void PrivateOnlineController::SetPlayerOne(const std::string& identifier, const std::string& name,
                                           const std::string& playerId, int lives) {
  auto* go = StageFighter(playerOne, playerOnePosition, playerOneInitialPositionConfig, identifier, false);
  // The controller belongs to the fighter just replaced, so it must be looked up again for each
  // match; PlayMatch hands the attacks to it.
  playerOneInGameController = Ref<CharacterInGameController>(go ? go->GetComponent<CharacterInGameController>() : nullptr);
  if (go) go->name = "PlayerOne";
  if (inGameSequence) inGameSequence->SetLeftActor(go);
  if (playerOneDisplayer) playerOneDisplayer->SetName(name);
  // This id decides the sides later on: PlayMatch sorts hands and winner by it, and OnHorn picks
  // the side of the confetti.
  playerOneId = playerId;
  // Lives are shown only once an UPDATEDEATHMATCH has filled the list.
  if (!deathMatchPlayers.empty() && playerOneDisplayer) playerOneDisplayer->SetLives(lives);
}

// The right-hand counterpart of SetPlayerOne: the fighter is mirrored to face left and becomes the
// right actor. The two must be kept in step.
void PrivateOnlineController::SetPlayerTwo(const std::string& identifier, const std::string& name,
                                           const std::string& playerId, int lives) {
  auto* go = StageFighter(playerTwo, playerTwoPosition, playerTwoInitialPositionConfig, identifier, true);
  playerTwoInGameController = Ref<CharacterInGameController>(go ? go->GetComponent<CharacterInGameController>() : nullptr);
  if (go) go->name = "PlayerTwo";
  if (inGameSequence) inGameSequence->SetRightActor(go);
  if (playerTwoDisplayer) playerTwoDisplayer->SetName(name);
  playerTwoId = playerId;
  if (!deathMatchPlayers.empty() && playerTwoDisplayer) playerTwoDisplayer->SetLives(lives);
}

Sequence PrivateOnlineController::ShowPhaseDisplayer(std::string roundName) {
  using Phase = Messages::Private::TOURNAMENT_PHASE;
  // A round name that matches none of the known ones is itself used as the key for the
  // translation.
  std::string text = roundName;
  if (roundName == Phase::QUARTERFINALS::identifier) text = Phase::QUARTERFINALS::text;
  else if (roundName == Phase::SEMIFINALS::identifier) text = Phase::SEMIFINALS::text;
  else if (roundName == Phase::FINAL::identifier) text = Phase::FINAL::text;
  if (!phaseDisplayer) co_return;
  LocalizationHelper::Translate(phaseDisplayer->GetDisplayer(), kOnline, text);
  phaseDisplayer->Show();
  co_await engine::Wait(phaseDisplayerTime);
  // Tested again because the scene object may have gone during the wait.
  if (phaseDisplayer) phaseDisplayer->Hide();
}

// Brings the stage back to the start of a hand. It runs at a match's set-up, after a tie and
// before the champion, and leaves the waiting flags alone, since those belong to the sequences.
void PrivateOnlineController::Reset() {
  if (inGameSequence) inGameSequence->ResetToStand();
  Show(attackOptions, currentPlayerInMatch);
  attackSelected = false;
  currentTurn = 0;
  ResetStackAttacks();
}

void PrivateOnlineController::ResetStackAttacks() {
  if (playerOneStack) playerOneStack->Reset();
  if (playerTwoStack) playerTwoStack->Reset();
}

void PrivateOnlineController::ActivateStackAttack(int index, AttackStack* stack) {
  if (stack) stack->ActiveAttack(index);
}

// --- hands ------------------------------------------------------------------------------------

bool PrivateOnlineController::CanTakePicks() const {
  // The last test also guards the stack: EmitAttack writes at currentTurn, which must stay below
  // turns. The inGameRoutine test shuts out hands while a verdict is being staged.
  return !connection.offline() && !connection.leaving() && !attackSelected && !inGameRoutine && session && session->GetCode() &&
         currentTurn < turns;
}

// Takes one hand of the local player: shows it in the stack on the player's side, counts it and
// sends it to the room. In a match of three the hands go to slots 0, 1 and 2; the third makes
// currentTurn 3, which closes the picks and shows the waiting text.
void PrivateOnlineController::EmitAttack(Attacks attack) {
  if (!CanTakePicks()) return;
  if (audioSource && attackSelection) audioSource->PlayOneShot(attackSelection);
  auto* stack = playerPosition != 0 ? playerTwoStack.get() : playerOneStack.get();
  if (stack) stack->ChangeAttack(currentTurn, attack);
  ++currentTurn;
  EmitToRoom(Json{{"type", Events::Private::ATTACK}, {"attack", static_cast<int>(attack)}});
  if (currentTurn >= turns) {
    attackSelected = true;
    Show(attackOptions, false);
    if (gameMessage) gameMessage->text = Messages::General::WAITING_MOVE;
  }
  const char* names[] = {"rock", "paper", "scissors"};
  int a = static_cast<int>(attack);
  // A hand outside the three names is reported with an empty string, so the array is never read
  // past its end.
  Analytics::CustomEvent("OnlineAttack", {{"attack", std::string(a >= 0 && a < 3 ? names[a] : "")}});
}

// --- a match's verdict ------------------------------------------------------------------------

Sequence PrivateOnlineController::PlayMatch(Json args) {
  // A verdict waits for its match's set-up and for the verdict before it: a tie's replay can be
  // answered, and the next match drawn and decided, while a verdict is still being staged.
  while (waitingForMatch || inGameRoutine) co_await NextFrame();
  // Stays empty when the payload names no winner, which is how a tie is told from a decided match
  // below.
  std::optional<std::string> winner;
  std::string message;
  inGameRoutine = true;
  // A verdict can come before the player's hands are all in (the server's hand clock ran out):
  // nothing more is taken for this match, and a replayed tie starts its hands afresh.
  Show(attackOptions, false);
  // Indexed by turn, then by fighter: column 0 is playerOne, column 1 the other. A hand the
  // payload does not give stays 0.
  std::array<std::array<int, 2>, 3> turnsAttacks{};
  bool serverStrongPunch = false;
  try {
    for (const auto& entry : online_payload::At(args, "players")) {
      int column = online_payload::OptionalString(entry, "id").value_or("") == playerOneId ? 0 : 1;
      int j = 0;
      for (const auto& hand : online_payload::At(entry, "attack")) {
        // The table has three rows, so further hands in the payload are ignored.
        if (j >= 3) break;
        turnsAttacks[j][column] = engine::net::AsInt32(hand);
        ++j;
      }
    }
    winner = online_payload::OptionalString(args, "winner");
    // The presence of the field is what counts; its value is not read.
    serverStrongPunch = args.is_object() && args.contains("strong");
  } catch (const std::exception& e) {
    engine::LogError(std::string("RESULTS: ") + e.what());
  }
  // A strong hit ends a decided match; on a tie it would make a fighter vanish for good.
  if (!winner) serverStrongPunch = false;
  // From here on a verdict that comes in belongs to the next match, which is not set up yet.
  if (winner) waitingForMatch = true;

  // The result is seen from playerOne, the left fighter, while the message is seen from the local
  // player. If the local player stands on the right and wins, resultState is Lose and the text is
  // still "You Win!".
  InGameStates resultState;
  const std::string you = connection.manager ? connection.manager->Id() : std::string();
  if (!winner) {
    resultState = InGameStates::Draw;
    message = Messages::General::DRAW;
    if (session) session->Draw();
  } else {
    resultState = *winner == playerOneId ? InGameStates::Win : InGameStates::Lose;
    if (currentPlayerInMatch) {
      bool localWon = *winner == you;
      message = localWon ? Messages::General::WIN : Messages::General::LOSE;
      if (session) localWon ? session->Win() : session->Lose();
    } else {
      message = Messages::Private::RESULT[static_cast<size_t>(engine::Random::Range(0, 3))];
      if (session) resultState == InGameStates::Win ? session->Win() : session->Lose();
    }
  }
  InGameStates refereeState = resultState;

  // The second bound keeps the index inside the three rows of turnsAttacks.
  for (int i = 0; i < turns && i < 3; ++i) {
    // Worked out from the hands as they came, before a -1 is replaced for display below.
    InGameStates parcialResult = Duel::CalcServerResult(turnsAttacks[i][0], turnsAttacks[i][1]);
    if (playerOneInGameController) playerOneInGameController->ChangeCurrentAttack(turnsAttacks[i][0]);
    if (playerTwoInGameController) playerTwoInGameController->ChangeCurrentAttack(turnsAttacks[i][1]);
    // The strong hit belongs to the deciding hand: with three turns only i == 2 can have it.
    bool strong = serverStrongPunch && i == turns - 1;
    if (inGameSequence) co_await inGameSequence->ParcialGameCourutine();
    if (strong) PlayStrongHit();
    // A hand of -1 has no picture of its own, so a random one is put in the stack. The turn's
    // result was already worked out, so the draw can't change it.
    int h1 = turnsAttacks[i][0] == -1 ? engine::Random::Range(0, 3) : turnsAttacks[i][0];
    int h2 = turnsAttacks[i][1] == -1 ? engine::Random::Range(0, 3) : turnsAttacks[i][1];
    if (playerOneStack) playerOneStack->ChangeAttack(i, Duel::IntToAttack(h1));
    if (playerTwoStack) playerTwoStack->ChangeAttack(i, Duel::IntToAttack(h2));
    // The last hand ends with the server's verdict instead of the local comparison, so the
    // fighters' final poses agree with the winner that was sent.
    InGameStates r = i == turns - 1 ? resultState : parcialResult;
    // The last argument is 0 for a single-hand match and the turn counted from one in a triple: 1,
    // 2, 3.
    if (inGameSequence) co_await inGameSequence->FinishParcialGameRoutine(strong, r, turns < 2 ? 0 : i + 1);
    // Lights up the hand that won the turn; a drawn turn lights neither stack.
    if (parcialResult == InGameStates::Lose) ActivateStackAttack(i, playerTwoStack.get());
    if (parcialResult == InGameStates::Win) ActivateStackAttack(i, playerOneStack.get());
  }
  if (inGameSequence) co_await inGameSequence->ResultCourutine(resultState, refereeState);
  ChangeLivesDisplayer(resultState);
  if (gameMessage) gameMessage->text = message;
  if (!winner) {
    // After a tie the same match goes on: Reset clears the stacks and gives the hands back.
    // waitingForMatch is still false, so the replay's verdict can be staged, and waitingForResult
    // stays true, so the next match keeps waiting.
    Reset();
    inGameRoutine = false;
    co_return;
  }
  if (playersDeathmatchDisplayers) playersDeathmatchDisplayers->SetLifes(deathMatchPlayers);
  if (inGameSequence) co_await inGameSequence->FinalWait();
  // Cleared only after FinalWait, so the result has its time on screen before a waiting match or
  // champion closes the doors.
  waitingForResult = false;
  ReadyToMatch();
  inGameRoutine = false;
}

// The result is playerOne's: Lose takes a life from the left display, Win from the right, and Draw
// from neither. Tournaments have no lives to take.
void PrivateOnlineController::ChangeLivesDisplayer(InGameStates result) {
  if (typeValids[static_cast<size_t>(typeIndex)] == Other::Private::Type::TOURNAMENT) return;
  if (result == InGameStates::Lose && playerOneDisplayer) playerOneDisplayer->LifeDown();
  if (result == InGameStates::Win && playerTwoDisplayer) playerTwoDisplayer->LifeDown();
}

// Sent by spectators of an all-vs-all room once they have seen the verdict through; fighters and
// tournament clients send nothing.
void PrivateOnlineController::ReadyToMatch() {
  if (typeValids[static_cast<size_t>(typeIndex)] == Other::Private::Type::TOURNAMENT || currentPlayerInMatch) return;
  EmitToRoom(Json{{"type", Events::Private::READYTOMATCH}});
}

void PrivateOnlineController::OnUpdateDeathmatch(const Json& args) {
  try {
    std::vector<OnlinePlayer> players;
    for (const auto& entry : online_payload::At(args, "players")) players.push_back(OnlinePlayer::CreateFromDictionary(entry));
    // The list is built aside and moved in whole, so a broken entry leaves the previous one in
    // place.
    deathMatchPlayers = std::move(players);
    // Only a clear display is filled here. Later updates change the stored list alone, and
    // PlayMatch passes it on after the fight, so the screen does not give away a result still
    // being staged.
    if (playersDeathmatchDisplayers && playersDeathmatchDisplayers->IsClear())
      playersDeathmatchDisplayers->SetPlayers(deathMatchPlayers);
  } catch (const std::exception& e) {
    engine::LogError(std::string("UPDATEDEATHMATCH: ") + e.what());
  }
}

// --- horns ------------------------------------------------------------------------------------

void PrivateOnlineController::PlayConfetti(const Ref<engine::GameObject>& particleTemplate) {
  // Both the particles and the sound are copies of templates, so two horns close together can
  // overlap.
  if (particleTemplate) {
    auto* go = engine::Instantiate(particleTemplate.get(), particleTemplate->transform.parent());
    go->SetActive(true);
    if (auto* p = go->GetComponent<GeneralParticle>()) p->Play();
  }
  if (confettiSFX) engine::Instantiate(confettiSFX.get(), confettiSFX->transform.parent())->SetActive(true);
}

void PrivateOnlineController::EmitHorn(int left) {
  if (!canEmitHorn || connection.offline() || connection.leaving()) return;
  // Horns are limited to one per confettiReset: the flag stops further calls, the buttons show it,
  // and ResetEmitHorn restores both.
  canEmitHorn = false;
  PlayConfetti(left == 1 ? confettiLeft : confettiRight);
  // The fighter's id is sent instead of the side, because each client may have the two fighters
  // placed the other way round. OnHorn turns the id back into its own side.
  EmitToRoom(Json{{"type", Events::Private::HORN}, {"player", left == 1 ? playerOneId : playerTwoId}});
  for (auto* b : {spectatorHornLeft.get(), spectatorHornRight.get()})
    if (b) b->interactable = false;
  StartSequence(ResetEmitHorn());
  Analytics::CustomEvent("OnlineHorn");
}

Sequence PrivateOnlineController::ResetEmitHorn() {
  co_await engine::Wait(confettiReset);
  canEmitHorn = true;
  for (auto* b : {spectatorHornLeft.get(), spectatorHornRight.get()})
    if (b) b->interactable = true;
}

void PrivateOnlineController::OnHorn(const Json& args) {
  auto player = online_payload::OptionalString(args, "player");
  if (!player) return;
  // An id that is not playerOne's plays on the right.
  PlayHorn(*player == playerOneId ? 1 : 0);
}

void PrivateOnlineController::PlayHorn(int left) { PlayConfetti(left == 1 ? confettiLeft : confettiRight); }

// --- the champion -----------------------------------------------------------------------------

Sequence PrivateOnlineController::OnFinishCoroutine(Json args) {
  // The last match may still be set up or staged when the champion is named with it.
  while (waitingForResult) co_await NextFrame();
  co_await CloseDoors();
  Reset();
  Show(configLayer, false);
  Show(gameLayer, false);
  Show(resultsLayer, true);
  Show(moveBackground, true);
  FrameTheFight(false);
  try {
    // The champion is exchanged while the doors are closed. If the winner can't be read, the error
    // is logged and the sequence goes on, so the room still gets back to its lobby.
    SetChampion(online_payload::String(args, "winner"));
  } catch (const std::exception& e) {
    engine::LogError(std::string("FINISH: ") + e.what());
  }
  co_await OpenDoors();
  PlayConfetti(confettiParticle);
  isShowingChampion = true;
  co_await engine::Wait(championCelebrate);
  if (championController) championController->ChangeState(InGameStates::Win);
  co_await engine::Wait(championOnScreenTime);
  isShowingChampion = false;
  StartSequence(BackToConfig());
}

void PrivateOnlineController::SetChampion(const std::string& playerId) {
  const OnlinePlayer* record = FindPlayer(playerId);
  // An id that is not in the player list leaves the stage and the name as they were.
  if (!record || !champion) return;
  engine::GameObject* templ = characterPool ? characterPool->Get(record->identifier.value_or("")) : nullptr;
  if (!templ && characterPool) templ = characterPool->Surprise();
  if (templ) {
    engine::Vec3 at = champion->transform.position();
    auto* go = engine::Instantiate(templ, at, champion->transform.parent());
    go->SetActive(true);
    go->transform.localRotation = 0;
    // Unlike StageFighter, this takes the size and facing of the object it replaces, not those of
    // the template. Position, parent and scale are read before that object is destroyed.
    go->transform.localScale = champion->transform.localScale;
    go->transform.SetPosition(at);
    go->name = "Champion";
    staging::EquipFighter(go);
    engine::Destroy(champion.get());
    champion = Ref<engine::GameObject>(go);
    championController = Ref<CharacterInGameController>(go->GetComponent<CharacterInGameController>());
    if (championController) championController->control = true;
    if (auto* sr = go->GetComponent<engine::SpriteRenderer>()) sr->sortingLayerName = "Default";
  }
  // Written even when the pool gave no template, so the right name is shown over the old figure.
  if (championName) championName->text = record->name.value_or("");
}

// Returns the room to its lobby: the layers change behind closed doors, and the gong and the
// all-vs-all display are reset for another run.
Sequence PrivateOnlineController::BackToConfig() {
  co_await CloseDoors();
  LocalizationHelper::Translate(gameMessage.get(), kOnline, Messages::Private::WAITING_FOR_PLAYERS);
  Show(configLayer, true);
  Show(moveBackground, true);
  Show(resultsLayer, false);
  Show(gameLayer, false);
  FrameTheFight(false);
  gongPlayed = false;
  if (playersDeathmatchDisplayers) playersDeathmatchDisplayers->ResetDisplayer();
  // Undoes the hiding done at the end of a match's set-up, so that the waiting text can be seen.
  ToogleGameMessagesPlease(true);
  co_await OpenDoors();
}
