// Sound files into mixer-ready samples: WAV through SDL, Ogg Vorbis through libvorbisfile, both
// converted by SDL's audio stream to 44100 Hz (mono stays mono, anything else becomes stereo) and
// kept as 16-bit samples.
// Loading reads the file and its header only; the samples are made later (see AudioClipMaker::Later).
#include "engine/audio/audio_clip.h"

#include <SDL.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "engine/assets.h"
#include "engine/audio/audio.h"
#include "engine/audio/mixer.h"
#include "engine/arriving_files.h"
#include "engine/log.h"
#include "engine/startup_profile.h"
#include "engine/worker_pool.h"

namespace engine {

using audio_detail::ClipData;

namespace {
std::unordered_map<std::string, std::shared_ptr<const AudioClip>>& Cache() {
  static auto* cache = new std::unordered_map<std::string, std::shared_ptr<const AudioClip>>;
  return *cache;
}
}  // namespace

struct AudioClipMaker {
  static std::shared_ptr<const AudioClip> Make(std::string name, std::shared_ptr<const ClipData> data, bool valid) {
    auto clip = std::make_shared<AudioClip>();
    clip->name_ = std::move(name);
    clip->data_ = data ? std::move(data) : std::make_shared<ClipData>();
    clip->frames_ = clip->data_->frames;
    clip->valid_ = valid;
    return clip;
  }

  // A file still on its way plays as silence until it arrives, then as itself: the clip everyone
  // holds takes the loaded one's place.
  static std::shared_ptr<const AudioClip> Arriving(const std::string& path, std::string name) {
    auto clip = std::make_shared<AudioClip>();
    clip->name_ = std::move(name);
    clip->data_ = std::make_shared<ClipData>();
    ArrivingFiles::WhenArrived(path, [clip, path] {
      Cache().erase(path);
      auto loaded = AudioClip::Load(path);
      *clip = *loaded;
      for (auto& [key, cached] : Cache())
        if (cached == loaded) cached = clip;
    });
    return clip;
  }

  // A clip whose samples `convert` makes on a worker; `frames` is known already.
  static std::shared_ptr<const AudioClip> Later(std::string name, int64_t frames,
                                                std::function<std::shared_ptr<ClipData>()> convert) {
    auto clip = std::make_shared<AudioClip>();
    clip->name_ = std::move(name);
    clip->frames_ = frames;
    clip->valid_ = true;
    auto out = std::make_shared<std::shared_ptr<ClipData>>();
    clip->converted_ = out;
    // Sounds wait for the first frame: whatever plays at once is converted when it is played.
    clip->conversion_ = WorkerPool::Run(
        [out, convert = std::move(convert)] {
          StartupProfile::Scope timing(StartupProfile::DecodeAudio);
          *out = convert();
        },
        WorkerPool::Priority::AfterStart);
    return clip;
  }

  // An Ogg Vorbis clip: the workers decode it after the first frame, or playing it starts it.
  static std::shared_ptr<const AudioClip> Streamed(std::string name, int64_t frames,
                                                   std::shared_ptr<audio_detail::OggDecoder> decoder);
  static void DecodeLater(std::weak_ptr<audio_detail::OggDecoder> later, WorkerPool::Priority priority);
};

namespace {

namespace fs = std::filesystem;

/// Any SDL sample layout to the mixer's. The frame count follows the source's duration exactly,
/// so a clip's length does not depend on the resampler's edges.
std::shared_ptr<ClipData> Convert(const void* bytes, size_t size, SDL_AudioFormat format, int channels, int rate,
                                  int64_t sourceFrames, std::string& error) {
  auto data = std::make_shared<ClipData>();
  if (channels <= 0 || rate <= 0) {
    error = "bad sample layout";
    return nullptr;
  }
  const int64_t frames = static_cast<int64_t>(
      std::llround(static_cast<double>(sourceFrames) * Audio::kSampleRate / static_cast<double>(rate)));
  // Mono stays mono (the mixer plays it on both sides): half the memory of a stereo copy.
  const int outChannels = channels == 1 ? 1 : 2;
  data->frames = frames;
  data->channels = outChannels;
  data->samples.assign(static_cast<size_t>(frames) * outChannels, 0);
  if (frames == 0) return data;
  if (format == AUDIO_F32SYS && channels == outChannels && rate == Audio::kSampleRate) {
    data->Store(0, static_cast<const float*>(bytes), std::min(size / sizeof(float), data->samples.size()));
    return data;
  }
  SDL_AudioStream* stream = SDL_NewAudioStream(format, static_cast<Uint8>(channels), rate, AUDIO_F32SYS,
                                               static_cast<Uint8>(outChannels), Audio::kSampleRate);
  if (!stream) {
    error = SDL_GetError();
    return nullptr;
  }
  bool ok = SDL_AudioStreamPut(stream, bytes, static_cast<int>(size)) == 0 && SDL_AudioStreamFlush(stream) == 0;
  std::vector<float> out;
  if (ok) {
    int available = SDL_AudioStreamAvailable(stream);
    out.resize(static_cast<size_t>(available) / sizeof(float));
    int got = SDL_AudioStreamGet(stream, out.data(), available);
    if (got < 0) ok = false;
    else out.resize(static_cast<size_t>(got) / sizeof(float));
  }
  if (!ok) error = SDL_GetError();
  SDL_FreeAudioStream(stream);
  if (!ok) return nullptr;
  data->Store(0, out.data(), std::min(out.size(), data->samples.size()));
  return data;
}

std::shared_ptr<const AudioClip> LoadWav(const std::string& path, const std::string& name, std::string& error) {
  SDL_AudioSpec wav;
  Uint8* buffer = nullptr;
  Uint32 length = 0;
  {
    StartupProfile::Scope timing(StartupProfile::ReadFiles);
    if (!SDL_LoadWAV(path.c_str(), &wav, &buffer, &length)) {
      error = SDL_GetError();
      return nullptr;
    }
  }
  int frameBytes = SDL_AUDIO_BITSIZE(wav.format) / 8 * wav.channels;
  int64_t frames = frameBytes > 0 ? length / frameBytes : 0;
  if (wav.channels <= 0 || wav.freq <= 0) {
    SDL_FreeWAV(buffer);
    error = "bad sample layout";
    return nullptr;
  }
  const int64_t mixerFrames = static_cast<int64_t>(
      std::llround(static_cast<double>(frames) * Audio::kSampleRate / static_cast<double>(wav.freq)));
  std::shared_ptr<Uint8> bytes(buffer, SDL_FreeWAV);
  return AudioClipMaker::Later(name, mixerFrames, [bytes, length, wav, frames, name] {
    std::string why;
    auto data = Convert(bytes.get(), length, wav.format, wav.channels, wav.freq, frames, why);
    if (!data) LogWarning("Audio: sound '" + name + "': " + why + "; it plays as silence");
    return data;
  });
}

// An Ogg Vorbis file held in memory, for libvorbisfile's reads and seeks.
struct OggBytes {
  std::vector<char> bytes;
  size_t at = 0;

  static size_t Read(void* out, size_t size, size_t count, void* self) {
    auto* m = static_cast<OggBytes*>(self);
    size_t n = std::min(size * count, m->bytes.size() - m->at);
    std::memcpy(out, m->bytes.data() + m->at, n);
    m->at += n;
    return size ? n / size : 0;
  }
  static int Seek(void* self, ogg_int64_t offset, int whence) {
    auto* m = static_cast<OggBytes*>(self);
    ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<ogg_int64_t>(m->at)
                                                                 : static_cast<ogg_int64_t>(m->bytes.size());
    ogg_int64_t to = base + offset;
    if (to < 0 || to > static_cast<ogg_int64_t>(m->bytes.size())) return -1;
    m->at = static_cast<size_t>(to);
    return 0;
  }
  static long Tell(void* self) { return static_cast<long>(static_cast<OggBytes*>(self)->at); }

  /// Opens the stream from the start; false (with `error`) when it is not Ogg Vorbis.
  bool Open(OggVorbis_File& vf, std::string& error) {
    at = 0;
    ov_callbacks io{&OggBytes::Read, &OggBytes::Seek, nullptr, &OggBytes::Tell};
    if (ov_open_callbacks(this, &vf, nullptr, 0, io) != 0) {
      error = "not an Ogg Vorbis file";
      return false;
    }
    return true;
  }
};

}  // namespace

namespace audio_detail {

// Decodes one Ogg Vorbis file a piece at a time straight into its clip's samples, through a
// streaming resampler, publishing how far it got. The main thread (a clip being played) and a
// worker (decoding everything after the first frame) may both drive it: one at a time.
class OggDecoder {
 public:
  OggDecoder(std::string name, std::shared_ptr<OggBytes> file, int64_t frames)
      : name_(std::move(name)), file_(std::move(file)), data_(std::make_shared<ClipData>()) {
    data_->frames = frames;
    data_->streaming = true;
  }
  ~OggDecoder() { Close(); }

  /// Decodes about `sourceFrames` more frames of the file (all of it for a huge number).
  void DecodeSome(int64_t sourceFrames) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (done_) return;
    if (!opened_ && !Open()) return Finish();
    std::vector<float> interleaved;
    bool end = false;
    for (int64_t got = 0; got < sourceFrames;) {
      float** pcm = nullptr;
      int bitstream = 0;
      long n = ov_read_float(&vf_, &pcm, 4096, &bitstream);
      if (n == OV_HOLE) continue;  // a gap in the data: go on with what follows
      if (n < 0) LogWarning("Audio: sound '" + name_ + "': damaged Ogg Vorbis data; the rest plays as silence");
      if (n <= 0) {
        end = true;
        break;
      }
      interleaved.resize(static_cast<size_t>(n) * channels_);
      for (long i = 0; i < n; ++i)
        for (int c = 0; c < channels_; ++c) interleaved[i * channels_ + c] = pcm[c][i];
      SDL_AudioStreamPut(resampler_, interleaved.data(), static_cast<int>(interleaved.size() * sizeof(float)));
      got += n;
    }
    if (end) SDL_AudioStreamFlush(resampler_);
    // Whatever the resampler has ready goes into place; past the clip's length is dropped.
    int64_t room = (data_->frames - written_) * data_->channels;
    int available = SDL_AudioStreamAvailable(resampler_);
    size_t want = static_cast<size_t>(std::min<int64_t>(room, available / static_cast<int>(sizeof(float))));
    if (want > 0) {
      interleaved.resize(want);
      int bytes = SDL_AudioStreamGet(resampler_, interleaved.data(), static_cast<int>(want * sizeof(float)));
      if (bytes > 0) {
        size_t got = static_cast<size_t>(bytes) / sizeof(float);
        got -= got % static_cast<size_t>(data_->channels);
        data_->Store(static_cast<size_t>(written_ * data_->channels), interleaved.data(), got);
        written_ += static_cast<int64_t>(got) / data_->channels;
      }
    }
    data_->ready.store(written_, std::memory_order_release);
    if (end) Finish();
  }

  bool done() const { return done_.load(std::memory_order_acquire); }
  const std::shared_ptr<ClipData>& data() const { return data_; }

 private:
  bool Open() {
    std::string error;
    if (!file_->Open(vf_, error)) {
      LogWarning("Audio: sound '" + name_ + "': " + error + "; it plays as silence");
      return false;
    }
    opened_ = true;
    vorbis_info* info = ov_info(&vf_, -1);
    channels_ = info ? info->channels : 0;
    const int rate = info ? static_cast<int>(info->rate) : 0;
    const int outChannels = channels_ == 1 ? 1 : 2;  // mono stays mono: the mixer plays it on both sides
    if (channels_ > 0 && rate > 0)
      resampler_ = SDL_NewAudioStream(AUDIO_F32SYS, static_cast<Uint8>(channels_), rate, AUDIO_F32SYS,
                                      static_cast<Uint8>(outChannels), Audio::kSampleRate);
    if (!resampler_) {
      LogWarning("Audio: sound '" + name_ + "': cannot convert it (" + SDL_GetError() + "); it plays as silence");
      return false;
    }
    data_->channels = outChannels;
    data_->samples.assign(static_cast<size_t>(data_->frames) * outChannels, 0);
    return true;
  }
  // The rest (if anything failed) stays silent; the compressed copy is not needed again.
  void Finish() {
    Close();
    file_.reset();
    data_->ready.store(data_->frames, std::memory_order_release);
    done_.store(true, std::memory_order_release);
  }
  void Close() {
    if (resampler_) SDL_FreeAudioStream(resampler_);
    resampler_ = nullptr;
    if (opened_) ov_clear(&vf_);
    opened_ = false;
  }

  std::string name_;
  std::shared_ptr<OggBytes> file_;
  std::shared_ptr<ClipData> data_;
  std::mutex mutex_;
  OggVorbis_File vf_{};
  bool opened_ = false;
  int channels_ = 0;
  SDL_AudioStream* resampler_ = nullptr;
  int64_t written_ = 0;
  std::atomic<bool> done_{false};
};

namespace {
// Decoders of clips handed to the mixer before they were decoded (main thread).
std::vector<std::weak_ptr<OggDecoder>>& Playing() {
  static auto* playing = new std::vector<std::weak_ptr<OggDecoder>>;
  return *playing;
}
}  // namespace

void DecodeAhead(double seconds) {
  auto& playing = Playing();
  for (size_t i = 0; i < playing.size();) {
    auto decoder = playing[i].lock();
    if (decoder && !decoder->done()) {
      decoder->DecodeSome(static_cast<int64_t>(seconds * 48000));  // any source rate up to 48 kHz
      ++i;
    } else {
      playing[i] = playing.back();
      playing.pop_back();
    }
  }
}

}  // namespace audio_detail

std::shared_ptr<const AudioClip> AudioClipMaker::Streamed(std::string name, int64_t frames,
                                                          std::shared_ptr<audio_detail::OggDecoder> decoder) {
  auto clip = std::make_shared<AudioClip>();
  clip->name_ = std::move(name);
  clip->frames_ = frames;
  clip->valid_ = true;
  clip->decoder_ = decoder;
  DecodeLater(decoder, WorkerPool::Priority::AfterStart);
  return clip;
}

// A piece at a time, so a clip played meanwhile waits for one piece at most; each piece goes to
// the back of the workers' queue again, so a whole track never holds a worker while pictures
// for the screen wait.
void AudioClipMaker::DecodeLater(std::weak_ptr<audio_detail::OggDecoder> later, WorkerPool::Priority priority) {
  WorkerPool::Run(
      [later] {
        auto d = later.lock();
        if (!d || d->done()) return;
        {
          StartupProfile::Scope timing(StartupProfile::DecodeAudio);
          d->DecodeSome(12000);
        }
        if (!d->done()) DecodeLater(later, WorkerPool::Priority::Background);
      },
      priority);
}

namespace {

// Reads the file and its headers now, so the length is known; the samples come later.
std::shared_ptr<const AudioClip> LoadOgg(const std::string& path, const std::string& name, std::string& error) {
  auto file = std::make_shared<OggBytes>();
  {
    StartupProfile::Scope timing(StartupProfile::ReadFiles);
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      error = "unreadable";
      return nullptr;
    }
    file->bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  OggVorbis_File vf;
  if (!file->Open(vf, error)) return nullptr;
  vorbis_info* info = ov_info(&vf, -1);
  const int rate = info ? static_cast<int>(info->rate) : 0;
  const int channels = info ? info->channels : 0;
  const ogg_int64_t total = ov_pcm_total(&vf, -1);
  ov_clear(&vf);
  if (rate <= 0 || channels <= 0 || total < 0) {
    error = "bad sample layout";
    return nullptr;
  }
  const int64_t mixerFrames = static_cast<int64_t>(
      std::llround(static_cast<double>(total) * Audio::kSampleRate / static_cast<double>(rate)));
  return AudioClipMaker::Streamed(name, mixerFrames,
                                  std::make_shared<audio_detail::OggDecoder>(name, std::move(file), mixerFrames));
}

bool LooksLikeOgg(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  char magic[4] = {};
  in.read(magic, 4);
  return in.gcount() == 4 && std::memcmp(magic, "OggS", 4) == 0;
}

}  // namespace

std::shared_ptr<const AudioClip> AudioClip::Load(const std::string& path) {
  std::string full = CanonicalAssetPath(path);
  std::string key = full.empty() ? path : full;
  auto& cache = Cache();
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  std::string name = fs::path(path).stem().string();
  std::shared_ptr<const AudioClip> clip;
  std::string error;
  if (full.empty() && ArrivingFiles::IsExpected(path)) {
    clip = AudioClipMaker::Arriving(path, name);
  } else if (full.empty()) {
    error = "not found";
  } else if (LooksLikeOgg(full)) {
    clip = LoadOgg(full, name, error);
  } else {
    clip = LoadWav(full, name, error);
  }
  if (!clip) {
    LogWarning("Audio: sound '" + path + "': " + error + "; it plays as silence");
    clip = AudioClipMaker::Make(name, nullptr, false);
  }
  cache[key] = clip;
  return clip;
}

std::shared_ptr<const AudioClip> AudioClip::FromSamples(const std::string& name, const float* interleaved,
                                                        int64_t frames, int channels, int rate) {
  std::string error;
  auto data = frames > 0 && interleaved
                  ? Convert(interleaved, static_cast<size_t>(frames) * channels * sizeof(float), AUDIO_F32SYS,
                            channels, rate, frames, error)
                  : std::make_shared<ClipData>();
  if (!data) LogWarning("Audio: generated sound '" + name + "': " + error);
  bool valid = data != nullptr;
  return AudioClipMaker::Make(name, std::move(data), valid);
}

void AudioClip::ClearCache() { Cache().clear(); }

float AudioClip::length() const { return static_cast<float>(static_cast<double>(frames()) / Audio::kSampleRate); }
int64_t AudioClip::frames() const { return frames_; }
const float* AudioClip::samples() const {
  if (decoder_) decoder_->DecodeSome(INT64_MAX);  // all of it, for whoever reads the samples
  const auto& d = data();
  if (!d || d->samples.empty()) return nullptr;
  // A float stereo copy for whoever reads the samples themselves (tests, tools).
  if (stereo_.empty()) {
    stereo_.resize(static_cast<size_t>(d->frames) * 2);
    for (int64_t f = 0; f < d->frames; ++f) {
      stereo_[2 * f] = d->Left(f);
      stereo_[2 * f + 1] = d->Right(f);
    }
  }
  return stereo_.data();
}

const std::shared_ptr<const ClipData>& AudioClip::data() const {
  if (decoder_) {
    if (!decoder_->done()) {
      StartupProfile::Scope timing(StartupProfile::DecodeAudio);
      decoder_->DecodeSome(12000);  // the first quarter second (at any rate up to 48 kHz) at once
    }
    data_ = decoder_->data();
    auto& playing = audio_detail::Playing();
    if (decoder_->done()) decoder_.reset();
    else if (std::none_of(playing.begin(), playing.end(), [&](const auto& p) { return p.lock() == decoder_; }))
      playing.push_back(decoder_);
    return data_;
  }
  if (conversion_) {
    conversion_->RunOrWait();
    // A conversion that failed plays as silence of the same length (already logged).
    if (*converted_) data_ = std::move(*converted_);
    else data_ = std::make_shared<ClipData>();
    conversion_.reset();
  }
  return data_;
}

}  // namespace engine
