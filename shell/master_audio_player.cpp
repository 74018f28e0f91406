/*
 * Keeps the run's music on two sources: requests swap the clip on source A and stop or schedule
 * source B, and a request for music that already plays returns early. The first instance claims
 * _player in Awake, and a later one only marks itself as a duplicate. Playback and volume methods
 * look the sources up first, so they also work before Start. The drum roll blocks MenuMusic
 * through isDrumRoller, so StopDrumRoll has to come before MenuMusic.
 */
#include "shell/master_audio_player.h"

#include "engine/prefs.h"
#include "engine/random.h"
#include "engine/singleton.h"
#include "engine/tween.h"

float MasterAudioPlayer::MusicVolume() { return engine::Prefs::GetFloat(MUSIC_MASTER_VOLUME, musicDefaultVolume); }

void MasterAudioPlayer::Awake() {
  if (!engine::TakeSingleton(_player, this)) {
    duplicate_ = true;
    return;
  }
}

void MasterAudioPlayer::OnDestroy() {
  engine::ReleaseSingleton(_player, this);
}

// Fills only empty slots, A from the object's first source and B from its second, and returns
// false while either is missing.
bool MasterAudioPlayer::FindSources() {
  if (!audioSourceA || !audioSourceB) {
    auto sources = gameObject()->GetComponents<engine::AudioSource>();
    if (!audioSourceA && !sources.empty()) audioSourceA = engine::Ref<engine::AudioSource>(sources[0]);
    if (!audioSourceB && sources.size() > 1) audioSourceB = engine::Ref<engine::AudioSource>(sources[1]);
  }
  return audioSourceA && audioSourceB;
}

void MasterAudioPlayer::Start() {
  if (duplicate_) return;
  FindSources();
  ChangeMusicVolume();
  if (audioSourceA) audioSourceA->clip = menuMusic;
}

void MasterAudioPlayer::ChangeMusicVolume() {
  FindSources();
  float v = MusicVolume();
  if (audioSourceA) audioSourceA->volume = v;
  if (audioSourceB) audioSourceB->volume = v;
}

// Two null clips compare equal, so the early return also asks for a real clip that is playing.
void MasterAudioPlayer::MenuMusic() {
  if (isDrumRoller || !FindSources()) return;
  auto* a = audioSourceA.get();
  // The menu music keeps playing across menu screens.
  if (a->clip == menuMusic && a->clip && a->isPlaying()) return;
  audioSourceB->Stop();
  a->clip = menuMusic;
  a->loop = true;
  a->Play();
}

void MasterAudioPlayer::InGameMusic() {
  if (!FindSources()) return;
  auto* a = audioSourceA.get();
  auto* b = audioSourceB.get();
  // The in-game music keeps playing across in-game scenes.
  if (a->clip == startMusic && a->clip && (a->isPlaying() || b->isPlaying())) return;
  a->clip = startMusic;
  a->loop = false;
  if (!loopMusic.empty()) b->clip = loopMusic[engine::Random::Range(0, static_cast<int>(loopMusic.size()))];
  b->loop = true;
  a->Play();
  // The loop waits out the intro: a 12 s intro delays it 12 s, a null one 0 s.
  b->PlayDelayed(startMusic ? startMusic->length() : 0.f);
}

void MasterAudioPlayer::DrumRoll() {
  if (!FindSources()) return;
  auto* a = audioSourceA.get();
  if (a->clip == drumRoll && a->clip) return;
  audioSourceB->Stop();
  a->clip = drumRoll;
  a->loop = false;
  a->Play();
  isDrumRoller = true;
}

// Leaves the clip on source A, for the next music request to replace.
void MasterAudioPlayer::StopDrumRoll() {
  isDrumRoller = false;
  if (FindSources()) audioSourceA->loop = true;
}

void MasterAudioPlayer::ChangePitchAudio(float pitch) {
  ChangePitchAudioA(pitch);
  ChangePitchAudioB(pitch);
}

void MasterAudioPlayer::ChangePitchAudioA(float pitch) {
  FindSources();
  if (audioSourceA) audioSourceA->pitch = pitch;
}

void MasterAudioPlayer::ChangePitchAudioB(float pitch) {
  FindSources();
  if (audioSourceB) audioSourceB->pitch = pitch;
}

void MasterAudioPlayer::FadeAudioSource(bool up) {
  if (!FindSources()) return;
  float v = MusicVolume();
  engine::Ref<engine::AudioSource> a = audioSourceA, b = audioSourceB;
  // The tween runs t, the share of volume taken away: at a stored 0.2, t = 0.25 gives 0.15. Fading
  // in therefore runs from 1 to 0.
  engine::Tween::Float(this, engine::Tween::Key("ReduceVolume{0}", a->GetInstanceID()), up ? 1.f : 0.f,
                       up ? 0.f : 1.f, 0.5f, engine::Ease::Linear, [a, b, v](float t) {
                         if (a) a->volume = v - v * t;
                         if (b) b->volume = v - v * t;
                       });
}

void MasterAudioPlayer::Play() {
  if (FindSources()) audioSourceA->Play();
}
