/*
 * Copies the stored effect volume onto the object's sound source when asked, so a changed setting
 * is heard only after UpdateVolume runs again.
 */
#include "shell/audio_source_sfx.h"

#include "engine/prefs.h"
#include "shell/master_audio_player.h"

float AudioSourceSFX::Volume() {
  return engine::Prefs::GetFloat(MasterAudioPlayer::SFX_MASTER_VOLUME, MasterAudioPlayer::sfxDefaultVolume);
}

engine::AudioSource* AudioSourceSFX::Source() {
  // A failed lookup is repeated at the next call.
  if (!audioSource) audioSource = engine::Ref<engine::AudioSource>(GetComponent<engine::AudioSource>());
  return audioSource.get();
}

void AudioSourceSFX::UpdateVolume() {
  if (auto* s = Source()) s->volume = Volume();
}

void AudioSourceSFX::ChangePitch(float pitch) {
  if (auto* s = Source()) s->pitch = pitch;
}
