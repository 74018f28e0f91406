#include "shell/master_sfx_player.h"

#include "staging/audio_source_sfx.h"

void MasterSFXPlayer::Awake() {
  if (_player && _player != this) {
    duplicate_ = true;
    engine::Destroy(gameObject());
    return;
  }
  _player = this;
  SharedEffectsPlayer::instance = this;
  engine::DontDestroyOnLoad(gameObject());
}

void MasterSFXPlayer::OnDestroy() {
  if (_player != this) return;
  _player = nullptr;
  if (SharedEffectsPlayer::instance == this) SharedEffectsPlayer::instance = nullptr;
}

engine::AudioSource* MasterSFXPlayer::Source() {
  if (!audioSource) audioSource = engine::Ref<engine::AudioSource>(GetComponent<engine::AudioSource>());
  return audioSource.get();
}

void MasterSFXPlayer::Start() {
  if (!duplicate_) ChangeSFXVolume();
}

void MasterSFXPlayer::ChangeSFXVolume() {
  if (auto* s = Source()) s->volume = AudioSourceSFX::Volume();
}

void MasterSFXPlayer::PlayOneShot(Clip clip) {
  if (auto* s = Source(); s && clip) s->PlayOneShot(clip);
}
