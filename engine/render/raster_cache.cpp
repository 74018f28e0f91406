#include "engine/render/raster_cache.h"

#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>
#include <zstd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "engine/atomic_file.h"
#include "engine/log.h"
#include "engine/startup_profile.h"
#include "engine/worker_pool.h"

namespace engine::RasterCache {
namespace {

namespace fs = std::filesystem;

// Raised whenever the file layout changes; the rasterizer's own version is in every name.
constexpr uint32_t kFormat = 1;
constexpr char kMagic[8] = {'J', 'K', 'R', 'A', 'S', 'T', 'E', 'R'};

struct Header {
  char magic[8];
  uint32_t format, rasterizer, width, height;  // the size asked for
  uint32_t pixelWidth, pixelHeight;           // the raster's own (the rasterizer keeps aspects)
  uint64_t textHash, textSize, payloadSize;
};

// Detached workers may still read or write an entry while the program exits, so the cache's
// shared state is never destroyed: it lives in one object that is deliberately leaked.
struct Shared {
  std::mutex folderMutex;
  std::string folder;
  std::mutex writesMutex;
  std::condition_variable writesDone;
  int writes = 0;  // entries queued or being written
};
Shared& shared = *new Shared;
std::mutex& folderMutex = shared.folderMutex;
std::string& folder = shared.folder;
std::mutex& writesMutex = shared.writesMutex;
std::condition_variable& writesDone = shared.writesDone;
int& writes = shared.writes;

// Raised whenever our way of driving the rasterizer changes its pixels (large pictures made in
// bands, say), so entries made the old way are not mistaken for new ones.
constexpr uint32_t kOwnRevision = 2;

uint32_t RasterizerVersion() {
  const SDL_version* v = IMG_Linked_Version();
  return kOwnRevision * 1000000 + static_cast<uint32_t>(v->major) * 10000 + v->minor * 100 + v->patch;
}

}  // namespace

void SetFolder(const std::string& dir) {
  std::error_code ec;
  if (!dir.empty()) {
    fs::create_directories(dir, ec);
    RemoveStaleTemporaryFiles(dir);  // entries a killed run was writing
  }
  std::lock_guard<std::mutex> lock(folderMutex);
  folder = dir;
}

std::string Folder() {
  std::lock_guard<std::mutex> lock(folderMutex);
  return folder;
}

uint64_t Hash(std::string_view text) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

std::string EntryPath(std::string_view svgText, int w, int h) {
  std::string dir = Folder();
  if (dir.empty()) return "";
  char name[96];
  std::snprintf(name, sizeof name, "/%016llx-%dx%d-r%u.raster", static_cast<unsigned long long>(Hash(svgText)), w, h,
                RasterizerVersion());
  return dir + name;
}

SDL_Surface* Load(std::string_view svgText, int w, int h) {
  std::string path = EntryPath(svgText, w, h);
  if (path.empty()) return nullptr;
  StartupProfile::Scope timing(StartupProfile::RasterCacheRead);
  std::ifstream in(path, std::ios::binary);
  if (!in) return nullptr;
  Header head{};
  if (!in.read(reinterpret_cast<char*>(&head), sizeof head)) return nullptr;
  if (std::memcmp(head.magic, kMagic, sizeof kMagic) != 0 || head.format != kFormat ||
      head.rasterizer != RasterizerVersion() || head.width != static_cast<uint32_t>(w) ||
      head.height != static_cast<uint32_t>(h) || head.textHash != Hash(svgText) || head.textSize != svgText.size() ||
      head.pixelWidth == 0 || head.pixelHeight == 0 || head.pixelWidth > 16384 || head.pixelHeight > 16384 ||
      head.payloadSize > 512u * 1024 * 1024)
    return nullptr;
  const int pw = static_cast<int>(head.pixelWidth), ph = static_cast<int>(head.pixelHeight);
  std::vector<char> payload(head.payloadSize);
  if (!in.read(payload.data(), static_cast<std::streamsize>(payload.size())) || in.peek() != EOF) return nullptr;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, pw, ph, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return nullptr;
  // ARGB8888 rows are never padded (SDL aligns pitches to 4 bytes): the payload is the pixels.
  const size_t expected = static_cast<size_t>(s->pitch) * ph;
  size_t got = s->pitch == pw * 4 ? ZSTD_decompress(s->pixels, expected, payload.data(), payload.size()) : 0;
  if (ZSTD_isError(got) || got != expected) {  // the frame's checksum catches damage
    SDL_FreeSurface(s);
    return nullptr;
  }
  return s;
}

bool Store(std::string_view svgText, int w, int h, const SDL_Surface* s) {
  if (!s || s->format->format != SDL_PIXELFORMAT_ARGB8888) return false;
  std::string path = EntryPath(svgText, w, h);
  if (path.empty()) return false;
  StartupProfile::Scope timing(StartupProfile::RasterCacheWrite);
  if (s->pitch != s->w * 4) return false;
  const size_t size = static_cast<size_t>(s->pitch) * s->h;
  ZSTD_CCtx* cctx = ZSTD_createCCtx();
  if (!cctx) return false;
  ZSTD_CCtx_setParameter(cctx, ZSTD_c_compressionLevel, 1);
  ZSTD_CCtx_setParameter(cctx, ZSTD_c_checksumFlag, 1);
  std::vector<char> payload(ZSTD_compressBound(size));
  size_t packed = ZSTD_compress2(cctx, payload.data(), payload.size(), s->pixels, size);
  ZSTD_freeCCtx(cctx);
  if (ZSTD_isError(packed)) return false;
  Header head{};
  std::memcpy(head.magic, kMagic, sizeof kMagic);
  head.format = kFormat;
  head.rasterizer = RasterizerVersion();
  head.width = static_cast<uint32_t>(w);
  head.height = static_cast<uint32_t>(h);
  head.pixelWidth = static_cast<uint32_t>(s->w);
  head.pixelHeight = static_cast<uint32_t>(s->h);
  head.textHash = Hash(svgText);
  head.textSize = svgText.size();
  head.payloadSize = packed;
  // Several threads may write one entry at once: each through its own temporary file. A cache
  // needs no fsync: a torn entry fails its checksum and is made again.
  static std::atomic<unsigned> counter{0};
  std::string tmp = path + "." + std::to_string(counter.fetch_add(1)) + ".tmp-" + std::to_string(::getpid());
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(&head), sizeof head);
    out.write(payload.data(), static_cast<std::streamsize>(packed));
    if (!out.flush()) {
      out.close();
      std::remove(tmp.c_str());
      return false;
    }
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}

}  // namespace engine::RasterCache

namespace engine::RasterCache {

void StoreLater(std::shared_ptr<const std::string> svgText, int w, int h, SDL_Surface* surface) {
  if (WorkerPool::Threads() == 0) {  // nobody else to write it
    Store(*svgText, w, h, surface);
    SDL_FreeSurface(surface);
    return;
  }
  {
    std::lock_guard<std::mutex> lock(writesMutex);
    ++writes;
  }
  WorkerPool::Run(
      [svgText, w, h, surface] {
        Store(*svgText, w, h, surface);
        SDL_FreeSurface(surface);
        {
          std::lock_guard<std::mutex> lock(writesMutex);
          --writes;
        }
        writesDone.notify_all();
      },
      WorkerPool::Priority::AfterStart);
}

bool WaitForWrites(int millis) {
  WorkerPool::ReleaseAfterStart();
  std::unique_lock<std::mutex> lock(writesMutex);
  return writesDone.wait_for(lock, std::chrono::milliseconds(millis), [] { return writes == 0; });
}

}  // namespace engine::RasterCache
