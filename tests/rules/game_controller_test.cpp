/*
 * Checks how the stored game record is loaded, changed member by member, brought into range,
 * replaced on disk and recovered from damage. Each test works in the fixture's own data folder and
 * so starts without a save file. Raw contents are planted with WriteRaw, past GameController, and
 * the outcome is read back through Load, ReadRaw or a listing of the folder. The last test leaves
 * the save file alone and covers the preference accessors, whose values are kept in engine::Prefs.
 */
#include "rules/game_controller.h"

#include <fstream>

#include "engine/prefs.h"
#include "rules/players_preferences_controller.h"
#include "rules/save_codec.h"
#include "rules_fixture.h"

namespace {

class GameControllerTest : public RulesTest {
 protected:
  // The stream is a temporary: it is flushed and closed at the end of the statement, so a Load
  // right after sees the whole content.
  void WriteRaw(const std::string& bytes) { std::ofstream(SavePath(), std::ios::binary) << bytes; }
  // A file that cannot be opened reads as an empty string, so a match with non-empty content also
  // proves that the file exists.
  std::string ReadRaw(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

TEST_F(GameControllerTest, NoFileGivesAFreshRecordAndWritesNothing) {
  Save s = GameController::Load();
  EXPECT_EQ(s.coins, 0);
  EXPECT_EQ(s.name, "");
  EXPECT_EQ(s.difficultyLevel, 0);
  EXPECT_EQ(s.levelRecord, 0);
  EXPECT_EQ(s.comboRecord, 0);
  EXPECT_EQ(s.scoreRecord, 0);
  EXPECT_EQ(s.characterIndex, 0);
  EXPECT_EQ(s.unlockedCharacters, (std::vector<std::string>{"boylee", "girlsan"}));
  // Load keeps the defaults in memory; creating the file is left to the first store.
  EXPECT_FALSE(SaveExists());
  EXPECT_EQ(GameController::SavePath(), SavePath());
}

TEST_F(GameControllerTest, SingleMemberWritesKeepEverythingElse) {
  EXPECT_TRUE(GameController::SaveLevelRecord(7));
  Save expected;
  expected.levelRecord = 7;
  EXPECT_EQ(GameController::Load(), expected);

  GameController::Save(120);
  // A number given to Save sets the coins and a text sets the name.
  GameController::Save(std::string("Alice"));
  GameController::SaveCharacterIndex(3);
  GameController::SaveDifficultyLevel(4);
  GameController::SaveCombosRecord(11);
  GameController::SaveScoreRecord(900);
  GameController::SaveLevelRecord(2);  // lower, stored all the same
  GameController::SaveUnlockedCharacter({"oldman", "referee", "youngman"});
  // The values stand in the order coins, name, difficultyLevel, levelRecord, comboRecord,
  // scoreRecord, characterIndex, unlockedCharacters: 4 is the difficulty and 2 the lowered level
  // record.
  expected = Save{120, "Alice", 4, 2, 11, 900, 3, {"oldman", "referee", "youngman"}};
  EXPECT_EQ(GameController::Load(), expected);
  // Each load is a new record: changing it changes nothing stored.
  Save copy = GameController::Load();
  copy.coins = 1;
  EXPECT_EQ(GameController::Load().coins, 120);
}

// Loading clamps coins and combo record to 0..999999999, difficulty to 0..9, and level and score
// records to -999999999..999999999. A stored difficulty of INT32_MAX thus loads as 9. The last row
// lies within the ranges and must come back unchanged.
TEST_F(GameControllerTest, TamperedNumbersLoadWithinTheirRanges) {
  // Written straight through the codec, as an editing tool would.
  const struct {
    Save stored;
    Save loaded;
  } cases[] = {
      {Save{INT32_MIN, "", INT32_MAX, INT32_MIN, INT32_MIN, INT32_MIN, 2, {"boylee"}},
       Save{0, "", 9, -999'999'999, 0, -999'999'999, 2, {"boylee"}}},
      {Save{INT32_MAX, "", INT32_MIN, INT32_MAX, INT32_MAX, INT32_MAX, 0, {}},
       Save{999'999'999, "", 0, 999'999'999, 999'999'999, 999'999'999, 0, {}}},
      {Save{42, "Ann", 5, 12, 3, 700, 1, {"girlsan"}}, Save{42, "Ann", 5, 12, 3, 700, 1, {"girlsan"}}},
  };
  for (const auto& c : cases) {
    WriteRaw(SaveCodec::Encode(c.stored));
    EXPECT_EQ(GameController::Load(), c.loaded) << c.stored.coins;
  }
}

TEST_F(GameControllerTest, AStoreLeavesNoTemporaryFileBehind) {
  GameController::Save(5);
  GameController::Save(6);
  // The prefix also matches a leftover zndk.save.tmp- file, so a single entry proves that the
  // temporary one is gone.
  EXPECT_EQ(FilesStartingWith("zndk.save"), std::vector<std::string>{"zndk.save"});
  EXPECT_EQ(ReadRaw(SavePath()), SaveCodec::Encode(GameController::Load()));
}

TEST_F(GameControllerTest, AFailedStoreKeepsTheOldFile) {
  GameController::Save(5);
  // A directory in the place of the temporary file makes the write fail.
  const std::string blocker = SavePath() + ".tmp-" + std::to_string(::getpid());
  // The name has to equal the one the store picks for its temporary file, process id included;
  // otherwise the store would succeed.
  std::filesystem::create_directory(blocker);
  EXPECT_FALSE(GameController::Save(9));
  // Removed before the listing, since the blocker's own name starts with zndk.save.
  std::filesystem::remove(blocker);
  EXPECT_EQ(GameController::Load().coins, 5);
  EXPECT_EQ(FilesStartingWith("zndk.save"), std::vector<std::string>{"zndk.save"});
}

TEST_F(GameControllerTest, AnUnreadableFileIsKeptAsideAndTheGameGoesOn) {
  const std::string garbage = "this is not a saved game";
  WriteRaw(garbage);
  Save s = GameController::Load();
  EXPECT_EQ(s, Save{});
  EXPECT_FALSE(SaveExists());
  auto aside = FilesStartingWith("zndk.save.unreadable-");
  // An assertion that stops the test, because aside[0] is read next.
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(ReadRaw(dataDir + "/" + aside[0]), garbage);

  // The next store makes a new file beside the kept one.
  GameController::Save(30);
  EXPECT_EQ(GameController::Load().coins, 30);
  EXPECT_EQ(FilesStartingWith("zndk.save.unreadable-").size(), 1u);

  // A second bad file does not replace the first kept one.
  WriteRaw(std::string("\x00\x01\x00", 3));
  // Setting the coins starts from the stored record, so this call meets the bad file, moves it
  // aside and goes on from the defaults.
  GameController::Save(31);
  EXPECT_EQ(FilesStartingWith("zndk.save.unreadable-").size(), 2u);
  EXPECT_EQ(GameController::Load().coins, 31);
}

TEST_F(GameControllerTest, AnOversizedFileIsNotASave) {
  std::string big = SaveCodec::Encode(Save{});
  // The text after the valid record would be refused by the decoder too; the "larger than" message
  // below shows that the size was the reason.
  big.resize(GameController::kMaxSaveBytes + 10, 'x');
  WriteRaw(big);
  Save out;
  std::string error;
  EXPECT_EQ(GameController::ReadSaveFile(SavePath(), out, error), GameController::FileState::Unreadable);
  EXPECT_NE(error.find("larger than"), std::string::npos) << error;
  EXPECT_EQ(GameController::Load(), Save{});
  EXPECT_EQ(FilesStartingWith("zndk.save.unreadable-").size(), 1u);
}

TEST_F(GameControllerTest, PreferencesAndTheirAbsentValues) {
  EXPECT_TRUE(PlayersPreferencesController::CanVibrate());
  EXPECT_EQ(PlayersPreferencesController::GetCurrentLanguage(), "en");
  EXPECT_EQ(StoredPreferences::MusicVolume(), 0.2f);
  EXPECT_EQ(StoredPreferences::SfxVolume(), 0.2f);
  EXPECT_EQ(StoredPreferences::ControlPosition(), 0);
  EXPECT_EQ(StoredPreferences::TutorialLevel(10), 0);
  EXPECT_FALSE(engine::Prefs::HasKey(StoredPreferences::GOOGLEFORMSINGLEPLAYERREADY));
  EXPECT_FALSE(engine::Prefs::HasKey(StoredPreferences::GOOGLEFORMONLINEREADY));
  // Reading writes nothing.
  EXPECT_FALSE(engine::Prefs::HasKey("Vibrate"));
  EXPECT_FALSE(engine::Prefs::HasKey("Language"));

  // An absent value means vibration is on, but once stored, 1 is the one value here that keeps it
  // on; 2 and -1 count as off.
  struct Case {
    int stored;
    bool vibrates;
  } cases[] = {{1, true}, {0, false}, {2, false}, {-1, false}};
  for (const auto& c : cases) {
    engine::Prefs::SetInt("Vibrate", c.stored);
    EXPECT_EQ(PlayersPreferencesController::CanVibrate(), c.vibrates) << c.stored;
  }
  PlayersPreferencesController::SetCurrentLanguage("pt-BR");
  EXPECT_EQ(PlayersPreferencesController::GetCurrentLanguage(), "pt-BR");
  EXPECT_EQ(engine::Prefs::GetString("Language", ""), "pt-BR");

  // Volumes are held within 0 to 0.4: 0.9 is cut to 0.4 and -1 raised to 0.
  StoredPreferences::SetMusicVolume(0.9f);
  EXPECT_EQ(StoredPreferences::MusicVolume(), 0.4f);
  StoredPreferences::SetSfxVolume(-1.f);
  EXPECT_EQ(StoredPreferences::SfxVolume(), 0.f);
  StoredPreferences::SetTutorialDone(5);
  EXPECT_EQ(engine::Prefs::GetInt("TutorialLevel_5", 0), 1);
  EXPECT_EQ(StoredPreferences::TutorialKey(-3), "TutorialLevel_-3");
}

}  // namespace
