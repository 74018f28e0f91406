// The main menu: the first-run welcome (a drum roll behind shut doors, the logo assembling
// itself, a white flash, confetti, the music and the buttons) in full at the player's first start
// and quickly at later ones, and on later visits within a run everything at once.
#pragma once
#include "engine/math.h"
#include "engine/object.h"
#include "engine/render/image.h"
#include "engine/sequence.h"
#include "engine/render/text.h"
#include "shell/logo_music_box.h"
#include "shell/scene_controller.h"

class MenuController : public SceneController {
 public:
  static inline bool firstTime = true;         ///< the drum roll has not run yet in this run
  static inline bool firstTimeRunning = false; ///< the drum roll has been started
  static inline bool animationStart = false;   ///< the welcome has been started in this run

  engine::Ref<engine::GameObject> buttonsContainer;  ///< its direct children are the buttons
  engine::Ref<LogoMusicBox> logo;
  engine::Ref<engine::Image> whiteScreen;            ///< full-screen white flash
  engine::Ref<engine::Image> creditsButton;          ///< outside the container
  float whiteScreenTime = 0.4f;                      ///< seconds of each half of the flash
  engine::Color initialColor{1, 1, 1, 0};            ///< the flash's transparent end
  float firstTimeMenuWaitTime = 0.8f;                ///< seconds of drum roll before the doors open
  /// After the player's first welcome (a stored preference), the welcome of each start is short:
  /// a moment of drum roll, the logo's pieces rising quickly, a quick flash.
  static inline const char* const WELCOMED = "menuWelcomed";
  float shortDrumRollTime = 0.2f;   ///< seconds of drum roll before the doors open, later starts
  float shortPieceTime = 0.2f;      ///< seconds of each logo piece's rise, later starts
  float shortWhiteScreenTime = 0.12f;  ///< seconds of each half of the flash, later starts
  /// A tap while the welcome plays runs the rest of it this many times faster (it ends in a
  /// moment, in order: logo, flash, music, buttons).
  float hurriedWelcomeSpeed = 12.f;
  engine::Ref<engine::GameObject> confettiParticle;  ///< template, played at the flash's peak
  engine::Vec3 confettiPosition{0, 5.6f, 0};

  /// Button captions, translated from the "Menu" table.
  struct Caption {
    engine::Ref<engine::Text> text;
    const char* key;
  };
  std::vector<Caption> captions;

  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void Localize() override;

  void UIButtonSFX();
  void ShowLeaderboards();
  void ShowAchievements();

  engine::Sequence WaitForLocalization();
  engine::Sequence FirstTimeMenu();
  engine::Sequence ZandokaWelcome();
  void Show();

  /// The run's statics back to program start (tests).
  static void ResetForTests();

 private:
  engine::Sequence FlashPeak(float half);
  /// This start's welcome is the short one (the player has seen the whole one before).
  bool ShortWelcome() const;
  void ShowButtons();
  /// The menu's buttons take taps only while they show (the welcome fades them in).
  void SetButtonsInteractable(bool on);
  /// The rest of the welcome at hurriedWelcomeSpeed (game time), back to normal at its end.
  void HurryWelcome();
  void EndHurry();
  bool flashComplete_ = false;
  bool welcomePlaying_ = false;
  bool hurried_ = false;
  bool pointerWasHeld_ = false;
};
