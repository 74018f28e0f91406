#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <SDL.h>

#include "engine/arriving_files.h"
#include "fixture.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Clips are kept as 16-bit samples: a mix is exact to one step of those.
constexpr float kSampleStep = 1.f / 32768;

/// A 16-bit PCM WAV file with `channels` interleaved samples per frame.
void WriteWav(const fs::path& path, int rate, int channels, const std::vector<int16_t>& samples) {
  std::ofstream f(path, std::ios::binary);
  auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
  uint32_t bytes = static_cast<uint32_t>(samples.size() * 2);
  f.write("RIFF", 4);
  u32(36 + bytes);
  f.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(static_cast<uint16_t>(channels));
  u32(static_cast<uint32_t>(rate));
  u32(static_cast<uint32_t>(rate * channels * 2));
  u16(static_cast<uint16_t>(channels * 2));
  u16(16);
  f.write("data", 4);
  u32(bytes);
  f.write(reinterpret_cast<const char*>(samples.data()), bytes);
}

/// A clip made in code at the mixer's rate: stereo, both sides `value(i)` for frame i.
template <class F>
std::shared_ptr<const AudioClip> MakeClip(const std::string& name, int frames, F value) {
  std::vector<float> s(static_cast<size_t>(frames) * 2);
  for (int i = 0; i < frames; ++i) s[2 * i] = s[2 * i + 1] = value(i);
  return AudioClip::FromSamples(name, s.data(), frames, 2, Audio::kSampleRate);
}

std::shared_ptr<const AudioClip> Constant(float v, int frames) {
  return MakeClip("dc", frames, [v](int) { return v; });
}

AudioSource* Source(const std::string& name = "Speaker") {
  auto* s = GameObject::Create(name)->AddComponent<AudioSource>();
  s->playOnAwake = false;
  return s;
}

/// The left channel of the next `frames` of the mix, rendered in pieces of `chunk` frames so
/// that clip boundaries fall inside buffers.
std::vector<float> RenderLeft(int frames, int chunk = 256) {
  std::vector<float> left;
  std::vector<float> buf(2 * static_cast<size_t>(chunk));
  for (int done = 0; done < frames; done += chunk) {
    int n = std::min(chunk, frames - done);
    Audio::Render(buf.data(), n);
    for (int i = 0; i < n; ++i) left.push_back(buf[2 * i]);
  }
  return left;
}

class AudioTest : public SystemsTest {
 protected:
  void SetUp() override {
    SystemsTest::SetUp();
    dir_ = fs::temp_directory_path() / ("audio_test_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    Audio::Init(false);
  }
  void TearDown() override {
    ArrivingFiles::Reset();
    fs::remove_all(dir_);
    SystemsTest::TearDown();
  }
  fs::path dir_;
};

}  // namespace

TEST_F(AudioTest, WavFilesLoadConvertedWithTheirLengthAndMissingOnesPlaySilence) {
  // 0.5 s of mono at 22050 Hz becomes 22050 stereo frames at the mixer's rate.
  std::vector<int16_t> mono(11025);
  for (size_t i = 0; i < mono.size(); ++i) mono[i] = static_cast<int16_t>(std::lround(12000 * std::sin(i * 0.05)));
  WriteWav(dir_ / "voice.wav", 22050, 1, mono);
  auto clip = AudioClip::Load((dir_ / "voice.wav").string());
  ASSERT_TRUE(clip->IsValid());
  EXPECT_EQ(clip->frames(), 22050);
  EXPECT_FLOAT_EQ(clip->length(), 0.5f);
  EXPECT_EQ(clip->name(), "voice");
  EXPECT_EQ(clip, AudioClip::Load((dir_ / "voice.wav").string()));  // cached
  EXPECT_EQ(clip->samples()[2000], clip->samples()[2001]);          // mono on both sides
  EXPECT_NEAR(clip->samples()[2 * 2000], 12000.f / 32768 * std::sin(1000 * 0.05), 0.02);

  // Stereo at the mixer's rate keeps its samples as they are.
  WriteWav(dir_ / "stereo.wav", 44100, 2, {16384, -16384, 8192, 0, -32768, 32767});
  auto stereo = AudioClip::Load((dir_ / "stereo.wav").string());
  ASSERT_EQ(stereo->frames(), 3);
  EXPECT_FLOAT_EQ(stereo->samples()[0], 0.5f);
  EXPECT_FLOAT_EQ(stereo->samples()[1], -0.5f);
  EXPECT_FLOAT_EQ(stereo->samples()[2], 0.25f);
  EXPECT_FLOAT_EQ(stereo->samples()[4], -1.f);

  // Missing and broken files: an empty clip, never null, and the source stays quiet.
  std::ofstream(dir_ / "broken.wav") << "RIFF but not really";
  for (auto* name : {"absent.wav", "broken.wav"}) {
    auto bad = AudioClip::Load((dir_ / name).string());
    ASSERT_TRUE(bad);
    EXPECT_FALSE(bad->IsValid());
    EXPECT_EQ(bad->length(), 0.f);
    auto* s = Source();
    s->clip = bad;
    s->Play();
    auto out = RenderLeft(512);
    EXPECT_FALSE(s->isPlaying());
    for (float v : out) ASSERT_EQ(v, 0.f);
  }
}

// A sound whose file comes after the start (the browser fetches the voices after its first
// frame): silent while it is on its way, then the very clip the scene holds plays the file.
TEST_F(AudioTest, AFileOnItsWayPlaysAsSilenceUntilItArrivesThenAsItself) {
  const std::string late = (dir_ / "late.ogg").string(), never = (dir_ / "never.ogg").string();
  ArrivingFiles::Expect({late, never});
  auto clip = AudioClip::Load(late);
  auto lost = AudioClip::Load(never);
  EXPECT_EQ(clip->frames(), 0);
  EXPECT_EQ(clip, AudioClip::Load(late));  // one clip for the file, before and after it comes
  auto* s = Source();
  s->clip = clip;
  s->Play();
  for (float v : RenderLeft(512)) ASSERT_EQ(v, 0.f);

  fs::copy_file("assets/audio/sfx/coins_refused.ogg", late);
  ArrivingFiles::AllArrived();
  ASSERT_TRUE(clip->IsValid());
  EXPECT_EQ(clip->frames(), Audio::kSampleRate / 2);
  EXPECT_EQ(clip, AudioClip::Load(late));
  s->Play();
  float peak = 0;
  for (float v : RenderLeft(Audio::kSampleRate / 4)) peak = std::max(peak, std::fabs(v));
  EXPECT_GT(peak, 0.3f);

  // One that never came stays an empty clip, as any missing file, and is not waited for again.
  EXPECT_FALSE(lost->IsValid());
  EXPECT_EQ(lost->frames(), 0);
  EXPECT_FALSE(ArrivingFiles::IsExpected(never));
}

TEST_F(AudioTest, OggVorbisFilesKnowTheirLengthAtOnceAndDecodeWhenPlayed) {
  // A shipped sound: exactly half a second at 22050 Hz, so 22050 frames at the mixer's rate.
  auto clip = AudioClip::Load("assets/audio/sfx/coins_refused.ogg");
  ASSERT_TRUE(clip->IsValid());
  EXPECT_EQ(clip->frames(), Audio::kSampleRate / 2);  // from the headers, before any decoding
  auto* s = Source();
  s->clip = clip;
  s->Play();
  auto out = RenderLeft(Audio::kSampleRate / 2 + 256);
  float peak = 0;
  for (float v : out) peak = std::max(peak, std::fabs(v));
  EXPECT_GT(peak, 0.3f);
  EXPECT_FALSE(s->isPlaying());
  for (size_t i = Audio::kSampleRate / 2; i < out.size(); ++i) ASSERT_EQ(out[i], 0.f) << "past the end at " << i;
  EXPECT_FLOAT_EQ(clip->samples()[2 * 1000], clip->samples()[2 * 1000 + 1]);  // mono on both sides

  // Ogg's magic with no Vorbis stream behind it: an empty clip, as for a broken WAV.
  std::ofstream(dir_ / "broken.ogg") << "OggS and then nothing a decoder could use";
  auto bad = AudioClip::Load((dir_ / "broken.ogg").string());
  ASSERT_TRUE(bad);
  EXPECT_FALSE(bad->IsValid());
  EXPECT_EQ(bad->frames(), 0);
}

// Music starts before it is decoded and is decoded while it plays: what the mixer plays is the
// same as the whole file decoded at once, with no gap where one piece of decoding met the next.
TEST_F(AudioTest, MusicPlayedWhileItIsDecodedSoundsAsDecodedWhole) {
  const std::string music = "assets/audio/music/menu_loop.ogg";
  auto whole = AudioClip::Load(music);
  std::vector<float> expected(whole->samples(), whole->samples() + 2 * whole->frames());
  AudioClip::ClearCache();
  auto streamed = AudioClip::Load(music);
  ASSERT_NE(streamed, whole);
  ASSERT_EQ(streamed->frames(), whole->frames());
  auto* s = Source();
  s->clip = streamed;
  s->loop = true;
  s->Play();
  // Past the end and round the loop, in buffers of a device's size.
  const int frames = static_cast<int>(streamed->frames()) + Audio::kSampleRate;
  auto out = RenderLeft(frames, 1024);
  for (int i = 0; i < frames; ++i)
    ASSERT_NEAR(out[i], expected[2 * (i % streamed->frames())], 1e-4f) << "frame " << i;
}

TEST_F(AudioTest, PlayingAdvancesWithTheClockAndStopsAtTheEnd) {
  auto* s = Source();
  s->clip = Constant(0.1f, Audio::kSampleRate);  // 1 s
  s->Play();
  EXPECT_TRUE(s->isPlaying());  // at once, before the mixer has heard of it
  EXPECT_EQ(s->time(), 0.f);
  Audio::Update(0.25f);
  Audio::Update(0.25f);
  EXPECT_FLOAT_EQ(s->time(), 0.5f);
  s->Pause();
  EXPECT_FALSE(s->isPlaying());
  Audio::Update(0.3f);
  EXPECT_FLOAT_EQ(s->time(), 0.5f);
  s->UnPause();
  Audio::Update(0.25f);
  EXPECT_FLOAT_EQ(s->time(), 0.75f);
  EXPECT_TRUE(s->isPlaying());
  Audio::Update(0.3f);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(s->time(), 0.f);

  // Looping wraps; PlayDelayed waits; Stop ends it all; SetTime seeks.
  s->loop = true;
  s->Play();
  Audio::Update(1.25f);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(s->time(), 0.25f, 1e-4);
  s->SetTime(0.9f);
  Audio::Update(0.05f);
  EXPECT_NEAR(s->time(), 0.95f, 1e-4);
  s->Stop();
  EXPECT_FALSE(s->isPlaying());
  s->PlayDelayed(0.5f);
  Audio::Update(0.4f);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_EQ(s->time(), 0.f);
  Audio::Update(0.2f);
  EXPECT_NEAR(s->time(), 0.1f, 1e-4);

  // With SDL's dummy driver (as here) the device is the frame clock too.
  Audio::Init(true);
  EXPECT_EQ(Audio::CurrentOutput(), Audio::Output::Virtual);
}

TEST_F(AudioTest, OneShotsOverlapEachOtherAndTheClipAtTheSourceVolume) {
  auto* s = Source();
  s->clip = Constant(0.1f, 4000);
  s->volume = 0.5f;
  s->Play();
  s->PlayOneShot(Constant(0.2f, 1000));
  s->PlayOneShot(Constant(0.4f, 2000), 0.5f);
  EXPECT_TRUE(s->isPlaying());
  auto out = RenderLeft(5000);
  // 0.5 × (0.1 + 0.2 + 0.4 × 0.5), then the short one ends, then the next, then the clip.
  EXPECT_NEAR(out[0], 0.25f, kSampleStep);
  EXPECT_NEAR(out[999], 0.25f, kSampleStep);
  EXPECT_NEAR(out[1000], 0.15f, kSampleStep);
  EXPECT_NEAR(out[1999], 0.15f, kSampleStep);
  EXPECT_NEAR(out[2000], 0.05f, kSampleStep);
  EXPECT_NEAR(out[3999], 0.05f, kSampleStep);
  EXPECT_EQ(out[4000], 0.f);
  EXPECT_FALSE(s->isPlaying());

  // Play again restarts the clip but leaves a running one-shot alone; Stop silences both.
  s->volume = 1;
  s->PlayOneShot(Constant(0.2f, 4000));
  RenderLeft(100);
  s->Play();
  out = RenderLeft(100);
  EXPECT_NEAR(out[0], 0.3f, kSampleStep);
  s->Stop();
  out = RenderLeft(100);
  EXPECT_EQ(out[0], 0.f);
}

TEST_F(AudioTest, PitchChangesThePlaybackRate) {
  const int n = 4000;
  auto* s = Source();
  s->clip = MakeClip("ramp", n, [](int i) { return i / 8000.f; });
  s->pitch = 0.5f;
  s->Play();
  auto out = RenderLeft(2 * n + 10);
  for (int k = 0; k < n - 1; ++k) {
    ASSERT_NEAR(out[2 * k], k / 8000.f, kSampleStep) << k;
    ASSERT_NEAR(out[2 * k + 1], (k + 0.5f) / 8000.f, kSampleStep) << k;  // halfway between two frames
  }
  EXPECT_EQ(out[2 * n + 5], 0.f);  // twice as long, then done

  // Time advances at the clip's rate: half a second of a slowed clip per second heard.
  s->clip = Constant(0.1f, Audio::kSampleRate * 2);
  s->Play();
  Audio::Update(1.f);
  EXPECT_NEAR(s->time(), 0.5f, 1e-4);
  s->pitch = 1;
  Audio::Update(0.5f);
  EXPECT_NEAR(s->time(), 1.f, 2e-3);  // the change lands at the next mix
}

TEST_F(AudioTest, ANextClipAndADelayedSourceFollowWithoutAGap) {
  const int introFrames = 1000, loopFrames = 300;
  auto intro = MakeClip("intro", introFrames, [](int i) { return 0.5f + i / 4000.f; });
  auto loopClip = MakeClip("loop", loopFrames, [](int i) { return -0.5f + i / 4000.f; });
  auto expected = [&](int frame) {
    if (frame < introFrames) return 0.5f + frame / 4000.f;
    return -0.5f + ((frame - introFrames) % loopFrames) / 4000.f;
  };

  // One source: the loop follows the intro on the next sample and becomes its clip.
  auto* a = Source("A");
  a->clip = intro;
  a->Play();
  a->SetNextClip(loopClip, true);
  auto out = RenderLeft(introFrames + 3 * loopFrames + 7, 128);
  for (size_t i = 0; i < out.size(); ++i) ASSERT_NEAR(out[i], expected(static_cast<int>(i)), kSampleStep) << "frame " << i;
  EXPECT_EQ(a->clip, loopClip);
  EXPECT_TRUE(a->loop);
  EXPECT_TRUE(a->isPlaying());
  a->Stop();
  RenderLeft(10);

  // Two sources started in one frame: the intro on A, the loop on B delayed by the intro's
  // length, as the in-game music does.
  auto* b = Source("B");
  a->clip = intro;
  a->loop = false;
  b->clip = loopClip;
  b->loop = true;
  a->Play();
  b->PlayDelayed(intro->length());
  out = RenderLeft(introFrames + 2 * loopFrames, 192);
  for (size_t i = 0; i < out.size(); ++i) ASSERT_NEAR(out[i], expected(static_cast<int>(i)), kSampleStep) << "frame " << i;
}

TEST_F(AudioTest, DestroyedAndDisabledSourcesFallSilentAndCopiesPlayOnTheirOwn) {
  auto* s = Source();
  s->clip = Constant(0.2f, 10000);
  s->loop = true;
  s->playOnAwake = true;
  auto* copyObject = Instantiate(s->gameObject());  // wakes, and plays on awake
  auto* copy = copyObject->GetComponent<AudioSource>();
  EXPECT_TRUE(copy->isPlaying());
  EXPECT_FALSE(s->isPlaying());
  s->Play();
  auto out = RenderLeft(64);
  EXPECT_NEAR(out[10], 0.4f, kSampleStep);

  copyObject->SetActive(false);
  out = RenderLeft(64);
  EXPECT_NEAR(out[10], 0.2f, kSampleStep);

  Destroy(s->gameObject());
  World::Get().FlushDestroyed();
  out = RenderLeft(64);
  EXPECT_EQ(out[10], 0.f);
}

TEST_F(AudioTest, WithoutADeviceNothingIsHeard) {
  auto* s = Source();
  s->clip = Constant(0.5f, 4096);
  s->Play();
  EXPECT_EQ(RenderLeft(256)[100], 0.5f);
  EXPECT_FALSE(Audio::Sounding());
}

TEST_F(AudioTest, ADeviceThreadPullsTheMix) {
  // SDL's disk driver is a real device thread that writes what it hears to a file.
  Audio::Shutdown();
  std::string file = (dir_ / "out.raw").string();
  const char* previous = std::getenv("SDL_AUDIODRIVER");
  std::string saved = previous ? previous : "";
  ::setenv("SDL_AUDIODRIVER", "disk", 1);
  ::setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  ::setenv("SDL_DISKAUDIODELAY", "5", 1);
  Audio::Init(true);
  bool device = Audio::CurrentOutput() == Audio::Output::Device;
  if (device) {
    auto* s = Source();
    s->clip = Constant(0.5f, Audio::kSampleRate / 5);
    s->Play();
    Audio::Update(0);
    // Waits for the device, however slow the machine: nothing here measures speed.
    bool sounded = false;
    for (int i = 0; i < 1000 && s->isPlaying(); ++i) {
      sounded = sounded || Audio::Sounding();
      SDL_Delay(10);
    }
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(sounded) << "the clip was heard, so the frame loop must keep its frames short meanwhile";
    // The clip over, the next buffers are silence again.
    bool silent = false;
    for (int i = 0; i < 1000 && !silent; ++i) {
      silent = !Audio::Sounding();
      SDL_Delay(10);
    }
    EXPECT_TRUE(silent);
  }
  Audio::Shutdown();
  if (saved.empty()) ::unsetenv("SDL_AUDIODRIVER");
  else ::setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
  if (!device) GTEST_SKIP() << "SDL has no disk audio driver here";
  std::ifstream in(file, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<float> heard(bytes.size() / sizeof(float));
  std::memcpy(heard.data(), bytes.data(), heard.size() * sizeof(float));
  int loud = 0;
  for (float v : heard) loud += std::fabs(v - 0.5f) < 1e-3;
  EXPECT_GE(loud, Audio::kSampleRate / 5 * 2 - 4);  // both channels of every frame
}
