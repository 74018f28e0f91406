// The single-mode controller's set-up of each floor (difficulty, level type, a new CPU, the
// fighters' sides), the display refresh with its records and rewards, the pause menu, the paid
// reveal of an illuminati CPU's hand, and its sounds and captions.
#include <cmath>

#include "shell/online_game_service.h"
#include "engine/app.h"
#include "engine/audio/audio_source.h"
#include "engine/platform.h"
#include "engine/prefs.h"
#include "engine/random.h"
#include "engine/render/button.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text.h"
#include "engine/time.h"
#include "rules/characters.h"
#include "rules/players_preferences_controller.h"
#include "rules/single_mode_difficulty.h"
#include "rules/single_mode_session.h"
#include "single/coins_displayer.h"
#include "single/combo_displayer.h"
#include "single/score_displayer.h"
#include "single/single_mode_controller.h"
#include "single/tutorial.h"
#include "staging/fighter_setup.h"
#include "staging/roster/character_pool.h"
#include "widgets/attack_options.h"
#include "widgets/attack_stack.h"
#include "widgets/level_displayer.h"
#include "widgets/lives_displayer.h"

void SingleModeController::Start() {
  SceneController::Start();
  static uint64_t visits = 0;
  visit_ = ++visits;
  if (characterPool) characterPool->AddSecretCharacter();
  engine::Platform::SetSleepTimeout(engine::Platform::SleepTimeout::NeverSleep);
  audioSource = GetComponent<engine::AudioSource>();
  difficulty = GetComponent<SingleModeDifficulty>();
  singleModeSession = engine::FindObjectOfType<SingleModeSession>();
  inGameSequence = engine::FindObjectOfType<InGameSequence>();
  // A climb that has not played a level yet starts here: the game service opens it on the server.
  if (auto* s = singleModeSession.get(); s && s->GetVictories() + s->GetDefeats() + s->GetTies() == 0)
    OnlineGameService::ClimbStarted();
  ConfigPlayer();
  ConfigLevel();
  Note("start");
  StartSequence(StartMatch());
}

void SingleModeController::ConfigPlayer() {
  playerPosition = PlayersPreferencesController::CONTROLPOSITIONKEYDEFAULT;
  playerPosition = engine::Prefs::GetInt(PlayersPreferencesController::CONTROLPOSITIONKEY, playerPosition);
  if (playerPosition == 1 && player && cpu) {
    auto a = player->transform.localPosition;
    player->transform.localPosition = cpu->transform.localPosition;
    cpu->transform.localPosition = a;
  }
}

void SingleModeController::ConfigLevel() {
  SeedDecision();
  UpdateUI();
  ConfigDifficulty();
  if (singleModeSession) singleModeSession->CheckForLives();
  ReplaceActors();
  // Picks open with the buttons, before an announcement and before the CPU's first hand is
  // drawn: until then the CPU plays the hand its new fighter shows, not the last floor's.
  cpuAttack = cpuController ? cpuController->GetCurrentAttack() : Attacks::Rock;
  if (referee) referee->ChangeState(InGameStates::Stand);
  ResetStackAttacks();
  if (!arena) arena = engine::FindObjectOfType<ArenaController>();
  if (arena) arena->Config();
  ToggleAttackUI(true);
  moveSelected = false;
  refereeFirstShoutReady = false;
}

void SingleModeController::ConfigDifficulty() {
  if (!singleModeSession || !difficulty) {
    // Without a climb (the scene opened on its own) the level keeps its settings, but every
    // turn still needs its pair of hands.
    turnsAttacks.assign(static_cast<size_t>(difficultyTurns), TurnAttacks{Attacks::Rock, Attacks::Rock});
    return;
  }
  int floor = singleModeSession->GetLevel();
  difficulty->CalcDifficulty();
  lastDifficultySpeed = difficultySpeed;
  difficultySpeed = difficulty->GetSpeed();
  steps = difficulty->GetCountdown();
  levelType = difficulty->GetType(floor);
  difficultyTurns = LevelType::Turns(levelType);
  showCPUAttack = LevelType::ShowCPUAttack(levelType);
  if (levelType == LevelType::Type::Destiny) steps = LevelType::Destiny::time;
  turnsAttacks.assign(static_cast<size_t>(difficultyTurns), TurnAttacks{Attacks::Rock, Attacks::Rock});
  illuminati = difficulty->Illuminati(floor);
  if (difficulty->GetDifficultyLevel() >= difficulty->shuffleAttackFrom && attackOptions) attackOptions->Shuffle();
}

namespace {
// The roster's templates are figures; the staging makes a copy a fighter (once).
CharacterInGameController* FighterOf(engine::GameObject* go) { return go ? staging::EquipFighter(go) : nullptr; }
}  // namespace

void SingleModeController::ReplaceActors() {
  if (singleModeSession) {
    if (firstConfiguration && player && cpu) {
      firstConfiguration = false;
      playerInitialPosition = player->transform.position();
      cpuInitialPosition = cpu->transform.position();
      if (auto* chosen = singleModeSession->GetPlayer()) {
        auto* parent = player->transform.parent();
        auto* go = engine::Instantiate(chosen, playerInitialPosition, parent);
        go->SetActive(true);
        go->name = "Player";
        go->tag = "Player";
        engine::Destroy(player.get());
        player = go;
        if (playerPosition == 1) player->transform.localScale.x = -std::fabs(player->transform.localScale.x);
      }
    }
    if (player) player->transform.SetPosition(playerInitialPosition);
    if (cpu && characterPool) {
      if (auto* pick = RandomCPU(singleModeSession->GetPlayer())) {
        auto* parent = cpu->transform.parent();
        auto* go = engine::Instantiate(pick, cpu->transform.position(), parent);
        go->SetActive(true);
        // Tapping the CPU is how a hidden hand is paid for.
        go->name = "DestroyIlluminati";
        go->tag = "CPU";
        if (auto* pre = go->transform.Find("PreAttack")) pre->gameObject()->tag = "CPUAttack";
        engine::Destroy(cpu.get());
        cpu = go;
        if (playerPosition == 0) cpu->transform.localScale.x = -std::fabs(cpu->transform.localScale.x);
        cpu->transform.SetPosition(cpuInitialPosition);
      }
    }
  }
  playerController = FighterOf(player.get());
  if (playerController) playerController->control = true;
  cpuController = FighterOf(cpu.get());
  if (cpuController) cpuController->control = !showCPUAttack;
  if (referee) {
    bool refereeFights = (playerController && playerController->GetIdentifier() == Characters::REFEREE) ||
                         (cpuController && cpuController->GetIdentifier() == Characters::REFEREE);
    referee->ToggleBackup(refereeFights);
    referee->Reappear();
  }
  if (playerController) playerController->Reappear();
  if (illuminati && cpuController) cpuController->Illuminati();
  if (inGameSequence) inGameSequence->SetActors(player.get(), cpu.get());
}

engine::GameObject* SingleModeController::RandomCPU(engine::GameObject* playerTemplate) {
  if (!characterPool || characterPool->Length() == 0) return nullptr;
  // A roster of the player's fighter alone has no opponent to offer.
  if (characterPool->Length() == 1 && characterPool->Get(0) == playerTemplate) return nullptr;
  engine::GameObject* pick = nullptr;
  do {
    pick = characterPool->Surprise();
  } while (pick == playerTemplate);
  return pick;
}

void SingleModeController::UpdateUI() {
  auto* s = singleModeSession.get();
  if (!s) return;
  if (livesDisplayer) livesDisplayer->SetLives(s->GetLives());
  if (coinsDisplayer) coinsDisplayer->SetLabel(s->GetCoins());
  bool noneState = s->IsFirstLevel();
  bool record = s->IsNewLevelRecord();
  if (levelDisplayer) levelDisplayer->UpdateDisplayer(s->GetLevel(), s->IsGoingUp(), noneState, record);
  if (scoreDisplayer) scoreDisplayer->SetScore(s->GetScore());
  s->CheckForLives();
  bool done = StoredPreferences::TutorialLevel(Tutorial::GetSuperPowerLevel()) == 1;
  if (!done && s->GetLevel() != Tutorial::GetSuperPowerLevel()) return;
  if (!attackOptions) return;
  attackOptions->ReadyToUseSuperPowers();
  if (done) {
    attackOptions->ToggleNormalAttacks(true);
  } else {
    attackOptions->ToggleNormalAttacks(false);
    if (s->GetMagicWand() == 0) s->magicWand = 1;
  }
  // The buttons follow the new stock at once (the lesson's wand must be usable).
  attackOptions->UpdateUI();
}

void SingleModeController::ResetStackAttacks() {
  currentTurn = 0;
  if (leftStack) leftStack->Reset();
  if (rightStack) rightStack->Reset();
}

void SingleModeController::ToggleAttackUI(bool show) {
  if (attackOptions) attackOptions->gameObject()->SetActive(show);
}

void SingleModeController::ActivateStackAttack(int index, AttackStack* stack) {
  if (stack) stack->ActiveAttack(index);
}

void SingleModeController::Pause() {
  if (attackOptions && attackOptions->IsSuperAttackExecuting()) return;
  // Leaving already (the results after the last life): a pause would stop the doors half shut.
  if (SceneLoaderManager::TransitionRunning()) return;
  engine::Time::timeScale = engine::Time::timeScale == 0 ? 1.f : 0.f;
  bool running = engine::Time::timeScale == 1;
  if (pauseUIOptionsButton) pauseUIOptionsButton->interactable = !moveSelected;
  if (pauseUI) pauseUI->SetActive(!running);
  Note(running ? "resume" : "pause");
  if (cpuController) cpuController->ShowPreAttack(running && currentTurn < difficultyTurns && refereeFirstShoutReady);
  if (running && difficultySpeed != -1 && levelType != LevelType::Type::Destiny) {
    // Only while the CPU is choosing: a resumed pause must not start the cycle under the staging.
    if (changeAttackCoroutine) StartChangeCPUAttack();
  }
}

// The back key never drops a climb unasked: in a level it opens the pause menu, as the pause
// button does, and a second press leaves through the menu's Back.
void SingleModeController::BackWhileRunning() { Pause(); }

// A player who leaves the game (another tab, another app) comes back to the pause menu. A
// hidden game may never come back (a closed tab, an app the system ends), so what the climb has
// earned so far is booked now; its end books only what it earns after this.
void SingleModeController::WindowHidden() {
  if (engine::Time::timeScale == 1) Pause();
  if (auto* session = singleModeSession.get()) session->BookClimb();
}

void SingleModeController::BackWhileTimeHeld() {
  if (engine::Time::timeScale == 0) Back();
}

void SingleModeController::Back() {
  engine::Time::timeScale = 1;
  if (auto* loader = engine::FindObjectOfType<SceneLoaderManager>()) loader->Back();
}

void SingleModeController::OpenOptions() {
  if (moveSelected) return;
  engine::Time::timeScale = 1;
  if (auto* loader = engine::FindObjectOfType<SceneLoaderManager>()) loader->Options("SingleMode");
}

void SingleModeController::UpdateResumeString(const std::string& text) {
  if (resumeLabel) resumeLabel->text = text;
}
void SingleModeController::UpdatOptionsString(const std::string& text) {
  if (optionsLabel) optionsLabel->text = text;
}
void SingleModeController::UpdateBackString(const std::string& text) {
  if (backLabel) backLabel->text = text;
}

void SingleModeController::Localize() {
  LocalizationHelper::Translate(resumeLabel.get(), "InGame", InGameKeys::resume);
  LocalizationHelper::Translate(optionsLabel.get(), "InGame", InGameKeys::options);
  LocalizationHelper::Translate(backLabel.get(), "InGame", InGameKeys::back);
  auto under = [](engine::GameObject* banner, const char* child, const char* key) {
    if (!banner) return;
    if (auto* t = banner->transform.Find(child))
      LocalizationHelper::Translate(t->gameObject()->GetComponent<engine::Text>(), "InGame", key);
  };
  under(harderUI.get(), "HarderUnder", InGameKeys::harder);
  if (comboDisplayer) {
    LocalizationHelper::Translate(comboDisplayer->label.get(), "InGame", "Combo");
    LocalizationHelper::Translate(comboDisplayer->newRecordText.get(), "InGame", "New record");
  }
  if (levelDisplayer) under(levelDisplayer->gameObject(), "NewRecord/Text", "New record");
  under(easierUI.get(), "EasierUnder", InGameKeys::easier);
  under(gameOverUI.get(), "GameOverRibbon/GameOverUnder", InGameKeys::gameOver);
}

bool SingleModeController::DestroyIlluminati() {
  // Like a pick, the reveal belongs to the level's pick window: tapped while the doors open
  // onto a floor or during the staging, it would start a countdown before the level has begun.
  if (!CanTakePicks()) return false;
  if (!singleModeSession) return true;
  if (!singleModeSession->SpendCoins(illuminatiCost)) {
    if (audioSource && spendCoinsFail) audioSource->PlayOneShot(spendCoinsFail);
    return false;
  }
  if (MasterSFXPlayer::_player && illuminatiSFX) MasterSFXPlayer::_player->PlayOneShot(illuminatiSFX);
  if (audioSource && spendCoinsSuccess) audioSource->PlayOneShot(spendCoinsSuccess);
  UpdateUI();
  if (!IsShowingTuto()) ResetCountdown();
  illuminati = false;
  return true;
}

void SingleModeController::ShowGetSuperPower(SuperPowers superPower) {
  if (MasterSFXPlayer::_player) MasterSFXPlayer::_player->WinSuperPower();
  if (playerController) playerController->StartSequence(playerController->ShowGetSuperPower(superPower));
}

void SingleModeController::PlayStrongHit() {
  if (MasterSFXPlayer::_player && destinyLevelSFX) MasterSFXPlayer::_player->PlayOneShot(destinyLevelSFX);
  if (audioSource && strongPunchSFX) audioSource->PlayOneShot(strongPunchSFX);
}

void SingleModeController::UIButtonSFX() {
  if (MasterSFXPlayer::_player) MasterSFXPlayer::_player->UISFX();
}

// In a seeded run (a recorded script, a test) the climb's own draws (level types, opponents,
// the CPU's hands) are reseeded at each decision from the run's seed, the scene visit and the
// decision's number, so a replay does not depend on how many numbers the menus, particles or
// crowd drew in between.
void SingleModeController::SeedDecision() {
  if (!engine::App::IsInitialized() || !engine::App::Options().seeded) return;
  uint64_t s = engine::App::Options().seed * 1000003u + visit_ * 10007u + ++decisions_ * 31u;
  engine::Random::InitState(s);
}

void SingleModeController::ShakeBanner(engine::GameObject* target, float time) {
  if (auto* shake = Shake::Find(); shake && target) shake->ShakeThisUI(target, time);
}
