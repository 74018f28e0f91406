// The sound system: one mixer, 44100 Hz stereo float, fed by every AudioSource.
//
// With a sound device, SDL's audio thread pulls the mix. Without one (no device, or SDL's dummy
// driver as in headless runs and tests) a virtual clock takes its place: Audio::Update() mixes
// the frame's real time into nothing, so playback positions, isPlaying and clip ends behave the
// same, and repeat exactly under a fixed frame time.
//
// Everything a frame asks of sources (Play, Stop, volume changes...) reaches the mixer together
// at Audio::Update(), so two sources started in one frame start on the same sample: an intro on
// one source and PlayDelayed(intro length) on another line up without a gap. Main thread only,
// except the mixer's own thread.
#pragma once
#include <cstdint>

namespace engine::Audio {

constexpr int kSampleRate = 44100;
constexpr int kChannels = 2;

enum class Output {
  Virtual,  ///< no device: the mix advances with Audio::Update
  Device,   ///< an SDL audio device pulls the mix
};

/// Opens the default sound device, or the virtual clock when `useDevice` is false, when SDL's
/// driver is the dummy one, or when no device can be opened (logged). Safe to call twice.
void Init(bool useDevice = true);
/// Stops every sound and closes the device. Sources keep working on the virtual clock.
void Shutdown();
/// Once per frame, after the behaviour and the animations: hands the frame's requests to the
/// mixer, notes which clips ended or chained, and on the virtual clock mixes the frame's
/// `realSeconds` (the frame loop passes Time::unscaledDeltaTime).
void Update(float realSeconds);
Output CurrentOutput();
/// A sound device is open and its last buffer was not silence: the player hears something now.
/// False before the device first asks for sound (a page whose audio waits for a first tap).
bool Sounding();

/// Multiplies everything (0..1).
void SetMasterVolume(float volume);
float MasterVolume();

/// Tests and tools: hands pending requests over and mixes the next `frames` stereo frames into
/// `out` (2 × frames floats), as the device would hear them. With a device open this steals
/// those samples from it.
void Render(float* out, int frames);

}  // namespace engine::Audio
