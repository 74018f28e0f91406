// Whole-file writes that a crash cannot tear: write beside the target, flush, then rename over it.
#pragma once
#include <string>
#include <string_view>

namespace engine {

/// Replaces `path` with `bytes` atomically. On failure returns false, logs why, and leaves the
/// old file untouched.
bool WriteFileAtomically(const std::string& path, std::string_view bytes);
/// The same for a secret: the file (and the temporary one before it) is readable by its owner only.
bool WriteSecretFileAtomically(const std::string& path, std::string_view bytes);
/// Moves a file that cannot be read to "<path>.unreadable-<UTC time>" beside it, so a later write
/// does not destroy what may still be recovered by hand. Logs what happened (`what` names the file
/// for the player, `reason` why it is unreadable). False when the file cannot be moved.
bool KeepAside(const std::string& path, const std::string& what, const std::string& reason);
/// Removes the temporary files that WriteFileAtomically leaves in `dir` when the process is killed
/// mid-write ("<name>.tmp-<pid>"), except those of a process still running (another copy of the
/// game may be writing). Returns how many were removed.
int RemoveStaleTemporaryFiles(const std::string& dir);
/// Whether files can be created in `dir`.
bool IsWritableFolder(const std::string& dir);
/// Reads a whole file; false when it cannot be opened.
bool ReadWholeFile(const std::string& path, std::string& out);

}  // namespace engine
