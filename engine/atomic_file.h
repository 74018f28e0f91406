// Whole-file writes that a crash cannot tear: write beside the target, flush, then rename over it.
#pragma once
#include <string>
#include <string_view>

namespace engine {

/// Replaces `path` with `bytes` atomically. On failure returns false, logs why, and leaves the
/// old file untouched.
bool WriteFileAtomically(const std::string& path, std::string_view bytes);
/// Reads a whole file; false when it cannot be opened.
bool ReadWholeFile(const std::string& path, std::string& out);

}  // namespace engine
