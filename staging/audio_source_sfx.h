// Keeps an effects sound source (fighters, referee, doors...) at the player's stored effect volume.
// It sits with the fight staging, the lowest layer whose objects play effects, so the fighters
// carry it and the shell's screens use the same one.
#pragma once
#include "engine/audio/audio_source.h"
#include "engine/object.h"

class AudioSourceSFX : public engine::Component {
 public:
  ENGINE_CLONEABLE(AudioSourceSFX)
  engine::Ref<engine::AudioSource> audioSource;  ///< the object's own, found on first use

  void Start() override { UpdateVolume(); }
  /// The source's volume becomes the stored effect volume; nothing without a source.
  void UpdateVolume();
  /// The source's pitch (the time master slows effects down with the game).
  void ChangePitch(float pitch);

  /// The stored effect volume ("SFX_MASTER_VOLUME", 0.2 when absent), read at each call.
  static float Volume();

 private:
  engine::AudioSource* Source();
};
