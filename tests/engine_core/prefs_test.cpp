#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/atomic_file.h"
#include "engine/platform.h"
#include "engine/prefs.h"

using namespace engine;

namespace {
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
  EXPECT_EQ(Prefs::GetInt("Vibrate", -1), 1);
  // A torn store (written by something else) is not fatal either.
  std::ofstream(Prefs::StorePath(), std::ios::trunc) << "{\"Vibr";
  EXPECT_EQ(Prefs::GetInt("Vibrate", -1), -1);
  Prefs::SetInt("Vibrate", 0);
  EXPECT_EQ(Prefs::GetInt("Vibrate", -1), 0);
}

TEST(Prefs, AtomicWriteReplacesWholeFile) {
  std::string dir = FreshDir("atomic");
  std::string path = dir + "/f.bin";
  ASSERT_TRUE(WriteFileAtomically(path, std::string("abc\0def", 7)));
  std::string back;
  ASSERT_TRUE(ReadWholeFile(path, back));
  EXPECT_EQ(back, std::string("abc\0def", 7));
  EXPECT_FALSE(WriteFileAtomically(dir + "/no/such/dir/f", "x"));
  ASSERT_TRUE(ReadWholeFile(path, back));
  EXPECT_EQ(back.size(), 7u);
}
