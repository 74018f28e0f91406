// Keeps an effects sound source (fighters, doors...) at the player's stored effect volume.
#pragma once
#include "engine/audio/audio_source.h"
#include "engine/object.h"
#if __has_include("staging/staging_hooks.h")
#include "staging/staging_hooks.h"
#define SHELL_HAVE_STAGING_HOOKS 1
#endif

class AudioSourceSFX : public engine::Component
#ifdef SHELL_HAVE_STAGING_HOOKS
    ,
                       public EffectsVolumeKeeper  // the fighters keep their voices at the effect volume
#endif
{
 public:
  ENGINE_CLONEABLE(AudioSourceSFX)
  engine::Ref<engine::AudioSource> audioSource;  ///< the object's own, found on first use

  void Start() override { UpdateVolume(); }
  /// The source's volume becomes the stored effect volume; nothing without a source.
  void UpdateVolume()
#ifdef SHELL_HAVE_STAGING_HOOKS
      override
#endif
      ;
  /// The source's pitch (the time master slows effects down with the game).
  void ChangePitch(float pitch);

  /// The stored effect volume ("SFX_MASTER_VOLUME", 0.2 when absent), read at each call.
  static float Volume();

 private:
  engine::AudioSource* Source();
};
