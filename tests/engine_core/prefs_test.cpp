/*
 * Tests the preference store and the atomic file helpers on real files in a temporary directory.
 * Every test calls FreshDir before touching Prefs, because the data path is global and decides
 * which store is used. Damage is imitated by writing bytes straight to the store's path, which
 * works because Prefs reads the file again on each access. The checks then look both at the values
 * returned and at the files left in the directory.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/atomic_file.h"
#include "engine/platform.h"
#include "engine/prefs.h"

using namespace engine;

namespace {
// The process id keeps parallel runs apart. Within one run the same name gives the same path,
// emptied again on each call.
std::string FreshDir(const std::string& name) {
  auto dir = std::filesystem::temp_directory_path() / ("janken-" + name + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  Platform::SetDataPath(dir.string());
  return dir.string();
}
}  // namespace

TEST(Prefs, ValuesSurviveARestartAndAbsentKeysGiveTheDefault) {
  FreshDir("prefs");
  EXPECT_EQ(Prefs::GetInt("ControlPosition", 7), 7);
  Prefs::SetInt("ControlPosition", 1);
  Prefs::SetFloat("MUSIC_MASTER_VOLUME", 0.25f);
  Prefs::SetString("Language", "ja");
  // A restart: nothing is cached, everything is read from the file again.
  EXPECT_EQ(Prefs::GetInt("ControlPosition", 0), 1);
  EXPECT_FLOAT_EQ(Prefs::GetFloat("MUSIC_MASTER_VOLUME", 1), 0.25f);
  EXPECT_EQ(Prefs::GetString("Language"), "ja");
  EXPECT_EQ(Prefs::GetInt("Language", 3), 3) << "a text read as a number falls back";
}

TEST(Prefs, CrashMidWriteLeavesTheOldStoreReadable) {
  std::string dir = FreshDir("crash");
  Prefs::SetInt("Vibrate", 1);
  // What a crash between writing the temporary file and renaming it leaves behind.
  std::ofstream(Prefs::StorePath() + ".tmp-999") << "{\"Vibrate\": 0, \"half";
  // Only the store itself is read, so a half-written temporary file beside it changes nothing.
  EXPECT_EQ(Prefs::GetInt("Vibrate", -1), 1);
  // A torn store (written by something else) is not fatal either.
  std::ofstream(Prefs::StorePath(), std::ios::trunc) << "{\"Vibr";
  // A store that cannot be parsed reads as if the key were absent, and the next write makes it
  // usable again.
  EXPECT_EQ(Prefs::GetInt("Vibrate", -1), -1);
  Prefs::SetInt("Vibrate", 0);
  EXPECT_EQ(Prefs::GetInt("Vibrate", -1), 0);
}

TEST(Prefs, AtomicWriteReplacesWholeFile) {
  std::string dir = FreshDir("atomic");
  std::string path = dir + "/f.bin";
  // The length is given because the text contains a zero byte, at which a plain C string would
  // end.
  ASSERT_TRUE(WriteFileAtomically(path, std::string("abc\0def", 7)));
  std::string back;
  ASSERT_TRUE(ReadWholeFile(path, back));
  EXPECT_EQ(back, std::string("abc\0def", 7));
  // The missing parent directory makes the write report failure instead of creating the path.
  EXPECT_FALSE(WriteFileAtomically(dir + "/no/such/dir/f", "x"));
  ASSERT_TRUE(ReadWholeFile(path, back));
  EXPECT_EQ(back.size(), 7u);
}

TEST(Prefs, AnUnreadableStoreIsKeptAsideAndNotOverwritten) {
  namespace fs = std::filesystem;
  const std::pair<const char*, const char*> broken[] = {
      {"truncated", "{\"Language\": \"j"},
      {"not an object", "[\"ja\"]"},
      {"not JSON", "\xff\xfe garbage"},
  };
  for (const auto& [what, bytes] : broken) {
    std::string dir = FreshDir("aside");
    std::ofstream(Prefs::StorePath(), std::ios::binary) << bytes;
    EXPECT_EQ(Prefs::GetString("Language", "en"), "en") << what;
    // Writing is the moment at which the unreadable bytes could be lost, as the new store takes
    // the old one's name.
    Prefs::SetInt("TutorialLevel_0", 1);
    EXPECT_EQ(Prefs::GetInt("TutorialLevel_0"), 1) << what;
    int kept = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
      // rfind with position 0 is a "starts with" test. Whatever follows the prefix is left open.
      if (entry.path().filename().string().rfind("prefs.json.unreadable-", 0) != 0) continue;
      ++kept;
      std::string aside;
      ASSERT_TRUE(ReadWholeFile(entry.path().string(), aside));
      EXPECT_EQ(aside, bytes) << what;
    }
    // One copy only, although the store was both read and written in between.
    EXPECT_EQ(kept, 1) << what;
  }
}

TEST(Prefs, NumbersBeyondTheirTypeReadAsAbsent) {
  FreshDir("range");
  std::ofstream(Prefs::StorePath()) << R"({"a": 4294967296, "b": -2147483649, "c": 18446744073709551615,
                                         "d": 1e300, "e": -1e39, "f": 2147483647, "g": 3.5})";
  // 4294967296 is 2^32 and would become 0 if cut to 32 bits. `b` is one below the smallest int,
  // and `c` would turn into -1. `f` is the largest int and must still be read.
  EXPECT_EQ(Prefs::GetInt("a", 7), 7);
  EXPECT_EQ(Prefs::GetInt("b", 7), 7);
  EXPECT_EQ(Prefs::GetInt("c", 7), 7);
  EXPECT_EQ(Prefs::GetInt("f", 7), 2147483647);
  // A float ends near 3.4e38, so 1e300 and -1e39 would turn into infinities if they were
  // converted.
  EXPECT_FLOAT_EQ(Prefs::GetFloat("d", 0.5f), 0.5f);
  EXPECT_FLOAT_EQ(Prefs::GetFloat("e", 0.5f), 0.5f);
  EXPECT_FLOAT_EQ(Prefs::GetFloat("g", 0.5f), 3.5f);
}

TEST(Prefs, StaleTemporaryFilesOfDeadWritersAreRemovedAtStart) {
  namespace fs = std::filesystem;
  std::string dir = FreshDir("stale");
  // A process id that is certainly not running any more: a child that has ended and been reaped.
  pid_t child = ::fork();
  // _exit leaves the child without running the test program's exit handlers or flushing its copied
  // buffers.
  if (child == 0) ::_exit(0);
  ASSERT_GT(child, 0);
  // Until it is reaped, an ended child remains as a zombie and its process id is still taken.
  ASSERT_EQ(::waitpid(child, nullptr, 0), child);
  // The parent of the test process serves as a writer that is still running.
  const std::string dead = std::to_string(child), alive = std::to_string(::getppid());
  for (const std::string& name : {"zndk.save.tmp-" + dead, "prefs.json.tmp-" + dead, "prefs.json.tmp-" + alive,
                                  std::string("notes.tmp-abc"), std::string("zndk.save")})
    std::ofstream(dir + "/" + name) << "x";
  // Of the five files, only the two whose suffix is the dead process id go. "abc" is no process
  // id, and "zndk.save" has no temporary suffix at all.
  EXPECT_EQ(RemoveStaleTemporaryFiles(dir), 2);
  EXPECT_FALSE(fs::exists(dir + "/zndk.save.tmp-" + dead));
  EXPECT_FALSE(fs::exists(dir + "/prefs.json.tmp-" + dead));
  EXPECT_TRUE(fs::exists(dir + "/prefs.json.tmp-" + alive)) << "a running writer's file stays";
  EXPECT_TRUE(fs::exists(dir + "/notes.tmp-abc"));
  EXPECT_TRUE(fs::exists(dir + "/zndk.save"));
  EXPECT_EQ(RemoveStaleTemporaryFiles(dir + "/missing"), 0);
}
