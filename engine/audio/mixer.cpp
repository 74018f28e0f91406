// The mixer and the output: SDL device callback or the virtual clock.
#include "engine/audio/mixer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/audio/audio.h"
#include "engine/log.h"

namespace engine {

namespace audio_detail {

void SyncSources();     // audio_source.cpp: fields → commands, before a hand-over
void ObserveSources();  // audio_source.cpp: chained clips → the sources' `clip`

Mixer& Mixer::Get() {
  static Mixer* m = new Mixer;  // never destroyed: the audio thread may still run at exit
  return *m;
}

void Mixer::Push(Command c) { pending_.push_back(std::move(c)); }

// pending_ belongs to the main thread, so it is tested without the lock. Commands are appended,
// not swapped in: several hand-overs may pass before the next mix, and their order must hold.
void Mixer::Flush() {
  if (pending_.empty()) return;
  std::lock_guard lock(mutex_);
  for (auto& c : pending_) handed_.push_back(std::move(c));
  pending_.clear();
}

// The status is copied out under the lock, so a caller never sees one half written by a mix. A
// channel has no entry until a mix has applied its first command.
bool Mixer::Status(uint64_t channel, ChannelStatus& out) {
  std::lock_guard lock(mutex_);
  auto it = status_.find(channel);
  if (it == status_.end()) return false;
  out = it->second;
  return true;
}

void Mixer::Reset() {
  std::lock_guard lock(mutex_);
  pending_.clear();
  handed_.clear();
  channels_.clear();
  voices_.clear();
  status_.clear();
  lastMixAudible_.store(false, std::memory_order_relaxed);
}

Mixer::Voice* Mixer::MainVoice(uint64_t channel) {
  // Finished voices stay in the list until the end of the mix, so a replaced main voice can sit
  // beside its successor and must be passed over. The pointer is good only until voices_ next
  // grows.
  for (auto& v : voices_)
    if (v.channel == channel && v.isMain && !v.finished) return &v;
  return nullptr;
}

// The position is left to the caller, which carries the overshoot over. The published sequence
// number is how ObserveSources learns which SetNext took effect.
void Mixer::TakeNext(Voice& v) {
  v.clip = std::move(v.next);
  v.loop = v.nextLoop;
  v.next.reset();
  if (auto ch = channels_.find(v.channel); ch != channels_.end()) ch->second.lastChainedSeq = v.nextSeq;
}

void Mixer::Apply(const Command& c) {
  // Handled before the lookup below, which would create the channel again. Voices are only marked
  // here, and Mix erases them at its end.
  if (c.kind == Command::Remove) {
    channels_.erase(c.channel);
    status_.erase(c.channel);
    for (auto& v : voices_)
      if (v.channel == c.channel) v.finished = true;
    return;
  }
  Channel& ch = channels_[c.channel];
  ch.appliedSeq = std::max(ch.appliedSeq, c.seq);
  switch (c.kind) {
    case Command::Start: {
      if (c.isMain)
        if (Voice* old = MainVoice(c.channel)) old->finished = true;
      Voice v;
      v.channel = c.channel;
      v.clip = c.clip;
      v.loop = c.isMain && c.flag;
      v.isMain = c.isMain;
      v.pos = c.position;
      v.delay = c.delayFrames;
      v.volumeScale = c.volumeScale;
      voices_.push_back(std::move(v));
      break;
    }
    case Command::StopAll:
      for (auto& v : voices_)
        if (v.channel == c.channel) v.finished = true;
      break;
    case Command::Params:
      ch.volume = c.volume;
      ch.pitch = c.pitch;
      ch.mute = c.flag;
      break;
    case Command::Loop:
      // Only a running main voice takes the flag; a later Start brings its own.
      if (Voice* v = MainVoice(c.channel)) v->loop = c.flag;
      break;
    case Command::Pause: ch.paused = c.flag; break;
    case Command::Seek:
      if (Voice* v = MainVoice(c.channel)) {
        double frames = v->clip ? static_cast<double>(v->clip->frames) : 0;
        // A seek past the end lands on the last frame, so the usual end handling (loop, chain or
        // finish) follows: in a clip of 441 frames, 1000 becomes 440. An empty clip gives 0.
        v->pos = std::clamp(c.position, 0.0, std::max(0.0, frames - 1));
      }
      break;
    case Command::SetNext:
      // With a main voice the clip waits inside it, and a null clip cancels the one waiting.
      // Without one it starts at once and counts as chained straight away, so the source still
      // adopts it as its clip.
      if (Voice* v = MainVoice(c.channel)) {
        v->next = c.clip;
        v->nextLoop = c.flag;
        v->nextSeq = c.seq;
      } else if (c.clip) {
        Voice nv;
        nv.channel = c.channel;
        nv.clip = c.clip;
        nv.loop = c.flag;
        nv.isMain = true;
        voices_.push_back(std::move(nv));
        ch.lastChainedSeq = c.seq;
      }
      break;
    case Command::Remove: break;
  }
}

void Mixer::Mix(float* out, int frames) {
  std::fill(out, out + 2 * static_cast<size_t>(frames), 0.f);
  std::lock_guard lock(mutex_);
  for (auto& c : handed_) Apply(c);
  handed_.clear();

  // Gains ramp from the last mix's value to this one's across the buffer.
  for (auto& [id, ch] : channels_) {
    float target = ch.mute ? 0.f : std::clamp(ch.volume, 0.f, 1.f) * masterVolume.load(std::memory_order_relaxed);
    // A negative lastGain means the channel was never mixed, so it starts at its target without a
    // fade. Otherwise, going from 1 to 0.5 over 1024 frames, frame 512 gets 0.75.
    ch.gainFrom = ch.lastGain < 0 ? target : ch.lastGain;
    ch.gainTo = target;
    ch.lastGain = target;
  }
  const float invFrames = frames > 0 ? 1.f / static_cast<float>(frames) : 0.f;

  for (auto& v : voices_) {
    if (v.finished) continue;
    auto ch = channels_.find(v.channel);
    if (ch == channels_.end()) {
      v.finished = true;
      continue;
    }
    // Skipping the whole voice freezes its delay as well as its position.
    if (ch->second.paused) continue;
    // The lower bound keeps the position moving forward, so a pitch of zero or less creeps on at
    // 0.01 and the index never turns negative.
    const double step = std::clamp(static_cast<double>(ch->second.pitch), 0.01, 4.0);
    const float gainFrom = ch->second.gainFrom, gainTo = ch->second.gainTo;
    for (int i = 0; i < frames; ++i) {
      // The delay counts output frames, whatever the pitch: half a second is 22050 of them. It may
      // end in the middle of a buffer.
      if (v.delay > 0) {
        --v.delay;
        continue;
      }
      if (!v.clip || v.clip->frames == 0) {
        if (v.next) {
          TakeNext(v);
          --i;  // this output frame is the next clip's first
          continue;
        }
        v.finished = true;
        break;
      }
      const ClipData& clip = *v.clip;
      int64_t f = static_cast<int64_t>(v.pos);
      double u = v.pos - static_cast<double>(f);
      float l0 = clip.Left(f), r0 = clip.Right(f), l1 = 0, r1 = 0;
      if (u > 0) {
        // Between two frames: the second may be the loop's start or the chained clip's.
        const ClipData* after = &clip;
        int64_t f1 = f + 1;
        // With neither a loop nor a chained clip, the second frame stays zero and the last one
        // blends towards silence.
        if (f1 >= clip.frames) {
          after = v.loop ? &clip : v.next.get();
          f1 = 0;
        }
        if (after && f1 < after->frames) {
          l1 = after->Left(f1);
          r1 = after->Right(f1);
        }
      }
      float gain = (gainFrom + (gainTo - gainFrom) * static_cast<float>(i) * invFrames) * v.volumeScale;
      float fu = static_cast<float>(u);
      out[2 * i] += (l0 + (l1 - l0) * fu) * gain;
      out[2 * i + 1] += (r0 + (r1 - r0) * fu) * gain;
      v.pos += step;
      // A loop, because one step can pass the end of a short clip more than once: with 3 looping
      // frames, position 2 and step 4, 6 becomes 3 and then 0. Looping is tested first, so a
      // chained clip waits until the loop flag is cleared.
      while (v.clip && v.pos >= static_cast<double>(v.clip->frames)) {
        if (v.loop && v.clip->frames > 0) {
          v.pos -= static_cast<double>(v.clip->frames);
        } else if (v.next) {
          // The overshoot carries into the next clip: sample-exact at pitch 1.
          v.pos -= static_cast<double>(v.clip->frames);
          TakeNext(v);
          if (v.clip->frames == 0) break;
        } else {
          v.finished = true;
          break;
        }
      }
      if (v.finished) break;
    }
  }
  bool audible = false;
  for (int i = 0; i < 2 * frames; ++i) {
    // Voices are summed without a limit, so the total is held to full scale only here.
    out[i] = std::clamp(out[i], -1.f, 1.f);
    audible = audible || out[i] != 0.f;
  }
  lastMixAudible_.store(audible, std::memory_order_relaxed);

  // Publish, then forget what has ended.
  for (auto& [id, ch] : channels_) {
    // Every channel gets an entry, even with no voices, so a stopped source reads as settled with
    // nothing active.
    ChannelStatus& s = status_[id];
    s.appliedSeq = ch.appliedSeq;
    s.lastChainedSeq = ch.lastChainedSeq;
    s.activeVoices = 0;
    s.mainActive = false;
  }
  for (auto& v : voices_) {
    auto it = status_.find(v.channel);
    if (it == status_.end()) continue;
    // Voices stand in starting order, so when a main voice was replaced in this mix, the old one
    // writes first and the new one overwrites it. Removal from the list must keep that order.
    if (v.isMain) {
      it->second.mainPosition = v.finished ? 0 : v.pos;
      it->second.mainActive = !v.finished;
    }
    if (!v.finished) ++it->second.activeVoices;
  }
  std::erase_if(voices_, [](const Voice& v) { return v.finished; });
}

}  // namespace audio_detail

// ---- Output ------------------------------------------------------------------------------------

namespace {

using audio_detail::Mixer;

struct OutputState {
  Audio::Output output = Audio::Output::Virtual;
  SDL_AudioDeviceID device = 0;
  // Set only when Init started SDL's audio itself; Shutdown leaves a subsystem started elsewhere
  // running.
  bool ownsSubsystem = false;
  double owedFrames = 0;  // virtual clock: frames of real time not mixed yet
  std::vector<float> scratch;
};

OutputState& O() {
  static OutputState* o = new OutputState;
  return *o;
}

void SDLCALL Callback(void* /*user*/, Uint8* stream, int bytes) {
  Mixer::Get().Mix(reinterpret_cast<float*>(stream), bytes / static_cast<int>(sizeof(float) * Audio::kChannels));
}

void HandOver() {
  // Field changes become commands before the flush, so they travel in the same batch as this
  // frame's calls.
  audio_detail::SyncSources();
  Mixer::Get().Flush();
}

}  // namespace

void Audio::Init(bool useDevice) {
  auto& o = O();
  if (o.device) return;
  o.output = Output::Virtual;
  if (!useDevice) return;
  if (!SDL_WasInit(SDL_INIT_AUDIO)) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      LogWarning(std::string("Audio: no sound system (") + SDL_GetError() + "), playing silently");
      return;
    }
    o.ownsSubsystem = true;
  }
  const char* driver = SDL_GetCurrentAudioDriver();
  if (driver && std::string(driver) == "dummy") {
    LogInfo("Audio: dummy driver, mixing on the frame clock");
    return;
  }
  SDL_AudioSpec want{};
  want.freq = kSampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = kChannels;
  want.samples = 1024;
  want.callback = Callback;
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts to whatever the device wants behind the callback.
  o.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (!o.device) {
    LogWarning(std::string("Audio: no sound device (") + SDL_GetError() + "), playing silently");
    return;
  }
  o.output = Output::Device;
  // SDL opens devices paused; the callback starts running from here.
  SDL_PauseAudioDevice(o.device, 0);
}

void Audio::Shutdown() {
  auto& o = O();
  if (o.device) {
    SDL_CloseAudioDevice(o.device);  // waits for the callback to return
    o.device = 0;
  }
  if (o.ownsSubsystem) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    o.ownsSubsystem = false;
  }
  o.output = Output::Virtual;
  o.owedFrames = 0;
  Mixer::Get().Reset();
}

void Audio::Update(float realSeconds) {
  // Decoding comes before the mix that needs it. The amount is twice the frame time but at least a
  // quarter second: a frame of 0.5 s asks for 1 s.
  audio_detail::DecodeAhead(std::max(0.25, 2.0 * realSeconds));
  HandOver();
  auto& o = O();
  if (o.output == Output::Virtual && realSeconds > 0) {
    // The fraction of a frame is carried over so the clock does not drift: updates of 1 ms owe
    // 44.1 frames, mix 44 and keep 0.1.
    o.owedFrames += static_cast<double>(realSeconds) * kSampleRate;
    auto frames = static_cast<int64_t>(o.owedFrames);
    o.owedFrames -= static_cast<double>(frames);
    constexpr int kChunk = 1024;
    o.scratch.resize(2 * kChunk);
    // The samples are thrown away; mixing is what moves positions, delays and chains on. Chunks
    // bound the scratch buffer: 1500 frames run as 1024 and 476.
    while (frames > 0) {
      int n = static_cast<int>(std::min<int64_t>(frames, kChunk));
      Mixer::Get().Mix(o.scratch.data(), n);
      frames -= n;
    }
  }
  // Runs after the virtual mix, so a clip that took over in it becomes the source's clip in this
  // same update.
  audio_detail::ObserveSources();
}

Audio::Output Audio::CurrentOutput() { return O().output; }

bool Audio::Sounding() {
  return O().output == Output::Device && Mixer::Get().LastMixAudible();
}

void Audio::SetMasterVolume(float volume) {
  Mixer::Get().masterVolume.store(std::clamp(volume, 0.f, 1.f), std::memory_order_relaxed);
}

float Audio::MasterVolume() { return Mixer::Get().masterVolume; }

// Mixes on the caller's demand, whatever the output, and leaves the virtual clock's owed frames
// alone. `out` must hold two floats per frame.
void Audio::Render(float* out, int frames) {
  audio_detail::DecodeAhead(std::max(0.25, 2.0 * frames / kSampleRate));
  HandOver();
  Mixer::Get().Mix(out, frames);
  audio_detail::ObserveSources();
}

}  // namespace engine
