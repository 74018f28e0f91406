/*
 * Connects the options screen to the stored preferences. Start loads the saved values into the
 * sliders and paired buttons, and only then sets readyForChanges, which lets the volume handlers
 * act. A change is stored first and then passed to the live audio players, because they read their
 * volume back from the preferences. The control and vibration choices are stored at once and shown
 * by swapping two colours.
 */
#include "shell/options_controller.h"

#include <algorithm>

#include "engine/prefs.h"
#include "rules/players_preferences_controller.h"
#include "staging/audio_source_sfx.h"
#include "shell/font_manager.h"
#include "shell/master_audio_player.h"
#include "shell/master_sfx_player.h"
#include "shell/transition_doors.h"

namespace {
void SetText(const engine::Ref<engine::Text>& label, const std::string& text) {
  if (label) label->text = text;
}
// The chosen image comes first, so callers swap the two arguments to flip the choice; either may
// be missing.
void Colour(const engine::Ref<engine::Image>& chosen, const engine::Ref<engine::Image>& other, engine::Color on,
            engine::Color off) {
  if (chosen) chosen->color = on;
  if (other) other->color = off;
}
}  // namespace

void OptionsController::Start() {
  SceneController::Start();
  if (musicSlider)
    musicSlider->SetValue(
        engine::Prefs::GetFloat(MasterAudioPlayer::MUSIC_MASTER_VOLUME, MasterAudioPlayer::musicDefaultVolume));
  if (sfxSlider)
    sfxSlider->SetValue(
        engine::Prefs::GetFloat(MasterAudioPlayer::SFX_MASTER_VOLUME, MasterAudioPlayer::sfxDefaultVolume));
  // Any stored value other than 0 selects the right side. The select methods also write the choice
  // back, so a stored 2 becomes 1.
  if (engine::Prefs::GetInt(PlayersPreferencesController::CONTROLPOSITIONKEY,
                            PlayersPreferencesController::CONTROLPOSITIONKEYDEFAULT) != 0)
    SelectRightControl();
  else
    SelectLeftControl();
  if (PlayersPreferencesController::CanVibrate())
    SetVibrateYes();
  else
    SetVibrateNo();
  // Comes after the sliders are filled: until then ChangeMusicVolume and ChangeSFXVolume return
  // early, so loading neither rewrites the volumes nor plays the test sound.
  readyForChanges = true;
  UpdateCurrentFont();
}

void OptionsController::ChangeMusicVolume() {
  if (!readyForChanges || !musicSlider) return;
  // The volume is held between 0 and maxMusicVolume: a slider at 0.5 stores 0.4.
  float v = std::clamp(musicSlider->value(), 0.f, MasterAudioPlayer::maxMusicVolume);
  // Must precede the call below, since the music player takes its volume from this preference and
  // not from an argument.
  engine::Prefs::SetFloat(MasterAudioPlayer::MUSIC_MASTER_VOLUME, v);
  if (auto* music = MasterAudioPlayer::_player) music->ChangeMusicVolume();
}

void OptionsController::ChangeSFXVolume() {
  if (!readyForChanges || !sfxSlider) return;
  float v = std::clamp(sfxSlider->value(), 0.f, MasterAudioPlayer::maxSfxVolume);
  engine::Prefs::SetFloat(MasterAudioPlayer::SFX_MASTER_VOLUME, v);
  // The transition doors carry their own effect source, which is refreshed separately from the
  // shared effects player.
  if (auto* doors = TransitionDoors::_this)
    if (auto* keeper = doors->GetComponent<AudioSourceSFX>()) keeper->UpdateVolume();
  if (auto* sfx = MasterSFXPlayer::_player) sfx->ChangeSFXVolume();
  // The test sound's source is set directly, so the sound is heard at the new level.
  if (audioSource) audioSource->volume = v;
  // While the slider is dragged each change restarts the wait: one test sound after the last.
  testSound_.Stop();
  // The handle is kept so that the next change can stop this wait before its sound plays.
  testSound_ = StartSequence(PlayTestSound());
}

// The delay lets a dragged slider settle first. The counter goes up once the wait is over, even
// when there is no source to play.
engine::Sequence OptionsController::PlayTestSound() {
  co_await engine::Wait(timeBeforPlayTestSFX);
  if (audioSource) audioSource->Play();
  ++testSoundsPlayed;
}

// Stores 0 for left, the one value Start reads as the left side.
void OptionsController::SelectLeftControl() {
  engine::Prefs::SetInt(PlayersPreferencesController::CONTROLPOSITIONKEY, 0);
  Colour(leftControl, rightControl, controlActiveColor, controlInactiveColor);
}

void OptionsController::SelectRightControl() {
  engine::Prefs::SetInt(PlayersPreferencesController::CONTROLPOSITIONKEY, 1);
  Colour(rightControl, leftControl, controlActiveColor, controlInactiveColor);
}

// Stores the choice as 1, and SetVibrateNo as 0; Start shows it again through CanVibrate.
void OptionsController::SetVibrateYes() {
  engine::Prefs::SetInt(PlayersPreferencesController::VIBRATE, 1);
  Colour(vibrateButtonYes, vibrateButtonNo, controlActiveColor, controlInactiveColor);
}

void OptionsController::SetVibrateNo() {
  engine::Prefs::SetInt(PlayersPreferencesController::VIBRATE, 0);
  Colour(vibrateButtonNo, vibrateButtonYes, controlActiveColor, controlInactiveColor);
}

// Labels that are not assigned are skipped. Only fonts change here; the texts come in through the
// string methods below.
void OptionsController::UpdateCurrentFont() {
  std::string font = FontManager::GetCPFont();
  for (auto* label : {musicLabel.get(), sfxLabel.get(), controlsLabel.get(), vibrateLabel.get(), languageLabel.get()})
    if (label) label->font = font;
  // The captions of the buttons are plain texts: they take the plain variant.
  std::string plain = FontManager::GetCPFontPlain();
  for (auto* label :
       {controlLeftLabel.get(), controlRightLabel.get(), vibrateYesLabel.get(), vibrateNoLabel.get()})
    if (label) label->font = plain;
}

void OptionsController::UIButtonSFX() {
  if (auto* sfx = MasterSFXPlayer::_player) sfx->UISFX();
}

// These setters replace the text alone and ignore a missing label, so a new language that needs
// another font also needs UpdateCurrentFont.
void OptionsController::UpdateMusicString(const std::string& t) { SetText(musicLabel, t); }
void OptionsController::UpdatSFXString(const std::string& t) { SetText(sfxLabel, t); }
void OptionsController::UpdateControlsString(const std::string& t) { SetText(controlsLabel, t); }
void OptionsController::UpdateLeftControlString(const std::string& t) { SetText(controlLeftLabel, t); }
void OptionsController::UpdateRightControlString(const std::string& t) { SetText(controlRightLabel, t); }
void OptionsController::UpdateVibrationString(const std::string& t) { SetText(vibrateLabel, t); }
void OptionsController::UpdateVibrateYesString(const std::string& t) { SetText(vibrateYesLabel, t); }
void OptionsController::UpdateVibrateNoString(const std::string& t) { SetText(vibrateNoLabel, t); }
void OptionsController::UpdateLanguageString(const std::string& t) { SetText(languageLabel, t); }
