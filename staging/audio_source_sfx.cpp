#include "staging/audio_source_sfx.h"

#include "rules/players_preferences_controller.h"

float AudioSourceSFX::Volume() { return StoredPreferences::SfxVolume(); }

engine::AudioSource* AudioSourceSFX::Source() {
  // A copy of an object must not keep driving the original's source.
  if (!audioSource || audioSource->gameObject() != gameObject()) audioSource = engine::Ref<engine::AudioSource>(GetComponent<engine::AudioSource>());
  return audioSource.get();
}

void AudioSourceSFX::UpdateVolume() {
  if (auto* s = Source()) s->volume = Volume();
}

void AudioSourceSFX::ChangePitch(float pitch) {
  if (auto* s = Source()) s->pitch = pitch;
}
