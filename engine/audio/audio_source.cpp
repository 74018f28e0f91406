// AudioSource: the main-thread face of one mixer channel.
//
// Requests go to the mixer as commands numbered per source. Until the mixer has applied the
// latest one, queries answer from what the request implies (Play → playing from 0), so a
// caller sees the effect of its call at once even though the sound starts at the next mix.
#include "engine/audio/audio_source.h"

#include <algorithm>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/audio/mixer.h"

namespace engine {

namespace audio_detail {

struct SourceState {
  bool registered = false;
  uint64_t seq = 0;
  // What the mixer was last told of the fields.
  float sentVolume = -1, sentPitch = -1;
  int sentMute = -1, sentLoop = -1;
  bool paused = false;
  // Answers until the mixer catches up with `seq`.
  bool predictedPlaying = false;
  double predictedPosition = 0;
  // A clip waiting to follow the current one.
  std::shared_ptr<const AudioClip> next;
  bool nextLoop = true;
  uint64_t nextSeq = 0;
};

FreshSource::FreshSource() : p(std::make_unique<SourceState>()) {}
FreshSource::FreshSource(const FreshSource&) : p(std::make_unique<SourceState>()) {}
FreshSource::~FreshSource() = default;

}  // namespace audio_detail

using audio_detail::ChannelStatus;
using audio_detail::Command;
using audio_detail::Mixer;
using audio_detail::SourceState;

struct AudioSourceAccess {
  static SourceState& Of(AudioSource* s) { return *s->state_; }

  static uint64_t Send(AudioSource* s, Command c) {
    c.channel = s->GetInstanceID();
    c.seq = ++Of(s).seq;
    Mixer::Get().Push(std::move(c));
    return Of(s).seq;
  }

  static void SyncFields(AudioSource* s) {
    auto& st = Of(s);
    if (s->volume != st.sentVolume || s->pitch != st.sentPitch || static_cast<int>(s->mute) != st.sentMute) {
      Command c;
      c.kind = Command::Params;
      c.volume = s->volume;
      c.pitch = s->pitch;
      c.flag = s->mute;
      Send(s, c);
      st.sentVolume = s->volume;
      st.sentPitch = s->pitch;
      st.sentMute = s->mute;
    }
    if (static_cast<int>(s->loop) != st.sentLoop) {
      Command c;
      c.kind = Command::Loop;
      c.flag = s->loop;
      Send(s, c);
      st.sentLoop = s->loop;
    }
  }

  /// The mixer's view, if it has caught up with every request of this source.
  static bool Settled(const AudioSource* s, ChannelStatus& out) {
    return Mixer::Get().Status(s->GetInstanceID(), out) && out.appliedSeq >= s->state_->seq;
  }
};

namespace {
std::vector<AudioSource*>& Sources() {
  static auto* list = new std::vector<AudioSource*>;  // never destroyed: sources may outlive it at exit
  return *list;
}
}  // namespace

namespace audio_detail {

void SyncSources() {
  for (AudioSource* s : Sources()) AudioSourceAccess::SyncFields(s);
}

void ObserveSources() {
  for (AudioSource* s : Sources()) {
    auto& st = AudioSourceAccess::Of(s);
    if (!st.next) continue;
    ChannelStatus status;
    if (!Mixer::Get().Status(s->GetInstanceID(), status) || status.lastChainedSeq != st.nextSeq) continue;
    s->clip = std::move(st.next);
    s->loop = st.nextLoop;
    st.sentLoop = s->loop;  // the mixer took the loop flag with the clip
    st.next.reset();
  }
}

}  // namespace audio_detail

AudioSource::~AudioSource() {
  if (state_->registered) OnDestroy();
}

void AudioSource::Awake() {
  if (state_->registered) return;
  state_->registered = true;
  Sources().push_back(this);
}

void AudioSource::OnEnable() {
  if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() {
  auto& st = *state_;
  if (!st.registered) return;
  st.registered = false;
  std::erase(Sources(), this);
  Command c;
  c.kind = Command::Remove;
  AudioSourceAccess::Send(this, c);
}

void AudioSource::Begin(float delaySeconds) {
  auto& st = *state_;
  if (!clip || !st.registered || !isActiveAndEnabled()) return;
  AudioSourceAccess::SyncFields(this);
  if (st.paused) UnPause();
  Command c;
  c.kind = Command::Start;
  c.clip = clip->data();
  c.isMain = true;
  c.flag = loop;
  c.delayFrames = static_cast<int64_t>(std::llround(std::max(0.f, delaySeconds) * Audio::kSampleRate));
  AudioSourceAccess::Send(this, c);
  st.predictedPlaying = true;
  st.predictedPosition = 0;
  st.next.reset();
}

void AudioSource::Play() { Begin(0); }
void AudioSource::PlayDelayed(float seconds) { Begin(seconds); }

void AudioSource::PlayOneShot(std::shared_ptr<const AudioClip> oneShot, float volumeScale) {
  auto& st = *state_;
  if (!oneShot || !st.registered || !isActiveAndEnabled()) return;
  AudioSourceAccess::SyncFields(this);
  Command c;
  c.kind = Command::Start;
  c.clip = oneShot->data();
  c.isMain = false;
  c.volumeScale = std::max(0.f, volumeScale);
  AudioSourceAccess::Send(this, c);
  st.predictedPlaying = true;
}

void AudioSource::SetNextClip(std::shared_ptr<const AudioClip> next, bool loopNext) {
  auto& st = *state_;
  if (!st.registered) return;
  Command c;
  c.kind = Command::SetNext;
  c.clip = next ? next->data() : nullptr;
  c.flag = loopNext;
  uint64_t seq = AudioSourceAccess::Send(this, c);
  st.next = std::move(next);
  st.nextLoop = loopNext;
  st.nextSeq = seq;
  if (st.next) st.predictedPlaying = true;
}

void AudioSource::Stop() {
  auto& st = *state_;
  if (!st.registered) return;
  Command c;
  c.kind = Command::StopAll;
  AudioSourceAccess::Send(this, c);
  if (st.paused) UnPause();
  st.predictedPlaying = false;
  st.predictedPosition = 0;
  st.next.reset();
}

void AudioSource::Pause() {
  auto& st = *state_;
  if (!st.registered || st.paused) return;
  st.paused = true;
  Command c;
  c.kind = Command::Pause;
  c.flag = true;
  AudioSourceAccess::Send(this, c);
}

void AudioSource::UnPause() {
  auto& st = *state_;
  if (!st.registered || !st.paused) return;
  st.paused = false;
  Command c;
  c.kind = Command::Pause;
  c.flag = false;
  AudioSourceAccess::Send(this, c);
}

bool AudioSource::isPlaying() const {
  auto& st = *state_;
  if (st.paused) return false;
  ChannelStatus status;
  if (!AudioSourceAccess::Settled(this, status)) return st.predictedPlaying;
  return status.activeVoices > 0;
}

float AudioSource::time() const {
  ChannelStatus status;
  if (!AudioSourceAccess::Settled(this, status)) return static_cast<float>(state_->predictedPosition / Audio::kSampleRate);
  return status.mainActive ? static_cast<float>(status.mainPosition / Audio::kSampleRate) : 0.f;
}

void AudioSource::SetTime(float seconds) {
  auto& st = *state_;
  if (!st.registered) return;
  Command c;
  c.kind = Command::Seek;
  c.position = std::max(0.0, static_cast<double>(seconds) * Audio::kSampleRate);
  AudioSourceAccess::Send(this, c);
  st.predictedPosition = c.position;
}

}  // namespace engine
