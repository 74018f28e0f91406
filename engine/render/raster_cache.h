// Rasterized SVG kept on disk between runs, so a start with the same art at the same size reads
// pixels instead of rasterizing them. An entry is named by a hash of the SVG text, the pixel size
// and the rasterizer's version; it is written atomically (a temporary file renamed over it) and
// read back only when its header, size and checksum all hold, else it is ignored (and replaced).
// Any thread.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct SDL_Surface;

namespace engine::RasterCache {

/// The folder entries live in; "" (the start) keeps nothing on disk. Created when missing.
void SetFolder(const std::string& folder);
std::string Folder();

/// 64-bit FNV-1a of the text: the entries' name.
uint64_t Hash(std::string_view text);

/// The entry for `svgText` asked for at w×h as a new ARGB8888 surface (of the size the rasterizer
/// gave then), or null when there is none or it cannot be read.
SDL_Surface* Load(std::string_view svgText, int w, int h);
/// Writes `surface` (ARGB8888) as the entry for `svgText` asked for at w×h. False when it could not.
bool Store(std::string_view svgText, int w, int h, const SDL_Surface* surface);
/// Stores `surface` (and frees it) on a worker once the game is up, so nobody waits for the disk.
void StoreLater(std::shared_ptr<const std::string> svgText, int w, int h, SDL_Surface* surface);
/// Waits up to `millis` for the entries still being written (the game's exit). True when none is left.
bool WaitForWrites(int millis);
/// The file an entry lives in (tests).
std::string EntryPath(std::string_view svgText, int w, int h);

}  // namespace engine::RasterCache
