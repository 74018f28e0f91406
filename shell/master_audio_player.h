// The music: menu music, the first-run drum roll, and the in-game music (an intro, then a loop
// picked at random), with fades and pitch. One player for the whole run, so music goes on
// across scene changes.
#pragma once
#include <memory>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/object.h"

class MasterAudioPlayer : public engine::Component {
 public:
  using Clip = std::shared_ptr<const engine::AudioClip>;
  Clip menuMusic;              ///< looped in menus
  Clip drumRoll;               ///< once, at the first menu of a run
  Clip startMusic;             ///< intro of the in-game music
  std::vector<Clip> loopMusic; ///< candidates for the in-game loop
  bool isDrumRoller = false;   ///< the drum roll is on: menu music requests are ignored
  engine::Ref<engine::AudioSource> audioSourceA;  ///< menu music, drum roll, intro
  engine::Ref<engine::AudioSource> audioSourceB;  ///< the in-game loop

  static constexpr float musicDefaultVolume = 0.2f;
  static constexpr float sfxDefaultVolume = 0.2f;
  static constexpr float maxMusicVolume = 0.4f;
  static constexpr float maxSfxVolume = 0.4f;
  static constexpr const char* MUSIC_MASTER_VOLUME = "MUSIC_MASTER_VOLUME";
  static constexpr const char* SFX_MASTER_VOLUME = "SFX_MASTER_VOLUME";

  static inline MasterAudioPlayer* _player = nullptr;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void MenuMusic();
  void InGameMusic();
  void DrumRoll();
  void StopDrumRoll();
  /// Both sources to the stored music volume.
  void ChangeMusicVolume();
  void ChangePitchAudio(float pitch);
  void ChangePitchAudioA(float pitch);
  void ChangePitchAudioB(float pitch);
  /// Fades both sources back in (true) or out (false) over 0.5 s.
  void FadeAudioSource(bool up);
  void Play();

  /// The stored music volume (0.2 when absent), read at each call.
  static float MusicVolume();

 private:
  bool FindSources();
  bool duplicate_ = false;
};
