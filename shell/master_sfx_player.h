// Interface and game sounds that belong to no scene object. One player for the whole run; every
// sound plays once over whatever plays already.
#pragma once
#include <memory>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/object.h"
// The three audio classes travel together: whoever plays effects usually sets volumes and pitch.
#include "staging/audio_source_sfx.h"
#include "shell/master_audio_player.h"
#include "staging/staging_hooks.h"

class MasterSFXPlayer : public engine::Component,
                        public SharedEffectsPlayer  // the fight staging plays through it
{
 public:
  using Clip = std::shared_ptr<const engine::AudioClip>;
  Clip uiClick, gong, lifeUp, winSuperPower, selectedAttack;
  engine::Ref<engine::AudioSource> audioSource;

  static inline MasterSFXPlayer* _player = nullptr;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void PlayOneShot(Clip clip) override;
  void UISFX() { PlayOneShot(uiClick); }
  void GongSFX() { PlayOneShot(gong); }
  void LifeUp() { PlayOneShot(lifeUp); }
  void WinSuperPower() { PlayOneShot(winSuperPower); }
  void SelectAttack() { PlayOneShot(selectedAttack); }
  /// The source to the stored effect volume.
  void ChangeSFXVolume();

 private:
  engine::AudioSource* Source();
  bool duplicate_ = false;
};
