// The game side of the public match: the doors shut while the server looks for a rival and open
// on each game, the player's hands sent, the server's verdict staged (a super attack with its own
// effect), and the lives, streaks and ranking echoed after it.
#include <algorithm>
#include <array>
#include <optional>
#include <stdexcept>
#include <string>

#include "engine/audio/audio_source.h"
#include "engine/log.h"
#include "engine/net/socket_manager.h"
#include "engine/random.h"
#include "engine/render/text.h"
#include "online/online_mode_session.h"
#include "online/online_payload.h"
#include "online/protocol/online_constants.h"
#include "online/public_online_controller.h"
#include "online/ranking_displayer.h"
#include "rules/game_service_ids.h"
#include "shell/analytics.h"
#include "shell/google_play_games_controller.h"
#include "shell/localization.h"
#include "shell/localization_helper.h"
#include "shell/master_audio_player.h"
#include "shell/transition_doors.h"
#include "staging/arena_controller.h"
#include "staging/character_in_game_controller.h"
#include "staging/fighter_setup.h"
#include "staging/in_game_sequence.h"
#include "staging/referee.h"
#include "staging/roster/character_configuration.h"
#include "staging/super_zandoka.h"
#include "widgets/attack_options.h"
#include "widgets/attack_stack.h"
#include "widgets/level_displayer.h"
#include "widgets/lives_displayer.h"

using namespace Zandoka::Online;
using engine::NextFrame;
using engine::Sequence;

namespace {
constexpr const char* kOnline = Localization::tables::Online::tableName;
// More charges than the server ever grants; counters that start here stay far from overflowing.
constexpr int kMaxPowerStock = 99;

// Only the four plain hands have a name. Every other attack, Zandoka included, yields an empty
// string, which EmitAttack then reports as the event's value.
const char* AttackName(Attacks attack) {
  switch (attack) {
    case Attacks::Rock: return "rock";
    case Attacks::Paper: return "paper";
    case Attacks::Scissors: return "scissors";
    case Attacks::MagicWand: return "magicwand";
    default: return "";
  }
}
}  // namespace

// --- doors ------------------------------------------------------------------------------------

Sequence PublicOnlineController::CloseDoors() {
  // Set before the first wait, so an OpenDoors started while a verdict is still being staged holds
  // back until the doors have shut and the state is reset.
  closingDoors = true;
  while (inGameRoutine) co_await NextFrame();
  // Looking for a rival only while the run goes on, not on the way out.
  if (!backOneTime && !connection.leaving() && !resultsPending_) {
    LocalizationHelper::Translate(gameMessage.get(), kOnline, Messages::Public::MATCHING);
    ToogleGameMessagesPlease(true);
    searching_ = true;
  }
  if (auto* doors = TransitionDoors::_this) co_await doors->Close();
  // The old room is dropped once the doors' closing has ended. From here CanTakePicks refuses
  // every hand until OpenDoors stores the next room.
  room.reset();
  Reset();
  closingDoors = false;
}

// Prepares the next game behind the shut doors, then opens them. The payload is taken by value
// because the coroutine still reads it after its waits. The wait gives up as soon as the
// connection is leaving, so the sequence cannot hang on a connection that will not come back.
Sequence PublicOnlineController::OpenDoors(Json args) {
  while ((closingDoors || connection.offline()) && !connection.leaving()) co_await NextFrame();
  if (connection.leaving()) co_return;
  ToggleAttackUI(true);
  if (arena) arena->Config();
  if (playerInGameController) playerInGameController->Reappear();
  if (referee) referee->Reappear();
  ResetStackAttacks();
  // Starts from the fighter already in place, so the referee test below still has an identifier to
  // compare when the payload brings none.
  std::string opponentIdentifier = IdentifierOf(opponent.get());
  // A payload error is logged and the sequence goes on. Whatever was read before the error stays
  // applied: a bad "lives", for instance, leaves the room and the turn count already set.
  try {
    room = online_payload::String(args, "room");
    // One or three turns; anything else is staged as the nearest of the two.
    turns = online_payload::Int(args, "turns", 1, 3) == 1 ? 1 : 3;
    currentTurn = 0;
    const std::string you = connection.manager ? connection.manager->Id() : std::string();
    const auto& players = online_payload::At(args, "players");
    if (!players.is_array()) throw std::runtime_error("\"players\" is not a list");
    if (players.size() > 2) throw std::runtime_error("a public game has two players, not " + std::to_string(players.size()));
    for (const auto& entry : players) {
      // Players are told apart by connection id, not by their order in the list, so the own entry
      // may come first or second.
      if (online_payload::String(entry, "id") != you) {
        if (opponentName) opponentName->text = online_payload::String(entry, "name");
        if (opponentLiveDisplayer) {
          opponentLiveDisplayer->SetLives(online_payload::Int(entry, "lives", 0, Other::Public::maxLives));
          opponentLiveDisplayer->SetCharge(Other::Public::streakGoal,
                                           online_payload::Int(entry, "streak", 0, Other::Public::streakGoal));
        }
        // The identifier is optional. Without one the fighter now standing in the opponent's place
        // stays.
        if (auto identifier = online_payload::OptionalString(entry, "identifier")) {
          SetOpponent(*identifier);
          opponentIdentifier = *identifier;
        }
      } else {
        if (playerLiveDisplayer) {
          playerLiveDisplayer->SetLives(online_payload::Int(entry, "lives", 0, Other::Public::maxLives));
          playerLiveDisplayer->SetCharge(Other::Public::streakGoal,
                                         online_payload::Int(entry, "streak", 0, Other::Public::streakGoal));
        }
        // The power stocks sit at the top of the payload, not in the player's entry, but they are
        // applied only when the player's own entry is found.
        const auto& powers = online_payload::At(args, "superPowers");
        if (session) {
          session->SetMagicWand(online_payload::Int(powers, "magicWand", 0, kMaxPowerStock));
          session->SetZandoka(online_payload::Int(powers, "zandoka", 0, kMaxPowerStock));
        }
      }
    }
  } catch (const std::exception& e) {
    engine::LogError(std::string("OPEN: ") + e.what());
  }
  if (referee) referee->ToggleBackup(IdentifierOf(player.get()) == "referee" || opponentIdentifier == "referee");
  if (attackOptions) attackOptions->Reset();
  // Done after the payload is read, because SetOpponent may have changed who is in the opponent's
  // place. PlayGame and CoroutineZandoka act through this controller.
  opponentInGameController = Ref<CharacterInGameController>(staging::EquipFighter(opponent.get()));
  if (player) player->transform.SetPosition(playerInitialPosition);
  if (levelDisplayer) levelDisplayer->Hide();
  searching_ = false;
  ToogleGameMessagesPlease(false);
  auto* doors = TransitionDoors::_this;
  // Open can end without the doors being open, so isOpen decides. If the connection dropped
  // meanwhile, the loop waits for it to return and opens again.
  while (doors) {
    openingGame_ = true;
    co_await doors->Open();
    openingGame_ = false;
    if (doors->isOpen) break;
    // Turned round: by a lost connection the game opens once it is back; by anything else
    // (leaving, the next matching) there is no game to show.
    if (!connection.offline() || connection.leaving()) co_return;
    while (connection.offline() && !connection.leaving()) co_await NextFrame();
    // A closing that began during the wait owns the doors now, and this game must not open them
    // against it.
    if (connection.leaving() || closingDoors) co_return;
  }
  doorsEverOpened_ = true;
  RestorePicks();
  if (turns == 3 && referee) co_await referee->Announcement(LevelType::Triple::announcement);
}

// --- hands --------------------------------------------------------------------------------------

bool PublicOnlineController::CanTakePicks() const {
  // EmitAttack relies on the room test here: it dereferences `room` with no check of its own.
  return !connection.offline() && !connection.leaving() && !attackSelected && !inGameRoutine && room && currentTurn < turns;
}

// Takes one hand and sends it at once. In a three-turn game the hands go to stack slots 0, 1 and
// 2, and after the third currentTurn is 3, which locks the buttons. Zandoka is sent without
// filling a slot or advancing the turn.
void PublicOnlineController::EmitAttack(Attacks attack) {
  if (!CanTakePicks()) return;
  // Asked after CanTakePicks, so the wand is not requested for a hand that would be refused
  // anyway.
  if (attack == Attacks::MagicWand && (!attackOptions || !attackOptions->MagicWand())) return;
  if (audioSource && attackSelection) audioSource->PlayOneShot(attackSelection);
  if (attack != Attacks::Zandoka) {
    if (playerStack) playerStack->ChangeAttack(currentTurn, attack);
    ++currentTurn;
  }
  // The room's name serves as the event name, and the hand travels as the enum's integer value.
  if (connection.manager) connection.manager->Emit(*room, Json{{"attack", static_cast<int>(attack)}});
  if (currentTurn >= turns) {
    attackSelected = true;
    ToggleAttackUI(false);
  }
  Analytics::CustomEvent("OnlineAttack", {{"attack", std::string(AttackName(attack))}});
}

// --- a game's verdict -------------------------------------------------------------------------

Sequence PublicOnlineController::PlayGame(Json args) {
  // A second verdict (the server sends one per game) waits for the staging of the first.
  while (inGameRoutine) co_await NextFrame();
  // Stays empty for a null winner, which is how the server reports a draw.
  std::optional<std::string> winner;
  const std::string you = connection.manager ? connection.manager->Id() : std::string();
  int ko = 0;
  // A verdict can come before the player's hands are all in (the server's hand clock ran out):
  // nothing more is taken for this game, and a replayed tie starts its hands afresh.
  inGameRoutine = true;
  // With inGameRoutine now set, CanTakePicks refuses hands, and CloseDoors, UpdateRanking and a
  // second PlayGame wait until the staging ends.
  ToggleAttackUI(false);
  // Indexed by turn, then by side: column 0 is this player, column 1 the opponent. Hands missing
  // from the payload stay 0.
  std::array<std::array<int, 2>, 3> turnsAttacks{};
  bool isSuperZandoka = false;
  try {
    const auto& w = online_payload::At(args, "winner");
    if (w.is_string()) winner = w.get<std::string>();
    else if (!w.is_null()) throw std::runtime_error("\"winner\" is neither a string nor null");
    // "winner" and "ko" are removed once read, so that the keys left are player ids. With id "a",
    // {"a": [1], "b": [2]} fills the first turn with 1 and 2.
    args.erase("winner");
    ko = online_payload::Int(args, "ko");
    args.erase("ko");
    for (auto it = args.begin(); it != args.end(); ++it) {
      if (!it->is_array()) throw std::runtime_error("hands of " + it.key() + " are not a list");
      int column = it.key() == you ? 0 : 1;
      int j = 0;
      for (const auto& hand : *it) {
        // The table has three rows, so further hands in the list are ignored.
        if (j >= 3) break;
        int code = engine::net::AsInt32(hand);
        turnsAttacks[j][column] = code;
        if (code == Other::Public::superZandokaCode) isSuperZandoka = true;
        ++j;
      }
    }
  } catch (const std::exception& e) {
    engine::LogError(std::string("RESULTS: ") + e.what());
  }

  // resultState is seen from this player, refereeState from position 0. A win at position 1
  // therefore gives Win for the player and Lose for the referee.
  InGameStates resultState, refereeState;
  if (!winner) {
    resultState = refereeState = InGameStates::Draw;
    if (session) session->Draw();
  } else if (*winner == you) {
    resultState = InGameStates::Win;
    refereeState = playerPosition == 0 ? InGameStates::Win : InGameStates::Lose;
    if (session) session->Win();
  } else {
    resultState = InGameStates::Lose;
    refereeState = playerPosition == 0 ? InGameStates::Lose : InGameStates::Win;
    if (session) session->Lose();
  }

  if (isSuperZandoka) {
    co_await CoroutineZandoka(turnsAttacks);
  } else {
    for (int i = 0; i < turns && i < 3; ++i) {
      // The result of this turn alone. It decides whose stack entry lights up, while the whole
      // game's verdict comes from the server.
      InGameStates parcialResult = Duel::CalcServerResult(turnsAttacks[i][0], turnsAttacks[i][1]);
      if (playerInGameController) playerInGameController->ChangeCurrentAttack(turnsAttacks[i][0]);
      if (opponentInGameController) opponentInGameController->ChangeCurrentAttack(turnsAttacks[i][1]);
      bool strong = ko == 1 && i == turns - 1;
      if (inGameSequence) co_await inGameSequence->ParcialGameCourutine();
      if (strong) PlayStrongHit();
      int h = turnsAttacks[i][1];
      // A -1 from the opponent is replaced by a random hand for the stack display only. The turn's
      // result and the fighter have already taken the original code.
      if (h == -1) h = engine::Random::Range(0, 3);
      if (opponentStack) opponentStack->ChangeAttack(i, IntToAttack(h));
      // The last turn shows the server's verdict instead of its own result. In a one-turn game
      // that is the only turn, so the verdict is what appears.
      InGameStates r = i == turns - 1 ? resultState : parcialResult;
      // The last argument is 0 in a one-turn game and the turn number, 1 to 3, otherwise.
      if (inGameSequence) co_await inGameSequence->FinishParcialGameRoutine(strong, r, turns < 2 ? 0 : i + 1);
      if (parcialResult == InGameStates::Lose) ActivateStackAttack(i, opponentStack.get());
      if (parcialResult == InGameStates::Win) ActivateStackAttack(i, playerStack.get());
    }
    if (inGameSequence) co_await inGameSequence->ResultCourutine(resultState, refereeState);
  }

  if (!winner) {
    // The same two players choose again in the same room.
    Reset();
    // Released only after Reset, so hands are accepted again with the turn state already fresh. A
    // draw leaves before the lives, streaks and level are touched.
    inGameRoutine = false;
    co_return;
  }
  if (*winner == you && ko == 1 && session) {
    session->AddKO();
    if (auto* services = GooglePlayGamesController::_this) {
      std::string achievement = Achievements::GetAchivementByKOs(session->GetKOs());
      if (!achievement.empty()) services->ReportAchievement(achievement, 100.f);
    }
  }
  ChangeLivesDisplayer(resultState);
  if (levelDisplayer && session) {
    levelDisplayer->UpdateDisplayer(session->GetLevel(), session->IsGoingUp(), false, false);
    levelDisplayer->Show();
  }
  if (isSuperZandoka)
    co_await engine::Wait(superZandokaTime);
  else if (inGameSequence)
    co_await inGameSequence->FinalWait();
  // The buttons stay locked until the next MATCHING resets the turn.
  inGameRoutine = false;
}

// Stages a game with a super attack in place of the turn-by-turn fight. When both sides used one,
// the two preparations run one after the other, the player's first.
Sequence PublicOnlineController::CoroutineZandoka(std::array<std::array<int, 2>, 3> turnsAttacks) {
  ToggleAttackUI(false);
  if (referee) referee->HideAnnouncement();
  if (MasterAudioPlayer::_player) MasterAudioPlayer::_player->FadeAudioSource(false);
  bool playerSuper = turnsAttacks[0][0] == Other::Public::superZandokaCode;
  bool opponentSuper = turnsAttacks[0][1] == Other::Public::superZandokaCode;
  SuperZandoka* effect = nullptr;
  if (zandokaTemplate) {
    auto* go = engine::Instantiate(zandokaTemplate.get());
    go->SetActive(true);
    effect = go->GetComponent<SuperZandoka>();
  }
  Ref<SuperZandoka> zandoka(effect);
  if (playerSuper && zandoka) co_await zandoka->Prepare(playerInGameController.get(), 1);
  if (opponentSuper && zandoka) co_await zandoka->Prepare(opponentInGameController.get(), 2);
  if (zandoka) zandoka->Finish();
  if (MasterAudioPlayer::_player) MasterAudioPlayer::_player->FadeAudioSource(true);
  if (inGameSequence) {
    if (playerSuper && opponentSuper)
      co_await inGameSequence->FinishZandokaBothSides();
    else
      co_await inGameSequence->FinishZandokaOneSide(playerSuper ? playerInGameController.get()
                                                                : opponentInGameController.get());
  }
  // PlayGame waits superZandokaTime again after a won or lost game, so at the default of 1 second
  // the two pauses add up to 2. A draw gets only this one.
  co_await engine::Wait(superZandokaTime);
}

// Echoes a verdict on the displays without waiting for the server: the loser drops one life and
// its streak returns to 0, the winner's streak grows by one. A draw changes nothing. The next OPEN
// overwrites these figures with the server's.
void PublicOnlineController::ChangeLivesDisplayer(InGameStates result) {
  constexpr int goal = Other::Public::streakGoal;
  LivesDisplayer* tested = nullptr;
  if (result == InGameStates::Lose) {
    if (auto* p = playerLiveDisplayer.get()) {
      p->SetCharge(goal, 0);
      p->SetLives(p->lives - 1);
    }
    if (auto* o = opponentLiveDisplayer.get()) o->SetCharge(goal, o->streak + 1);
    tested = opponentLiveDisplayer.get();
  } else if (result == InGameStates::Win) {
    if (auto* p = playerLiveDisplayer.get()) p->SetCharge(goal, p->streak + 1);
    if (auto* o = opponentLiveDisplayer.get()) {
      o->SetCharge(goal, 0);
      o->SetLives(o->lives - 1);
    }
    tested = playerLiveDisplayer.get();
  }
  // Only the winner's streak can have reached the goal. The animation is started, not awaited, so
  // PlayGame goes on while it runs.
  if (tested && tested->streak >= goal) StartSequence(AnimateLifeEarned(Ref<LivesDisplayer>(tested)));
}

Sequence PublicOnlineController::AnimateLifeEarned(Ref<LivesDisplayer> displayer) {
  if (!displayer) co_return;
  // Capped at maxLives, so a full display animates to the same number.
  int newLife = std::clamp(displayer->lives + 1, 0, Other::Public::maxLives);
  co_await displayer->LifeUp(newLife);
}

// Waits for the staging to end, so the new place does not appear before the verdict that goes with
// it has been shown.
Sequence PublicOnlineController::UpdateRanking(int position, int total) {
  while (inGameRoutine) co_await NextFrame();
  if (rankingDisplayer) rankingDisplayer->SetPosition(position, total);
}
