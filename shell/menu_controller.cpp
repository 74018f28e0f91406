/*
 * Runs the menu's welcome once per run and shows the finished menu on later visits. Update starts
 * the drum roll, then, once the scene is ready, the main sequence: logo, white flash, and at the
 * flash's peak confetti, music and buttons. The static flags outlive the scene and tell Start and
 * Update which stage the run has reached, while the stored WELCOMED key picks the short or the
 * full timings. A tap speeds up global game time, which has to be set back when the welcome ends
 * or the menu is destroyed.
 */
#include "shell/menu_controller.h"

#include "engine/prefs.h"
#include "engine/render/input.h"
#include "engine/time.h"
#include "engine/render/button.h"
#include "engine/tween.h"
#include "rules/players_preferences_controller.h"
#include "rules/unlocked_characters.h"
#include "shell/font_manager.h"
#include "shell/google_play_games_controller.h"
#include "shell/localization.h"
#include "shell/localization_helper.h"
#include "shell/localization_settings.h"
#include "shell/master_audio_player.h"
#include "shell/master_sfx_player.h"
#include "shell/particles.h"
#include "shell/screen_shake.h"

void MenuController::ResetForTests() {
  firstTime = true;
  firstTimeRunning = false;
  animationStart = false;
}

void MenuController::Start() {
  SceneController::Start();
  if (animationStart) Show();
  else SetButtonsInteractable(false);  // invisible until the welcome shows them
  StartSequence(WaitForLocalization());
  if (firstTime) UnlockedCharacters::UnlockAllCharacters();
}

// Safe to repeat: each caption is looked up again by its key, so a language change only needs
// another call.
void MenuController::Localize() {
  for (auto& c : captions) {
    if (!c.text) continue;
    LocalizationHelper::Translate(c.text.get(), Localization::tables::Menu::tableName, c.key);
    c.text->font = FontManager::GetCPFont();
  }
}

// While firstTime holds, the base Update is skipped, and with it the doors and the back key.
// FirstTimeMenu clears the flag after its wait, and the next frame takes the normal path.
void MenuController::Update() {
  if (firstTime) {
    // The doors stay shut and the back key is ignored while the drum roll plays.
    if (!firstTimeRunning) {
      firstTimeRunning = true;
      StartSequence(FirstTimeMenu());
    }
  } else {
    SceneController::Update();
  }
  // The flag is static and set before the sequence starts, so the welcome begins once per run even
  // if the player leaves halfway.
  if (isReady && !animationStart) {
    animationStart = true;
    StartSequence(ZandokaWelcome());
  }
  // A tap anywhere during the welcome (the drum roll behind the shut doors, the logo assembling)
  // hurries it to its end.
  const bool held = engine::Input::pointerHeld();
  const bool welcoming = welcomePlaying_ || (firstTime && firstTimeRunning);
  // Only a new press counts: a pointer held since the last frame does not trigger by itself.
  if (welcoming && ((held && !pointerWasHeld_) || engine::Input::pointerPressed())) HurryWelcome();
  pointerWasHeld_ = held;
}

// The time scale is global, so leaving in the middle of a hurried welcome would otherwise carry
// the speed into the next scene.
void MenuController::OnDestroy() {
  EndHurry();
  SceneController::OnDestroy();
}

// At the default 12, a 0.8 s wait passes in about 0.07 s. The speed lasts from the tap to
// EndHurry, so a tap in the drum roll also hurries the logo and the flash.
void MenuController::HurryWelcome() {
  if (hurried_) return;
  hurried_ = true;
  engine::Time::timeScale = hurriedWelcomeSpeed;
}

// Touches the time scale only if this menu raised it, so calling it without a hurry changes
// nothing.
void MenuController::EndHurry() {
  if (!hurried_) return;
  hurried_ = false;
  engine::Time::timeScale = 1.f;
}

engine::Sequence MenuController::WaitForLocalization() {
  co_await engine::WaitUntil([] { return LocalizationSettings::IsInitialized(); });
  // A first run has no stored language: the localization system's own choice (the player's
  // system language when it is one of ours) stands.
  if (!engine::Prefs::HasKey(PlayersPreferencesController::LANGUAGE)) co_return;
  std::string code = PlayersPreferencesController::GetCurrentLanguage();
  // A stored code without a matching locale is ignored, and the current language stays.
  if (LocalizationSettings::GetLocale(code) && LocalizationSettings::SelectedLocale().code != code) {
    LocalizationSettings::SetSelectedLocale(code);
    Localize();
  }
}

engine::Sequence MenuController::FirstTimeMenu() {
  shell::StartScreenShake();
  if (auto* music = MasterAudioPlayer::_player) music->DrumRoll();
  // 0.2 s on a short welcome, 0.8 s on a full one, by default. WELCOMED is written only at the end
  // of ZandokaWelcome, so both sequences of a start read the same answer.
  co_await engine::Wait(ShortWelcome() ? shortDrumRollTime : firstTimeMenuWaitTime);
  firstTime = false;
}

bool MenuController::ShortWelcome() const { return engine::Prefs::HasKey(WELCOMED); }

engine::Sequence MenuController::ZandokaWelcome() {
  const bool quick = ShortWelcome();
  welcomePlaying_ = true;
  if (logo) {
    if (quick) logo->timePerPiece = shortPieceTime;
    co_await logo->StartAnimation();
  }
  // Cleared before the tweens start, since the wait below ends when the second half of the flash
  // sets it.
  flashComplete_ = false;
  engine::Ref<MenuController> self(this);
  if (auto* white = whiteScreen.get()) {
    white->gameObject()->SetActive(true);
    engine::Ref<engine::Image> image(white);
    engine::Color clear = initialColor;
    float half = quick ? shortWhiteScreenTime : whiteScreenTime;
    auto paint = [image](engine::Color c) {
      if (image) image->color = c;
    };
    // First half, clear to white. Its completion shows the logo's extras while the screen is fully
    // covered, then starts the second half back to clear.
    engine::Tween::Colour(white, engine::Tween::Key("FadeIn{0}", white->GetInstanceID()), clear,
                          engine::Color::White(), half, engine::Ease::InOutQuad, paint)
        .OnComplete([self, image, clear, half, paint] {
          if (!self || !image) return;
          if (self->logo) self->logo->ShowLogoExtras();
          engine::Tween::Colour(image.get(), engine::Tween::Key("FadeIn{0}", image->GetInstanceID()),
                                engine::Color::White(), clear, half, engine::Ease::OutQuad, paint)
              .OnComplete([self] {
                if (self) self->flashComplete_ = true;
              });
        });
  } else {
    // Without a white screen there is nothing to wait for, but FlashPeak below still brings the
    // music and the buttons.
    flashComplete_ = true;
  }
  // Runs beside the tween with the same half time, so confetti, music and buttons arrive as the
  // screen turns white: after 0.4 s in full, 0.12 s when short.
  StartSequence(FlashPeak(quick ? shortWhiteScreenTime : whiteScreenTime));
  // Named first: GCC 12 destroys a capturing lambda written inside a co_await twice.
  auto flashed = engine::WaitUntil([self] { return !self || self->flashComplete_; });
  co_await flashed;
  welcomePlaying_ = false;
  EndHurry();
  if (whiteScreen) whiteScreen->gameObject()->SetActive(false);
  // Seen whole once: the next starts' welcomes are short.
  if (!quick) engine::Prefs::SetInt(WELCOMED, 1);
}

engine::Sequence MenuController::FlashPeak(float half) {
  co_await engine::Wait(half);
  if (confettiParticle) shell::PlayEffect(confettiParticle.get(), confettiPosition);
  // StopDrumRoll goes first because MenuMusic returns at once while isDrumRoller is set.
  if (auto* music = MasterAudioPlayer::_player) {
    music->StopDrumRoll();
    music->MenuMusic();
  }
  ShowButtons();
}

// Reaches the container's direct children and the credits button, which stands outside it.
// Children without a Button are passed over.
void MenuController::SetButtonsInteractable(bool on) {
  std::vector<engine::GameObject*> buttons;
  if (auto* container = buttonsContainer.get())
    for (auto* child : container->transform.children()) buttons.push_back(child->gameObject());
  if (creditsButton) buttons.push_back(creditsButton->gameObject());
  for (auto* go : buttons)
    if (auto* b = go->GetComponent<engine::Button>()) b->interactable = on;
}

// Paints only the buttons' own images. Captions and icons are not touched here: the scene builder
// ties them to these images with FollowGraphicAlpha.
void MenuController::ShowButtons() {
  SetButtonsInteractable(true);
  if (auto* container = buttonsContainer.get()) {
    for (auto* child : container->transform.children())
      if (auto* image = child->gameObject()->GetComponent<engine::Image>()) image->color = engine::Color::White();
  }
  if (creditsButton) creditsButton->color = engine::Color::White();
}

void MenuController::Show() {
  // A player who left the menu during the welcome left the drum roll holding the menu music
  // back; this visit shows everything at once, the music included.
  if (auto* music = MasterAudioPlayer::_player; music && music->isDrumRoller) {
    music->StopDrumRoll();
    music->MenuMusic();
  }
  if (logo) logo->Show();
  if (whiteScreen) whiteScreen->gameObject()->SetActive(false);
  ShowButtons();
}

void MenuController::UIButtonSFX() {
  if (auto* sfx = MasterSFXPlayer::_player) sfx->UISFX();
}

// Without the service the tap still clicks, and nothing opens.
void MenuController::ShowLeaderboards() {
  UIButtonSFX();
  if (auto* service = GooglePlayGamesController::_this) service->ShowLeaderboards();
}

void MenuController::ShowAchievements() {
  UIButtonSFX();
  if (auto* service = GooglePlayGamesController::_this) service->ShowAchievements();
}
