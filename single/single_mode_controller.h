// The single-mode match scene's controller: sets up each floor, lets the player pick while the
// CPU flips its hand and the referee counts down, judges and books the level, has it staged,
// then replays a draw, climbs to the next floor behind the doors or ends the climb. The turn
// loop is in single_mode_controller.cpp; the set-up, display refresh, pause menu and paid
// reveal in single_mode_controller_setup.cpp.
#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/math.h"
#include "engine/sequence.h"
#include "engine/time.h"
#include "rules/attacks.h"
#include "rules/duel.h"
#include "rules/single_mode_links.h"
#include "widgets/screen_deps.h"

namespace engine {
class AudioSource;
class Button;
class Text;
}  // namespace engine
class AttackOptions;
class AttackStack;
class CharacterPool;
class ComboDisplayer;
class CoinsDisplayer;
class LevelDisplayer;
class LivesDisplayer;
class ScoreDisplayer;
class SingleModeDifficulty;
class SingleModeSession;
class Tutorial;

class SingleModeController : public SceneController,
                             public SingleModeControllerLink,
                             public StagingMatchController {
 public:
  using Clip = std::shared_ptr<const engine::AudioClip>;
  SingleModeController();

  // Scene references.
  engine::Ref<LevelDisplayer> levelDisplayer;
  engine::Ref<AttackOptions> attackOptions;
  engine::Ref<LivesDisplayer> livesDisplayer;
  engine::Ref<CoinsDisplayer> coinsDisplayer;
  engine::Ref<AttackStack> leftStack, rightStack;        ///< icons of the left and right fighter
  engine::Ref<engine::GameObject> harderUI, easierUI;    ///< banners with texts "HarderUnder" / "EasierUnder"
  engine::Ref<engine::GameObject> gameOverUI;            ///< the shade and ribbon ("GameOverRibbon/GameOverUnder") after the last heart
  engine::Ref<ComboDisplayer> comboDisplayer;
  engine::Ref<ScoreDisplayer> scoreDisplayer;
  engine::Ref<engine::GameObject> pauseUI;
  engine::Ref<engine::Button> pauseUIOptionsButton;
  engine::Ref<engine::Text> resumeLabel, optionsLabel, backLabel;
  engine::Ref<Referee> referee;
  int steps = 3;                                         ///< countdown steps of this level
  engine::Ref<engine::GameObject> player, cpu;           ///< the fighter places, then the fighters
  engine::Ref<CharacterPool> characterPool;
  engine::Vec3 playerInitialPosition, cpuInitialPosition;
  Clip attackSelection, illuminatiSFX, spendCoinsSuccess, spendCoinsFail, destinyLevelSFX, strongPunchSFX, harderSFX,
      easierSFX;
  engine::Ref<engine::GameObject> tutorial;              ///< children "Level_<floor>"
  engine::Ref<engine::GameObject> tutLevel;
  bool isTuto = false;                                   ///< this floor has a lesson
  bool playerNoPlayTuto = false;                         ///< and it is not completed yet
  float doorsClosingFor = 0.2f;                          ///< doors shut between floors of the same speed
  float difficultyChangeTime = 1;                        ///< seconds a Harder/Easier banner shows
  float gameOverTime = 1.6f;                             ///< seconds the game-over beat holds before the results
  float superZandokaTime = 1;                            ///< pause after a landed super attack
  engine::Ref<engine::GameObject> zandokaTemplate;
  engine::Ref<CharacterInGameController> playerController, cpuController;
  engine::Ref<SingleModeDifficulty> difficulty;
  engine::Ref<engine::AudioSource> audioSource;
  engine::Ref<ArenaController> arena;
  engine::Ref<InGameSequence> inGameSequence;
  int illuminatiCost = 6;
  LevelType::Type levelType = LevelType::Type::Normal;
  float difficultySpeed = -1;                            ///< seconds per CPU hand change; -1 keeps one hand
  float lastDifficultySpeed = -1;
  int difficultyTurns = 1;
  int currentTurn = 0;
  bool illuminati = false;
  bool showCPUAttack = true;
  std::vector<TurnAttacks> turnsAttacks;                 ///< [turn][0] the player, [turn][1] the CPU
  engine::Ref<SingleModeSession> singleModeSession;
  Attacks playerAttack = Attacks::Rock, cpuAttack = Attacks::Rock;
  int results[4][4];
  bool firstConfiguration = true;
  bool moveSelected = false;
  bool refereeFirstShoutReady = false;
  int playerPosition = 0;                                ///< 0 the player stands left, 1 right
  engine::SequenceHandle changeAttackCoroutine;

  // Controls.
  void SelectOption(int attack);
  void ResetCountdown();
  void AfterTutorial();
  void PerformZandoka();
  void Pause();
  void Back();
  void OpenOptions();
  void UIButtonSFX();
  bool DestroyIlluminati() override;
  MatchKind GetMatchKind() const override { return MatchKind::SingleMode; }

  // Set-up and display (single_mode_controller_setup.cpp).
  void ConfigPlayer();
  void ConfigLevel();
  void ConfigDifficulty();
  void ReplaceActors();
  void UpdateUI();
  engine::GameObject* RandomCPU(engine::GameObject* playerTemplate);
  void ResetStackAttacks();
  void ToggleAttackUI(bool show);
  void ActivateStackAttack(int index, AttackStack* stack);
  void PlayStrongHit() override;
  void UpdateResumeString(const std::string& text);
  void UpdatOptionsString(const std::string& text);
  void UpdateBackString(const std::string& text);
  void Localize() override;
  void ShowGetSuperPower(SuperPowers superPower) override;

  // The turn loop.
  engine::Sequence StartMatch();
  engine::Sequence CountdownSequence();
  engine::Sequence ChangeCPUAttack();
  engine::Sequence AttackSequence();
  engine::Sequence ReStartMatch();
  engine::Sequence ShowDifficultyChange(engine::Ref<engine::GameObject> target);
  engine::Sequence GameOver();
  engine::Sequence CoroutineZandoka();
  void StackAttacks(int playerSelectedAttack);
  /// Starts the countdown as one of this controller's sequences, unless one is running.
  void StartCountdown();
  /// A self-hiding lesson panel has hidden itself: its countdown starts, if its level still
  /// takes picks and nothing else started one meanwhile.
  void LessonHidden();

  // What the session's rules read.
  bool IsIlluminati() const override { return illuminati; }
  bool IsShowingTuto() const override { return isTuto && playerNoPlayTuto; }
  int CountTurns() const override { return difficultyTurns; }
  std::string GetCPUIdentifier() const override;
  LevelType::Type GetLevelType() const override { return levelType; }

  void Start() override;
  /// Back while paused closes the pause menu, as Resume does; the climb goes on.
  void BackWhileTimeHeld() override;
  void BackWhileRunning() override;
  void WindowHidden() override;
  void RemapReferences(const std::function<engine::GameObject*(engine::GameObject*)>&) override {}

  /// Whether a pick (or the super attack) would be taken now: from a level's start to its last
  /// pick. Outside that window taps are ignored.
  bool CanTakePicks() const { return picksOpen_ && currentTurn < difficultyTurns && engine::Time::timeScale != 0; }

  AttackStack* PlayerStack() const;
  AttackStack* CpuStack() const;

 private:
  Attacks DrawOtherHand() const;
  void StartChangeCPUAttack();
  bool TutorialShowing() const;
  static Attacks Beaten(Attacks a, bool playerWins);
  void ShakeBanner(engine::GameObject* target, float time);
  void ShowCPUHand(Attacks hand);
  /// Logs the hand a pick meets now (seeded runs).
  void NoteCPUHand() const;
  void OpenPicks();
  /// The level's picks end (its last pick, a super attack, the floor change): a lesson panel
  /// still waiting to hide itself goes now, so its countdown cannot start on a later floor.
  void ClosePicks();
  void Note(const std::string& what) const;
  void SeedDecision();
  uint64_t visit_ = 0, decisions_ = 0;
  bool picksOpen_ = false;
  engine::SequenceHandle countdown_;
};
