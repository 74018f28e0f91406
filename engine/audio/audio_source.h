// A sound source on an object: its clip played, looped, delayed, paused, chained, and any number
// of overlapping one-shots. `volume`, `pitch`, `loop` and `mute` are plain fields; the mixer
// follows them at every Audio::Update. A source stops when it is disabled or destroyed.
#pragma once
#include <memory>

#include "engine/audio/audio_clip.h"
#include "engine/object.h"

namespace engine {

namespace audio_detail {
struct SourceState;
struct FreshSource {
  std::unique_ptr<SourceState> p;
  FreshSource();
  FreshSource(const FreshSource&);
  FreshSource& operator=(const FreshSource&) { return *this; }
  ~FreshSource();
  SourceState* operator->() const { return p.get(); }
  SourceState& operator*() const { return *p; }
};
}  // namespace audio_detail

class AudioSource : public Component {
 public:
  ENGINE_CLONEABLE(AudioSource)
  ~AudioSource() override;

  std::shared_ptr<const AudioClip> clip;  ///< what Play plays
  float volume = 1.f;       ///< 0..1, also scales one-shots
  float pitch = 1.f;        ///< playback rate (0.5 = an octave down, half speed), one-shots too
  bool loop = false;        ///< the clip starts over at its end
  bool mute = false;
  bool playOnAwake = true;  ///< plays `clip` whenever the source becomes enabled

  /// Starts `clip` from the beginning (replacing what Play started before; one-shots go on).
  void Play();
  /// Starts `clip` after `seconds` of real time, counted in samples from this frame's mix.
  void PlayDelayed(float seconds);
  /// Plays `oneShot` once over whatever plays, at volume × `volumeScale`.
  void PlayOneShot(std::shared_ptr<const AudioClip> oneShot, float volumeScale = 1.f);
  /// When the clip playing now ends, `next` follows on the very next sample and becomes `clip`
  /// (with `loop` = `loopNext`). If nothing plays, `next` starts at once. Null cancels.
  void SetNextClip(std::shared_ptr<const AudioClip> next, bool loopNext = true);
  /// Stops everything this source plays.
  void Stop();
  /// Holds everything this source plays where it is; UnPause goes on from there.
  void Pause();
  void UnPause();

  /// Something plays (or waits for its delay) and the source is not paused.
  bool isPlaying() const;
  /// Seconds into the clip that Play started (at its own rate, so pitch slows it).
  float time() const;
  /// Moves the played clip to `seconds`.
  void SetTime(float seconds);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend struct AudioSourceAccess;
  void Begin(float delaySeconds);
  audio_detail::FreshSource state_;
};

}  // namespace engine
