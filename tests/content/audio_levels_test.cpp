// Every shipped sound, checked without ears: something to hear, room below full scale (nothing
// clipped), and no DC offset (a lopsided wave thumps when it starts and stops, and eats headroom
// in the mix).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <vorbis/vorbisfile.h>

namespace {

namespace fs = std::filesystem;

struct Samples {
  std::vector<float> data;  ///< interleaved, in [-1, 1)
  int channels = 0;
  int rate = 0;
  std::string error;
};

uint32_t U32(const char* p) {
  return uint8_t(p[0]) | uint8_t(p[1]) << 8 | uint8_t(p[2]) << 16 | uint32_t(uint8_t(p[3])) << 24;
}
uint16_t U16(const char* p) { return uint16_t(uint8_t(p[0]) | uint8_t(p[1]) << 8); }

// The file's own samples, not the mixer's resampled copy: resampling smooths away the very peaks
// and offsets looked for here.
Samples ReadPcmWav(const fs::path& path) {
  Samples s;
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) {
    s.error = "not a RIFF/WAVE file";
    return s;
  }
  int bits = 0, format = 0;
  for (size_t at = 12; at + 8 <= bytes.size();) {
    std::string id = bytes.substr(at, 4);
    size_t size = U32(&bytes[at + 4]);
    const char* body = &bytes[at + 8];
    if (at + 8 + size > bytes.size()) size = bytes.size() - at - 8;
    if (id == "fmt " && size >= 16) {
      format = U16(body);
      s.channels = U16(body + 2);
      s.rate = static_cast<int>(U32(body + 4));
      bits = U16(body + 14);
    } else if (id == "data") {
      if (format != 1 || bits != 16 || s.channels < 1) {
        s.error = "not 16-bit PCM (format " + std::to_string(format) + ", " + std::to_string(bits) + " bits)";
        return s;
      }
      s.data.resize(size / 2);
      for (size_t i = 0; i < s.data.size(); ++i)
        s.data[i] = static_cast<int16_t>(U16(body + 2 * i)) / 32768.f;
      return s;
    }
    at += 8 + size + (size & 1);
  }
  s.error = "no data chunk";
  return s;
}

// Decoded at the file's own rate, as the codec rebuilds it: its overshoots are what could clip.
Samples ReadOgg(const fs::path& path) {
  Samples s;
  OggVorbis_File vf;
  if (ov_fopen(path.string().c_str(), &vf) != 0) {
    s.error = "not an Ogg Vorbis file";
    return s;
  }
  const vorbis_info* info = ov_info(&vf, -1);
  s.channels = info->channels;
  s.rate = static_cast<int>(info->rate);
  int bitstream = 0;
  float** pcm = nullptr;
  for (long n; (n = ov_read_float(&vf, &pcm, 4096, &bitstream)) != 0;) {
    if (n < 0) {
      s.error = "damaged Ogg Vorbis data";
      break;
    }
    for (long i = 0; i < n; ++i)
      for (int c = 0; c < s.channels; ++c) s.data.push_back(pcm[c][i]);
  }
  ov_clear(&vf);
  return s;
}

struct Levels {
  double peakDb = -999, loudestDb = -999, dc = 0;
  size_t fullScale = 0;
};

double Db(double v) { return v > 0 ? 20 * std::log10(v) : -999; }

Levels Measure(const Samples& s) {
  Levels l;
  double peak = 0, sum = 0;
  for (float v : s.data) {
    peak = std::max(peak, double(std::fabs(v)));
    sum += v;
    if (std::fabs(v) >= 32767.f / 32768.f) ++l.fullScale;
  }
  l.peakDb = Db(peak);
  l.dc = s.data.empty() ? 0 : sum / double(s.data.size());
  // The loudest 50 ms: a short blip counts as sound, a long file of near-silence does not.
  size_t window = std::max<size_t>(1, size_t(s.rate * 0.05) * size_t(s.channels));
  double acc = 0, best = 0;
  for (size_t i = 0; i < s.data.size(); ++i) {
    acc += double(s.data[i]) * s.data[i];
    if (i >= window) acc -= double(s.data[i - window]) * s.data[i - window];
    best = std::max(best, acc);
  }
  l.loudestDb = Db(std::sqrt(best / double(std::min(window, std::max<size_t>(1, s.data.size())))));
  return l;
}

TEST(AudioLevels, EveryShippedSoundIsAudibleUnclippedAndCentred) {
  constexpr double kLoudestWindowAtLeastDb = -30;  // quieter than this at its loudest: silent
  constexpr double kPeakAtMostDb = -0.5;           // headroom for the mixer and the converters
  constexpr double kDcAtMost = 0.003;              // about -50 dBFS
  size_t checked = 0;
  for (auto& entry : fs::recursive_directory_iterator("assets/audio")) {
    auto ext = entry.path().extension().string();
    if (ext != ".wav" && ext != ".ogg") continue;
    std::string name = entry.path().lexically_relative("assets/audio").string();
    SCOPED_TRACE(name);
    Samples s = ext == ".wav" ? ReadPcmWav(entry.path()) : ReadOgg(entry.path());
    ASSERT_TRUE(s.error.empty()) << s.error;
    ASSERT_FALSE(s.data.empty());
    Levels l = Measure(s);
    EXPECT_GE(l.loudestDb, kLoudestWindowAtLeastDb) << "silent: its loudest 50 ms are at " << l.loudestDb << " dBFS";
    EXPECT_LE(l.peakDb, kPeakAtMostDb) << "peak at " << l.peakDb << " dBFS, " << l.fullScale
                                       << " samples at full scale";
    EXPECT_LE(std::fabs(l.dc), kDcAtMost) << "DC offset " << l.dc << " (" << Db(std::fabs(l.dc)) << " dBFS)";
    ++checked;
  }
  // A wrong working folder would make the loop above pass on nothing.
  EXPECT_GT(checked, 0u) << "no sounds found under assets/audio (run from the source tree)";
}

}  // namespace
