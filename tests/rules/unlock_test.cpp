/*
 * Checks how unlocked characters are held in memory, written to the save file and printed by the
 * dump command. Most tests change the list through UnlockedCharacters and read the record back
 * through GameController::Load, so memory and disk are compared separately. To show that a call
 * wrote nothing, a test looks for the save file or compares its write time. The dump is run first
 * as a function with its own streams, then through the built game binary.
 */
#include <cstdio>
#include <fstream>
#include <sstream>

#include "rules/dump_save.h"
#include "rules/game_controller.h"
#include "rules/save_codec.h"
#include "rules/unlocked_characters.h"
#include "rules_fixture.h"

namespace {

class UnlockTest : public RulesTest {};

// The order matters, because whole vectors are compared: the two characters of a fresh game first,
// then the eight that UnlockAllCharacters appends.
const std::vector<std::string> kAllTen = {"boylee",  "girlsan", "adultman", "adultwoman", "boymask",
                                          "girltwo", "oldman",  "oldwoman", "youngman",   "youngwoman"};

TEST_F(UnlockTest, AFreshGameHasTwoCharactersAndQueriesWriteNothing) {
  EXPECT_TRUE(UnlockedCharacters::IsUnlocked("boylee"));
  EXPECT_TRUE(UnlockedCharacters::IsUnlocked("girlsan"));
  EXPECT_FALSE(UnlockedCharacters::IsUnlocked("oldman"));
  EXPECT_FALSE(UnlockedCharacters::AreThereNewCharacters());
  UnlockedCharacters::Unlock("referee");  // in memory only
  EXPECT_TRUE(UnlockedCharacters::IsUnlocked("referee"));
  EXPECT_FALSE(SaveExists());
}

TEST_F(UnlockTest, UnlockAllAddsTheEightInOrderOnce) {
  UnlockedCharacters::UnlockAllCharacters();
  EXPECT_EQ(GameController::Load().unlockedCharacters, kAllTen);
  EXPECT_EQ(UnlockedCharacters::GetUnlockedCharacters(), kAllTen);
  EXPECT_FALSE(UnlockedCharacters::AreThereNewCharacters());  // not presented

  // Again, in this run or the next: nothing to add, nothing written.
  std::filesystem::remove(SavePath());
  // The save was just removed, so any write here would bring the file back.
  UnlockedCharacters::UnlockAllCharacters();
  EXPECT_FALSE(SaveExists());
  // Dropping the in-memory list stands in for a new run: the next call has to start from the ten
  // stored just below.
  UnlockedCharacters::ForgetForTests();
  GameController::SaveUnlockedCharacter(kAllTen);
  const auto before = std::filesystem::last_write_time(SavePath());
  UnlockedCharacters::UnlockAllCharacters();
  EXPECT_EQ(std::filesystem::last_write_time(SavePath()), before);
  EXPECT_EQ(GameController::Load().unlockedCharacters, kAllTen);
}

TEST_F(UnlockTest, NewUnlocksWaitForPresentationAndAreStoredOnce) {
  UnlockedCharacters::UnlockAllCharacters();
  UnlockedCharacters::NewUnlock("referee");
  auto expected = kAllTen;
  expected.push_back("referee");
  EXPECT_EQ(GameController::Load().unlockedCharacters, expected);
  EXPECT_EQ(UnlockedCharacters::GetNewUnlockedCharacters(), std::vector<std::string>{"referee"});
  EXPECT_TRUE(UnlockedCharacters::AreThereNewCharacters());

  std::filesystem::remove(SavePath());
  // Both are already unlocked, one as a pending newcomer and one through UnlockAllCharacters, so
  // neither is stored or queued again.
  UnlockedCharacters::NewUnlock("referee");
  UnlockedCharacters::NewUnlock("oldman");
  EXPECT_FALSE(SaveExists());
  EXPECT_EQ(UnlockedCharacters::GetNewUnlockedCharacters().size(), 1u);

  // Clearing empties only the list waiting for presentation; the unlock itself stays.
  UnlockedCharacters::ClearNewUnlockedCharacters();
  EXPECT_FALSE(UnlockedCharacters::AreThereNewCharacters());
  EXPECT_TRUE(UnlockedCharacters::IsUnlocked("referee"));
}

TEST_F(UnlockTest, TheListIsReadFromTheSaveOnTheFirstQuestionOnly) {
  GameController::SaveUnlockedCharacter({"girlsan", "oldwoman"});
  EXPECT_TRUE(UnlockedCharacters::IsUnlocked("oldwoman"));
  // The stored list replaces the starting pair instead of adding to it, so a save without boylee
  // leaves him locked.
  EXPECT_FALSE(UnlockedCharacters::IsUnlocked("boylee"));
  // This changes the save behind the list already in memory; oldwoman staying unlocked shows that
  // it is not read again.
  GameController::SaveUnlockedCharacter({"boylee"});
  EXPECT_TRUE(UnlockedCharacters::IsUnlocked("oldwoman"));
}

TEST_F(UnlockTest, DumpSavePrintsTheRecordAfterUnlockAll) {
  UnlockedCharacters::UnlockAllCharacters();
  // The quotes in the name exercise the escaping. Saving the name must also keep the ten
  // characters stored just before.
  GameController::Save(std::string("Kenji \"K\""));
  std::ostringstream out, err;
  EXPECT_EQ(DumpSaveCommand(dataDir, out, err), 0);
  EXPECT_EQ(err.str(), "");
  const std::string expected =
      "{\n"
      "  \"coins\": 0,\n"
      "  \"name\": \"Kenji \\\"K\\\"\",\n"
      "  \"difficultyLevel\": 0,\n"
      "  \"levelRecord\": 0,\n"
      "  \"comboRecord\": 0,\n"
      "  \"scoreRecord\": 0,\n"
      "  \"characterIndex\": 0,\n"
      "  \"unlockedCharacters\": [\n"
      "    \"boylee\",\n    \"girlsan\",\n    \"adultman\",\n    \"adultwoman\",\n    \"boymask\",\n"
      "    \"girltwo\",\n    \"oldman\",\n    \"oldwoman\",\n    \"youngman\",\n    \"youngwoman\"\n"
      "  ]\n"
      "}\n";
  EXPECT_EQ(out.str(), expected);
}

TEST_F(UnlockTest, DumpSaveReportsWhatIsWrongAndTouchesNothing) {
  std::ostringstream out, err;
  EXPECT_NE(DumpSaveCommand(dataDir, out, err), 0);
  EXPECT_NE(err.str().find("No saved game at " + SavePath()), std::string::npos) << err.str();

  std::string bytes = SaveCodec::Encode(Save{});
  // Cutting the last four bytes leaves a record that ends too early.
  bytes.resize(bytes.size() - 4);
  // The temporary stream closes at the end of this statement, so the bytes are on disk before the
  // dump reads them.
  std::ofstream(SavePath(), std::ios::binary) << bytes;
  std::ostringstream out2, err2;
  EXPECT_NE(DumpSaveCommand(dataDir, out2, err2), 0);
  EXPECT_EQ(out2.str(), "");
  EXPECT_NE(err2.str().find("cannot be read: at byte"), std::string::npos) << err2.str();
  EXPECT_TRUE(SaveExists());  // a read-only tool moves nothing aside
  EXPECT_TRUE(FilesStartingWith("zndk.save.unreadable").empty());
}

TEST_F(UnlockTest, TheGameCommandLinePrintsTheTenIdentifiers) {
  const std::string janken = std::string(JANKEN_BINARY_DIR) + "/janken";
  if (!std::filesystem::exists(janken)) GTEST_SKIP() << "the game is not built in " << JANKEN_BINARY_DIR;
  UnlockedCharacters::UnlockAllCharacters();
  // Our own paths: a build folder and a temporary folder, no player input.
  const std::string command = "'" + janken + "' --data-dir '" + dataDir + "' --dump-save 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_TRUE(pipe);
  std::string output;
  char buffer[512];
  while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  // The output was read to its end first, so the child cannot block on a full pipe; a status of 0
  // means a normal exit with code 0.
  const int status = ::pclose(pipe);
  EXPECT_EQ(status, 0) << output;
  size_t at = output.find("\"unlockedCharacters\"");
  ASSERT_NE(at, std::string::npos) << output;
  for (const auto& id : kAllTen) {
    // Each search starts at the previous hit, so the identifiers must also come in order; the
    // quotes make it match whole names.
    size_t next = output.find("\"" + id + "\"", at);
    ASSERT_NE(next, std::string::npos) << id << " in " << output;
    at = next;
  }
}

}  // namespace
