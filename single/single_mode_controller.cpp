// The single-mode turn loop: the start of a level, the countdown, the CPU's hand changes, the
// player's pick, the judging, booking and staging of a level, the way to the next floor and the
// super attack.
#include "single/single_mode_controller.h"

#include <algorithm>
#include <set>

#include <cstdio>

#include "engine/app.h"
#include "engine/audio/audio_source.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/random.h"
#include "engine/time.h"
#include "rules/players_preferences_controller.h"
#include "rules/single_mode_difficulty.h"
#include "rules/single_mode_session.h"
#include "rules/unlocked_characters.h"
#include "shell/analytics.h"
#include "single/combo_displayer.h"
#include "single/score_displayer.h"
#include "single/tutorial.h"
#include "widgets/attack_options.h"
#include "widgets/attack_stack.h"
#include "widgets/level_displayer.h"

using engine::Ref;

SingleModeController::SingleModeController() {
  currentMusic = Music::InGame;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) results[i][j] = Duel::results[i][j];
}

AttackStack* SingleModeController::PlayerStack() const { return (playerPosition == 0 ? leftStack : rightStack).get(); }
AttackStack* SingleModeController::CpuStack() const { return (playerPosition == 0 ? rightStack : leftStack).get(); }

std::string SingleModeController::GetCPUIdentifier() const { return cpuController ? cpuController->GetIdentifier() : ""; }

bool SingleModeController::TutorialShowing() const { return tutorial && tutorial->activeSelf(); }

// Passes the hand the CPU shows now along with the draw; the single draw in CountdownSequence
// leaves it out.
Attacks SingleModeController::DrawOtherHand() const { return Duel::IntToAttack(-1, cpuAttack); }

// The old loop is stopped first, or two loops would change the CPU's hand in turn.
void SingleModeController::StartChangeCPUAttack() {
  if (changeAttackCoroutine) changeAttackCoroutine.Stop();
  changeAttackCoroutine = StartSequence(ChangeCPUAttack());
}

void SingleModeController::StartCountdown() {
  // One countdown at a time: whoever asks while one runs (a lesson panel that hid itself, a
  // reveal) must not start a second one that would pick for the player early.
  if (countdown_.IsRunning()) return;
  countdown_ = StartSequence(CountdownSequence());
}

// CanTakePicks filters out a panel that finishes hiding after the level's last pick.
void SingleModeController::LessonHidden() {
  if (CanTakePicks()) StartCountdown();
}

// The window shuts before the panel starts to hide, so LessonHidden finds it closed and starts no
// countdown. The hiding runs on the lesson's own sequence, which this controller's
// StopAllSequences does not reach.
void SingleModeController::ClosePicks() {
  picksOpen_ = false;
  if (TutorialShowing() && tutLevel)
    if (auto* lesson = tutLevel->GetComponent<Tutorial>()) lesson->StartSequence(lesson->HideCoroutine());
}

// The log tells what a player sees at each moment (the CPU's hand, the pick window), stamped
// with the run's frame time, so a seeded run can be read back and replayed.
void SingleModeController::Note(const std::string& what) const {
  // Only seeded runs (recorded scripts, replays) are read back; a player's log stays quiet.
  if (!engine::App::IsInitialized() || !engine::App::Options().seeded) return;
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "single t=%.3f ", engine::Time::unscaledTime);
  engine::LogInfo(stamp + what);
}

void SingleModeController::ShowCPUHand(Attacks hand) {
  cpuAttack = hand;
  if (cpuController) cpuController->ChangeCurrentAttack(hand);
  NoteCPUHand();
}

void SingleModeController::NoteCPUHand() const {
  static const char* names[] = {"Rock", "Paper", "Scissors", "MagicWand", "Zandoka"};
  Note(std::string("cpu ") + names[static_cast<int>(cpuAttack)]);
}

void SingleModeController::OpenPicks() {
  picksOpen_ = true;
  int floor = singleModeSession ? singleModeSession->GetLevel() : 0;
  Note("picks floor=" + std::to_string(floor) + " turn=" + std::to_string(currentTurn) +
       " turns=" + std::to_string(difficultyTurns) + " type=" + std::to_string(static_cast<int>(levelType)) +
       " lesson=" + std::to_string(IsShowingTuto() ? 1 : 0) +
       " lives=" + std::to_string(singleModeSession ? singleModeSession->GetLives() : 0) +
       " wands=" + std::to_string(singleModeSession ? singleModeSession->GetMagicWand() : 0));
  // The hand a pick meets from now on (a new CPU's own until the countdown draws one).
  NoteCPUHand();
}

engine::Sequence SingleModeController::StartMatch() {
  ClosePicks();
  int floor = singleModeSession ? singleModeSession->GetLevel() : 0;
  // These two flags make up IsShowingTuto, which the rest of the level reads, so they are set
  // before anything asks.
  isTuto = Tutorial::IsTutorialLevel(floor);
  playerNoPlayTuto = StoredPreferences::TutorialLevel(floor) == 0;
  co_await engine::WaitUntil([this] { return isReady; });
  ToggleAttackUI(true);
  // Picks open before the referee's shout, so the player may answer while it plays; such a pick
  // stops this sequence, and SelectOption carries the level on.
  OpenPicks();
  if (!refereeFirstShoutReady) {
    if (referee && levelType == LevelType::Type::Destiny) co_await referee->Announcement(LevelType::Destiny::announcement);
    else if (referee && levelType == LevelType::Type::Triple) co_await referee->Announcement(LevelType::Triple::announcement);
    refereeFirstShoutReady = true;
  }
  if (!singleModeSession || !IsShowingTuto()) {
    StartCountdown();
    co_return;
  }
  // A first-time lesson: no time limit unless its panel hides itself.
  if (cpuController) cpuController->ShowPreAttack(true);
  // A lesson starts from a fixed hand, not a drawn one.
  ShowCPUHand(Attacks::Rock);
  if (!tutorial) co_return;
  tutorial->SetActive(true);
  // Floor 3 looks for the child "Level_3"; without such a child the level stays open with no panel
  // and no countdown.
  auto* t = tutorial->transform.Find("Level_" + std::to_string(floor));
  tutLevel = t ? t->gameObject() : nullptr;
  if (!tutLevel) co_return;
  // Turns off the panels of other floors along with turning this one on.
  for (auto* child : tutorial->transform.children()) child->gameObject()->SetActive(child->gameObject() == tutLevel.get());
  if (auto* lesson = tutLevel->GetComponent<Tutorial>()) lesson->Show();
  if (Tutorial::LevelsWithChangeAttack(floor)) StartChangeCPUAttack();
}

engine::Sequence SingleModeController::CountdownSequence() {
  // Repeated here because a replayed draw comes straight to the countdown, after AttackSequence
  // has put the attack buttons away.
  ToggleAttackUI(true);
  OpenPicks();
  // With no change time, or on a Destiny level, one hand is drawn and stays up for the whole
  // countdown; otherwise the changing loop runs beside it.
  if (difficultySpeed == -1 || levelType == LevelType::Type::Destiny) {
    SeedDecision();
    ShowCPUHand(Duel::IntToAttack(-1));
  } else {
    StartChangeCPUAttack();
  }
  // With 3 steps the referee shows 3, 2 and 1, a second apart, and at 0 a hand is picked for the
  // player. Zero or fewer steps pick at once.
  for (int i = steps;; --i) {
    if (i <= 0) {
      SelectOption(-1);
      co_return;
    }
    if (referee) {
      referee->PlaySFX();
      referee->Step(i);
    }
    co_await engine::Wait(1.f);
  }
}

engine::Sequence SingleModeController::ChangeCPUAttack() {
  // A lesson of the CPU's changing hand can come at difficulty 0, whose CPU keeps its hand:
  // the lesson then changes at difficulty 0's pace instead of not waiting at all.
  float pace = difficultySpeed > 0 ? difficultySpeed : (difficulty ? difficulty->baseTime : 1.8f);
  while (true) {
    SeedDecision();
    ShowCPUHand(DrawOtherHand());
    // The bar fills on the fighter's own sequence; the hand waits out its time here (the bar
    // stops early when the preview is hidden, as in a pause).
    if (cpuController) cpuController->StartSequence(cpuController->FillChangeAttack(pace));
    co_await engine::Wait(pace);
  }
}

void SingleModeController::SelectOption(int attack) {
  // Taps between a level's last pick and the next level's start (the doors, the staging) are
  // not picks: they would cut the running floor change or staging short.
  if (!CanTakePicks()) return;
  if (attack == -1) SeedDecision();
  int a = attack == -1 ? engine::Random::Range(0, 3) : attack;
  Attacks hand;
  if (a == 1) hand = Attacks::Paper;
  else if (a == 2) hand = Attacks::Scissors;
  else if (a == 3) {
    if (!attackOptions || !attackOptions->MagicWand()) return;
    hand = Attacks::MagicWand;
  } else hand = Attacks::Rock;

  moveSelected = true;
  if (audioSource && attackSelection) audioSource->PlayOneShot(attackSelection);
  StopAllSequences();
  changeAttackCoroutine = {};
  if (referee) {
    referee->HideAnnouncement();
    referee->HideCountdown();
  }
  // A pick cuts the announcement short: it is over, and a pause may show the CPU's hand again.
  refereeFirstShoutReady = true;
  playerAttack = hand;
  Note("pick " + std::to_string(attack));
  StackAttacks(attack);
  ++currentTurn;
  if (currentTurn >= difficultyTurns) {
    ClosePicks();
    if (attackOptions) attackOptions->StopTimeMaster();
    StartSequence(AttackSequence());
  } else if (TutorialShowing()) {
    SeedDecision();
    ShowCPUHand(DrawOtherHand());
  } else {
    StartCountdown();
  }
  static const char* names[] = {"rock", "paper", "scissors", "magicwand"};
  Analytics::CustomEvent("OfflineAttack", {{"attack", std::string(names[static_cast<int>(playerAttack)])}});
}

// Gives the CPU the hand that makes the player win or lose with `a`: against Paper it is Rock for
// a win and Scissors for a loss. Rock falls to the default case.
Attacks SingleModeController::Beaten(Attacks a, bool playerWins) {
  switch (a) {
    case Attacks::Scissors: return playerWins ? Attacks::Paper : Attacks::Rock;
    case Attacks::Paper: return playerWins ? Attacks::Rock : Attacks::Scissors;
    default: return playerWins ? Attacks::Scissors : Attacks::Paper;
  }
}

// Writes both hands of the current turn. On a Destiny level the CPU's hand is settled only now,
// from the odds and the player's pick, and replaces the one shown during the countdown.
void SingleModeController::StackAttacks(int playerSelectedAttack) {
  if (currentTurn < 0 || currentTurn >= static_cast<int>(turnsAttacks.size())) return;
  turnsAttacks[currentTurn][0] = playerAttack;
  if (levelType == LevelType::Type::Destiny) {
    bool wins;
    // Letting the time run out on a Destiny level loses the turn without a draw.
    if (playerSelectedAttack == -1) {
      wins = false;
    } else {
      int w = 0;
      if (singleModeSession) {
        const auto& seq = singleModeSession->GetResultsSequence();
        // Counts the wins among the last five results, or among all of them when there are fewer.
        size_t from = seq.size() > 5 ? seq.size() - 5 : 0;
        w = static_cast<int>(std::count(seq.begin() + static_cast<long>(from), seq.end(), 1));
      }
      // A lesson on a Destiny level is won by any pick made in time.
      if (LevelType::Destiny::basePercentaje + w >= 100 || IsShowingTuto()) {
        wins = true;
      } else {
        // The draw is reseeded from the wall clock so the odds cannot be learnt from a replay.
        // A seeded run (tests, recorded play) keeps its own generator, with the same odds.
        bool seeded = engine::App::IsInitialized() && engine::App::Options().seeded;
        if (!seeded) engine::Random::InitState(static_cast<uint64_t>(engine::Platform::WallClockMillis() % 1000));
        // Collects distinct losing numbers, one fewer for each recent win; the player loses if the
        // next draw hits one. A size of 30 with two recent wins becomes 28. At zero or below the
        // set stays empty and the turn is won.
        std::set<int> held;
        while (static_cast<int>(held.size()) < LevelType::Destiny::matchesToReview - w) held.insert(engine::Random::Range(0, 100));
        // The seed is shifted by one because the same seed would repeat the first number put in
        // `held`, and the turn would be lost whenever the set is not empty.
        if (!seeded) engine::Random::InitState(static_cast<uint64_t>(engine::Platform::WallClockMillis() % 1000 + 1));
        wins = held.count(engine::Random::Range(0, 100)) == 0;
      }
    }
    // A wand needs no arranged hand, so the CPU keeps the one it was showing.
    if (playerAttack != Attacks::MagicWand) cpuAttack = Beaten(playerAttack, wins);
  }
  turnsAttacks[currentTurn][1] = cpuAttack;
  // Only the player's icon appears now; the CPU's is revealed turn by turn in AttackSequence.
  if (auto* stack = PlayerStack()) stack->ChangeAttack(currentTurn, playerAttack);
}

engine::Sequence SingleModeController::AttackSequence() {
  auto* session = singleModeSession.get();
  InGameStates result = Duel::CalcWholeResult(turnsAttacks, difficultyTurns, session);
  ToggleAttackUI(false);
  int floor = session ? session->GetLevel() : 0;
  bool firstTimeLesson = IsShowingTuto();
  bool tutorialComplete = Tutorial::IsTutorialLevel(floor) && StoredPreferences::TutorialLevel(floor) == 1;
  if (session) {
    if (result == InGameStates::Draw) {
      session->Draw();
    } else if (result == InGameStates::Win) {
      session->Win();
      if (firstTimeLesson) {
        tutorialComplete = true;
        StoredPreferences::SetTutorialDone(floor);
      }
    } else if (!firstTimeLesson) {
      session->Lose();
    }
  }

  for (int i = 0; i < difficultyTurns && i < static_cast<int>(turnsAttacks.size()); ++i) {
    InGameStates partial = Duel::CalcResult(turnsAttacks[i][0], turnsAttacks[i][1], session);
    if (playerController) playerController->ChangeCurrentAttack(turnsAttacks[i][0]);
    if (cpuController) cpuController->ChangeCurrentAttack(turnsAttacks[i][1]);
    bool last = i == difficultyTurns - 1;
    bool strong = levelType == LevelType::Type::Destiny ||
                  (levelType == LevelType::Type::Triple && last && result != InGameStates::Draw &&
                   (!firstTimeLesson || result == InGameStates::Win));
    if (inGameSequence) co_await inGameSequence->ParcialGameCourutine();
    if (strong) PlayStrongHit();
    if (auto* stack = CpuStack()) stack->ChangeAttack(i, turnsAttacks[i][1]);
    int cameraStep = difficultyTurns == 1 ? 0 : i + 1;
    if (inGameSequence) co_await inGameSequence->FinishParcialGameRoutine(strong, last ? result : partial, cameraStep);
    if (session) {
      if (scoreDisplayer) scoreDisplayer->SetScore(session->GetScore());
      bool record = session->IsNewComboRecord();
      if (comboDisplayer) comboDisplayer->SetValue(session->GetCurrentCombo(), record);
    }
    if (partial == InGameStates::Win) ActivateStackAttack(i, PlayerStack());
    else if (partial == InGameStates::Lose) ActivateStackAttack(i, CpuStack());
  }

  // The last life is gone and every turn judged: the climb is over, and what it earned is
  // booked now, so that nothing is lost if the player leaves before the results.
  if (session && session->GetLives() <= 0) session->BookClimb();

  if (firstTimeLesson && !tutorialComplete) {
    ResetStackAttacks();
    if (inGameSequence) co_await inGameSequence->ResultCourutine(InGameStates::Draw, InGameStates::Draw);
    StartSequence(StartMatch());
    moveSelected = false;
    co_return;
  }
  if (inGameSequence) {
    InGameStates refereeState = InGameStates::Draw;
    if (result != InGameStates::Draw)
      refereeState = (result == InGameStates::Win) == (playerPosition == 0) ? InGameStates::Win : InGameStates::Lose;
    co_await inGameSequence->ResultCourutine(result, refereeState);
  }
  if (result == InGameStates::Draw) {
    ResetStackAttacks();
    StartCountdown();
    moveSelected = false;
    co_return;
  }
  UpdateUI();
  if (levelDisplayer) levelDisplayer->Show();
  if (inGameSequence) co_await inGameSequence->FinalWait();
  auto* loader = engine::FindObjectOfType<SceneLoaderManager>();
  if (loader && session && session->GetLives() <= 0) co_await GameOver();
  if (!loader || !session || session->GetLives() > 0) {
    StartSequence(ReStartMatch());
  } else if (UnlockedCharacters::AreThereNewCharacters()) {
    loader->UnlockedCharacter("SingleModeResults");
  } else {
    loader->SingleModeResults();
  }
  moveSelected = false;
}

// The level is set up between closing and opening the doors, so the player does not see the arena
// change.
engine::Sequence SingleModeController::ReStartMatch() {
  ClosePicks();
  if (auto* doors = TransitionDoors::_this) co_await doors->Close();
  ConfigLevel();
  if (attackOptions) attackOptions->Reset();
  if (lastDifficultySpeed != difficultySpeed) {
    // The speed is seconds per hand change, so less is harder, while -1 means the hand never
    // changes and counts as easiest. From 1.8 to 1.2 is harder, from -1 to 1.8 is harder, and from
    // 1.2 to -1 is easier.
    bool harder = lastDifficultySpeed == -1 || (difficultySpeed != -1 && difficultySpeed <= lastDifficultySpeed);
    co_await ShowDifficultyChange(harder ? harderUI : easierUI);
  } else {
    co_await engine::Wait(doorsClosingFor);
  }
  if (levelDisplayer) levelDisplayer->Hide();
  if (auto* doors = TransitionDoors::_this) co_await doors->Open();
  StartSequence(StartMatch());
}

// The last heart is gone: the arena dims under a "Game over!" ribbon for a moment before the
// climb's results (or its new challengers). Game time: a pause holds it.
engine::Sequence SingleModeController::GameOver() {
  auto* ui = gameOverUI.get();
  // Without the banner object there is no pause, and the caller goes on to the results at once.
  if (!ui) co_return;
  ui->SetActive(true);
  if (auto* ribbon = ui->transform.Find("GameOverRibbon")) ShakeBanner(ribbon->gameObject(), 0.4f);
  co_await engine::Wait(gameOverTime);
}

engine::Sequence SingleModeController::ShowDifficultyChange(Ref<engine::GameObject> target) {
  if (!target) co_return;
  target->SetActive(true);
  bool easier = target == easierUI;
  if (audioSource) {
    const Clip& clip = easier ? easierSFX : harderSFX;
    if (clip) audioSource->PlayOneShot(clip);
  }
  ShakeBanner(target.get(), difficultyChangeTime);
  co_await engine::Wait(difficultyChangeTime);
  // Tested again because the banner may have been destroyed during the wait.
  if (target) target->SetActive(false);
}

// Everything running is stopped first, so a countdown cannot pick for the player while the super
// attack plays.
void SingleModeController::PerformZandoka() {
  StopAllSequences();
  changeAttackCoroutine = {};
  ClosePicks();
  StartSequence(CoroutineZandoka());
}

engine::Sequence SingleModeController::CoroutineZandoka() {
  ToggleAttackUI(false);
  if (referee) {
    referee->HideAnnouncement();
    referee->HideCountdown();
  }
  if (cpuController) cpuController->ShowPreAttack(false);
  if (MasterAudioPlayer::_player) MasterAudioPlayer::_player->FadeAudioSource(false);
  SuperZandoka* zandoka = nullptr;
  if (zandokaTemplate) {
    auto* go = engine::Instantiate(zandokaTemplate.get());
    go->SetActive(true);
    zandoka = go->GetComponent<SuperZandoka>();
  }
  if (zandoka) {
    co_await zandoka->Prepare(playerController.get(), 1);
    zandoka->Finish();
  }
  auto* session = singleModeSession.get();
  if (session) {
    session->IncreaseCombo();
    session->AddParcialResultsSequence(1);
    if (scoreDisplayer) scoreDisplayer->SetScore(session->GetScore());
    bool record = session->IsNewComboRecord();
    if (comboDisplayer) comboDisplayer->SetValue(session->GetCurrentCombo(), record);
  }
  if (MasterAudioPlayer::_player) MasterAudioPlayer::_player->FadeAudioSource(true);
  if (inGameSequence) co_await inGameSequence->FinishZandokaOneSide(playerController.get());
  if (session) {
    session->AddResultsSequence(1);
    session->Win();
  }
  UpdateUI();
  if (levelDisplayer) levelDisplayer->Show();
  co_await engine::Wait(superZandokaTime);
  StartSequence(ReStartMatch());
}

// Stopping comes first because StartCountdown refuses to start while the old countdown is running.
void SingleModeController::ResetCountdown() {
  StopAllSequences();
  changeAttackCoroutine = {};
  StartCountdown();
}

void SingleModeController::AfterTutorial() { StartCountdown(); }
