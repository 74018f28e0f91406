/*
 * Both public functions rely on Find, which probes the disk on each call and reports a miss as an
 * empty string, leaving the fallback to its caller.
 */
#include "engine/assets.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace engine {

namespace {

// "" when the asset is nowhere.
std::string Find(const std::string& path) {
  if (path.empty()) return "";
  std::error_code ec;
  if (fs::exists(path, ec)) return path;
#ifdef JANKEN_SOURCE_DIR
  if (fs::path(path).is_relative()) {
    std::string inTree = std::string(JANKEN_SOURCE_DIR) + "/" + path;
    if (fs::exists(inTree, ec)) return inTree;
  }
#endif
  return "";
}

}  // namespace

std::string AssetPath(const std::string& path) {
  std::string found = Find(path);
  return found.empty() ? path : found;
}

std::string CanonicalAssetPath(const std::string& path) {
  std::string found = Find(path);
  if (found.empty()) return "";
  std::error_code ec;
  // Symlinks and dots are resolved; an error here also yields "", which callers read as not found.
  return fs::weakly_canonical(found, ec).string();
}

}  // namespace engine
