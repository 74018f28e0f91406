/*
 * Writes go to a temporary file named after the target and the process id, which is renamed over
 * the target once its bytes are flushed. That name is also the link to the cleanup:
 * RemoveStaleTemporaryFiles reads the process id back out of it to tell an abandoned file from one
 * in use. The writability probe uses the same pattern, so it is swept up too. Run the cleanup
 * before this process writes anything, because files bearing its own id count as leftovers.
 */
#include "engine/atomic_file.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/log.h"
#include "engine/platform.h"

namespace engine {

namespace {
bool WriteWithMode(const std::string& path, std::string_view bytes, mode_t mode);
}  // namespace

bool WriteFileAtomically(const std::string& path, std::string_view bytes) { return WriteWithMode(path, bytes, 0644); }
bool WriteSecretFileAtomically(const std::string& path, std::string_view bytes) {
  return WriteWithMode(path, bytes, 0600);
}

namespace {
bool WriteWithMode(const std::string& path, std::string_view bytes, mode_t mode) {
  // Same folder as the target, so the rename stays within one file system.
  std::string tmp = path + ".tmp-" + std::to_string(::getpid());
  ::unlink(tmp.c_str());  // a leftover of another mode must not keep its mode
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) {
    LogError("cannot write " + tmp + ": " + std::strerror(errno));
    return false;
  }
  size_t done = 0;
  while (done < bytes.size()) {
    // A write may take only part of the bytes, so the loop resumes at `done`; empty input skips it
    // and stores an empty file.
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      LogError("cannot write " + tmp + ": " + std::strerror(errno));
      ::close(fd);
      ::unlink(tmp.c_str());
      return false;
    }
    done += static_cast<size_t>(n);
  }
  // Flushed before the rename, so the target's name does not move to contents still unwritten. The
  // close runs even if the flush failed.
  bool ok = ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
    LogError("cannot replace " + path + ": " + std::strerror(errno));
    ::unlink(tmp.c_str());
    return false;
  }
  Platform::FilesStored();
  return true;
}
}  // namespace

bool KeepAside(const std::string& path, const std::string& what, const std::string& reason) {
  namespace fs = std::filesystem;
  char stamp[32] = "unknown-time";
  std::time_t now = static_cast<std::time_t>(Platform::WallClockSeconds());
  std::tm tm{};
  if (gmtime_r(&now, &tm)) std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
  std::string base = path + ".unreadable-" + stamp;
  std::string target = base;
  std::error_code ec;
  // Renaming would replace an existing file, so a second one within the same second gets "-2", the
  // next "-3".
  for (int n = 2; fs::exists(target, ec) && n < 1000; ++n) target = base + "-" + std::to_string(n);
  if (std::rename(path.c_str(), target.c_str()) != 0) {
    LogError(what + " " + path + " cannot be read (" + reason + ") and cannot be moved aside (" +
             std::strerror(errno) + "); it is left as it is and the game goes on without it");
    return false;
  }
  LogError(what + " " + path + " cannot be read (" + reason + "); it is kept as " + target +
           " and the game goes on without it");
  return true;
}

namespace {
// The process id of a temporary file's name "<name>.tmp-<pid>", or 0 when it is not one.
pid_t TemporaryFileOwner(const std::string& name) {
  auto mark = name.rfind(".tmp-");
  if (mark == std::string::npos || mark == 0) return 0;
  std::string digits = name.substr(mark + 5);
  // Nine digits at most keep the number within 32 bits and std::stol from throwing:
  // "save.tmp-4321" gives 4321, "save.tmp-12x" gives 0.
  if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) return 0;
  return static_cast<pid_t>(std::stol(digits));
}
}  // namespace

int RemoveStaleTemporaryFiles(const std::string& dir) {
  namespace fs = std::filesystem;
  int removed = 0;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    pid_t owner = TemporaryFileOwner(name);
    if (owner <= 0 || !it->is_regular_file(ec)) continue;
    // A running owner (not us: we have written nothing yet) may be between its write and rename.
    if (owner != ::getpid() && (::kill(owner, 0) == 0 || errno == EPERM)) continue;
    std::error_code removeError;
    if (fs::remove(it->path(), removeError)) {
      ++removed;
      LogInfo("removed " + it->path().string() + ", left by a write that did not finish");
    }
  }
  return removed;
}

bool IsWritableFolder(const std::string& dir) {
  // Tried rather than asked: access() says yes to root on a folder where nothing can be created.
  std::string probe = dir + "/.write-test.tmp-" + std::to_string(::getpid());  // cleaned like a torn write
  int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  // A probe already there shows that a file could be created in this folder.
  if (fd < 0) return errno == EEXIST;
  ::close(fd);
  ::unlink(probe.c_str());
  return true;
}

bool ReadWholeFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  // `out` keeps its old contents when the file cannot be opened.
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return true;
}

}  // namespace engine
