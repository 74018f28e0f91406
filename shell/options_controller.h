// The options screen: music and effect volumes, the side of the controls, vibration. Every
// change is stored at once and takes effect at once.
#pragma once
#include <string>

#include "engine/audio/audio_source.h"
#include "engine/render/image.h"
#include "engine/render/slider.h"
#include "engine/render/text.h"
#include "engine/sequence.h"
#include "shell/scene_controller.h"

class OptionsController : public SceneController {
 public:
  engine::Ref<engine::Slider> musicSlider, sfxSlider;
  engine::Ref<engine::Image> leftControl, rightControl;
  engine::Color controlActiveColor{1, 1, 1, 1};
  engine::Color controlInactiveColor{1, 1, 1, 0.35f};
  engine::Ref<engine::Image> vibrateButtonYes, vibrateButtonNo;
  engine::Ref<engine::Text> musicLabel, sfxLabel, controlsLabel, vibrateLabel, languageLabel;  ///< headings
  engine::Ref<engine::Text> controlLeftLabel, controlRightLabel, vibrateYesLabel, vibrateNoLabel;
  engine::Ref<engine::AudioSource> audioSource;  ///< plays the test sound
  float timeBeforPlayTestSFX = 0.1f;             ///< seconds from the last effect-volume change to the test sound
  bool readyForChanges = false;                  ///< slider changes before the scene start are ignored

  void Start() override;

  void ChangeMusicVolume();
  void ChangeSFXVolume();
  void SelectLeftControl();
  void SelectRightControl();
  void SetVibrateYes();
  void SetVibrateNo();
  void UpdateCurrentFont();
  void UIButtonSFX();

  // Called by the screen's text bindings with the translation, whenever the language changes.
  void UpdateMusicString(const std::string& text);
  void UpdatSFXString(const std::string& text);
  void UpdateControlsString(const std::string& text);
  void UpdateLeftControlString(const std::string& text);
  void UpdateRightControlString(const std::string& text);
  void UpdateVibrationString(const std::string& text);
  void UpdateVibrateYesString(const std::string& text);
  void UpdateVibrateNoString(const std::string& text);
  void UpdateLanguageString(const std::string& text);

  /// How many test sounds have played (the options test counts them).
  int testSoundsPlayed = 0;

 private:
  engine::Sequence PlayTestSound();
  engine::SequenceHandle testSound_;
};
