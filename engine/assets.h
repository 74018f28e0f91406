// Where the game's files are found: a path as given when it is there (absolute, or relative to
// the working folder, as in an installed game), else the same path under the source tree, where
// tests and tools started from another folder find the assets. In the browser the page's file
// system holds them at /assets, which is the second place there.
#pragma once
#include <string>

namespace engine {

/// The asset's path where it is found; the path as given when it is nowhere (so that an error
/// names what was asked for).
std::string AssetPath(const std::string& path);

/// The asset's canonical path where it is found (the same file always gives the same string);
/// "" when it is nowhere.
std::string CanonicalAssetPath(const std::string& path);

}  // namespace engine
