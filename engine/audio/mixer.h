// Inside the sound system: the mixer shared by the main thread and the audio thread.
//
// The main thread queues commands (per source "channel") during a frame and hands them over in
// one batch; the mixer applies a batch at the start of a mix, so a frame's commands all take
// effect on the same sample. After each mix it publishes a status per channel for the main
// thread to read. One mutex guards the hand-over, the voices and the status; the audio thread
// holds it only for the few microseconds of one mix.
#pragma once
#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace engine::audio_detail {

struct ClipData {
  // `channels` interleaved (1: the same on both sides), 44100 Hz, 16-bit: the files themselves
  // are no finer, and it is half the memory of floats.
  std::vector<int16_t> samples;
  int64_t frames = 0;
  int channels = 2;
  // A clip still being decoded (long music) plays while it is: only its first `ready` frames
  // are there, and the rest reads as silence until the decoder has written it.
  bool streaming = false;
  std::atomic<int64_t> ready{0};
  int64_t Available() const { return streaming ? ready.load(std::memory_order_acquire) : frames; }
  float Left(int64_t f) const { return f < Available() ? ToFloat(samples[channels * f]) : 0.f; }
  float Right(int64_t f) const { return f < Available() ? ToFloat(samples[channels * f + channels - 1]) : 0.f; }

  static float ToFloat(int16_t s) { return s * (1.f / 32768); }
  /// Rounded, and held at full scale rather than wrapped.
  static int16_t FromFloat(float x) {
    float scaled = x * 32768.f;
    if (!(scaled > -32768.f)) return -32768;  // also NaN
    if (scaled >= 32767.f) return 32767;
    return static_cast<int16_t>(std::lrintf(scaled));
  }
  /// Stores `count` floats from `from` at sample index `at`.
  void Store(size_t at, const float* from, size_t count) {
    for (size_t i = 0; i < count; ++i) samples[at + i] = FromFloat(from[i]);
  }
};

/// Main thread, once per frame before mixing: every clip being played while it is decoded gets
/// about `seconds` more of its samples, so playback never catches up with its decoder.
void DecodeAhead(double seconds);

struct Command {
  enum Kind { Start, StopAll, Params, Loop, Pause, Seek, SetNext, Remove } kind = Start;
  uint64_t channel = 0;
  uint64_t seq = 0;
  std::shared_ptr<const ClipData> clip;
  int64_t delayFrames = 0;
  bool isMain = true;     // Start: the source's own clip (else a one-shot)
  bool flag = false;      // Start/SetNext/Loop: loop; Pause: paused; Params: mute
  float volume = 1, pitch = 1;
  float volumeScale = 1;  // Start: one-shot scale
  double position = 0;    // Seek, Start: frames into the clip
};

struct ChannelStatus {
  uint64_t appliedSeq = 0;
  bool mainActive = false;   // the main voice plays or waits for its delay
  double mainPosition = 0;   // frames into the main voice's clip
  uint64_t lastChainedSeq = 0;  // the SetNext command whose clip took over last
  int activeVoices = 0;
};

class Mixer {
 public:
  static Mixer& Get();

  /// Main thread: queue for the next hand-over.
  void Push(Command c);
  /// Main thread: hands the queued commands to the mixer.
  void Flush();
  /// Any thread (the audio callback): applies handed-over commands and mixes `frames`.
  void Mix(float* out, int frames);
  /// Main thread: the last published status of a channel (false if it never played).
  bool Status(uint64_t channel, ChannelStatus& out);
  /// Drops every voice and channel (shutdown, tests).
  void Reset();
  /// Any thread: the last mix put out something other than silence.
  bool LastMixAudible() const { return lastMixAudible_.load(std::memory_order_relaxed); }

  std::atomic<float> masterVolume{1.f};

 private:
  struct Channel {
    float volume = 1, pitch = 1;
    bool mute = false, paused = false;
    float lastGain = -1;  // for a short ramp between mixes, so volume steps do not click
    float gainFrom = 1, gainTo = 1;
    uint64_t appliedSeq = 0;
    uint64_t lastChainedSeq = 0;
  };
  struct Voice {
    uint64_t channel = 0;
    std::shared_ptr<const ClipData> clip, next;
    bool loop = false, nextLoop = false;
    bool isMain = false;
    double pos = 0;
    int64_t delay = 0;
    float volumeScale = 1;
    uint64_t nextSeq = 0;
    bool finished = false;
  };
  void Apply(const Command& c);
  Voice* MainVoice(uint64_t channel);
  void TakeNext(Voice& v);

  std::vector<Command> pending_;  // main thread only
  std::mutex mutex_;
  std::vector<Command> handed_;  // guarded
  std::unordered_map<uint64_t, Channel> channels_;
  std::vector<Voice> voices_;
  std::unordered_map<uint64_t, ChannelStatus> status_;
  std::atomic<bool> lastMixAudible_{false};
};

}  // namespace engine::audio_detail
