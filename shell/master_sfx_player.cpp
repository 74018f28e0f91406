/*
 * Plays one-shot effects through a single source, for the shell and, as
 * SharedEffectsPlayer::instance, for the fight staging. Only the object that wins _player in Awake
 * registers there, and only that one clears it in OnDestroy.
 */
#include "shell/master_sfx_player.h"

#include "engine/singleton.h"
#include "staging/audio_source_sfx.h"

void MasterSFXPlayer::Awake() {
  if (!engine::TakeSingleton(_player, this)) {
    duplicate_ = true;
    return;
  }
  SharedEffectsPlayer::instance = this;
}

void MasterSFXPlayer::OnDestroy() {
  if (!engine::ReleaseSingleton(_player, this)) return;
  if (SharedEffectsPlayer::instance == this) SharedEffectsPlayer::instance = nullptr;
}

// Looked up on first use, so a sound may be requested before Start.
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
