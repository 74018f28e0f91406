// A sound in memory, converted once to the mixer's format (44100 Hz, 16-bit, mono or stereo). Files are
// read at once (so lengths are known) and converted on a worker thread after the first frame; the
// first use of the samples waits for (or does) that conversion. An Ogg Vorbis clip played before
// it is converted starts at once and is decoded while it plays.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Task;

namespace audio_detail {
struct ClipData;
class OggDecoder;
}

class AudioClip {
 public:
  /// A WAV (any format SDL reads) or Ogg Vorbis file, cached by path. A missing or unreadable
  /// file logs once and yields an empty clip (length 0) that plays as silence; never null. A file
  /// on its way (ArrivingFiles) plays as silence until it arrives and then as itself.
  static std::shared_ptr<const AudioClip> Load(const std::string& path);
  /// A clip from samples made in code: `frames` frames of `channels` interleaved floats at `rate`.
  static std::shared_ptr<const AudioClip> FromSamples(const std::string& name, const float* interleaved,
                                                      int64_t frames, int channels, int rate);
  /// Forgets the file cache (test tear-down); clips in use stay valid.
  static void ClearCache();

  const std::string& name() const { return name_; }
  /// Seconds.
  float length() const;
  /// Frames at the mixer's rate.
  int64_t frames() const;
  /// False for a file that could not be read.
  bool IsValid() const { return valid_; }
  /// The converted samples as stereo (2 × frames floats). Mono sounds are kept mono for the
  /// mixer; the stereo copy is made on the first call.
  const float* samples() const;

  /// The samples for the mixer; waits for a WAV's conversion under way. An Ogg Vorbis clip not
  /// decoded yet comes back with its first quarter second decoded and the rest following (DecodeAhead,
  /// the workers). Main thread.
  const std::shared_ptr<const audio_detail::ClipData>& data() const;

 private:
  friend struct AudioClipMaker;
  std::string name_;
  bool valid_ = false;
  int64_t frames_ = 0;
  mutable std::shared_ptr<const audio_detail::ClipData> data_;
  mutable std::shared_ptr<Task> conversion_;  // fills converted_; null once taken
  std::shared_ptr<std::shared_ptr<audio_detail::ClipData>> converted_;
  mutable std::shared_ptr<audio_detail::OggDecoder> decoder_;  // null once it has decoded all
  mutable std::vector<float> stereo_;
};

}  // namespace engine
