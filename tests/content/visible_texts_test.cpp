// Every text a player reads comes from the string tables: each scene of the game is opened
// headless in each of the five languages, and every text visible on it must be an entry of that
// language's tables (or an entry with its placeholders filled), a number, a name or a code.
// It lives with the content tests because it needs every scene of the game.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/app.h"
#include "engine/automation.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/physics/physics2d.h"
#include "engine/platform.h"
#include "engine/prefs.h"
#include "engine/random.h"
#include "engine/scene.h"
#include "engine/sequence.h"
#include "engine/settings.h"
#include "engine/time.h"
#include "engine/tween.h"
#include "online/online_scenes.h"
#include "rules/characters.h"
#include "rules/players_preferences_controller.h"
#include "rules/unlocked_characters.h"
#include "shell/game_service_screens.h"
#include "shell/localization_settings.h"
#include "shell/menu_controller.h"
#include "shell/scene_loader_manager.h"
#include "shell/shell_scenes.h"
#include "single/single_scenes.h"
#include "staging/character_in_game_controller.h"
#include "staging/roster/fighter_rig.h"

namespace {

namespace fs = std::filesystem;
using namespace engine;

const char* kLocales[] = {"en", "es", "es-CL", "ja", "pt-BR"};

std::string FreshDir() {
  static int n = 0;
  auto p = fs::temp_directory_path() / ("janken-texts-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
  fs::remove_all(p);
  fs::create_directories(p);
  return p.string();
}

/// What a visible text may be in one language.
class TableTexts {
 public:
  explicit TableTexts(const std::string& locale) {
    static const std::regex placeholder("\\{[A-Za-z0-9]+\\}");
    for (auto& table : LocalizationSettings::TableNames(locale)) {
      for (auto& key : LocalizationSettings::Keys(table, locale)) {
        auto entry = LocalizationSettings::GetEntry(table, key, locale);
        if (!entry) continue;
        if (!std::regex_search(*entry, placeholder)) {
          exact_.insert(*entry);
          continue;
        }
        // The entry with anything in its placeholders.
        std::string pattern;
        std::sregex_token_iterator it(entry->begin(), entry->end(), placeholder, {-1, 0});
        for (; it != std::sregex_token_iterator(); ++it) {
          std::string part = *it;
          pattern += std::regex_match(part, placeholder) ? std::string("[\\s\\S]*") : Escape(part);
        }
        formats_.emplace_back(pattern);
      }
    }
    for (const char* id : {Characters::BOYLEE, Characters::BOYMASK, Characters::GIRLSAN, Characters::GIRLTWO,
                           Characters::YOUNGMAN, Characters::YOUNGWOMAN, Characters::ADULTMAN,
                           Characters::ADULTWOMAN, Characters::OLDMAN, Characters::OLDWOMAN, Characters::REFEREE})
      exact_.insert(roster::DisplayName(id));
    // Names shown as they are everywhere: the tools in the credits, the community chat, the
    // versus mark, the keys on the desktop's key caps.
    for (const char* name : {"eSpeak NG", "SoX", "Discord", "VS", "P", "Q", "W", "E", "Enter"}) exact_.insert(name);
  }

  bool Allows(const std::string& text) const {
    if (exact_.count(text)) return true;
    // Numbers and codes: nothing to translate (digits, signs, "x3", "3/28", a room code).
    static const std::regex numberOrCode("[\\s0-9+\\-x×:/%.,#()?]*|[A-Z0-9]{4,8}");
    if (std::regex_match(text, numberOrCode)) return true;
    for (auto& f : formats_)
      if (std::regex_match(text, f)) return true;
    // A list of entries, one a line (the credits' thanks).
    if (text.find('\n') == std::string::npos) return false;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
      if (!line.empty() && !Allows(line)) return false;
    return true;
  }

 private:
  static std::string Escape(const std::string& s) {
    static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
    return std::regex_replace(s, special, R"(\$&)");
  }
  std::set<std::string> exact_;
  std::vector<std::regex> formats_;
};

class VisibleTextsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!App::IsInitialized()) {
      SetLogQuiet(true);
      AppOptions o;
      o.headless = true;
      o.width = 640;
      o.height = 360;
      o.fixedDt = 0.02f;
      o.dataDir = FreshDir();
      ASSERT_TRUE(App::Init(o));
    }
    if (!LocalizationSettings::IsInitialized()) LocalizationSettings::Initialize();
    // Nothing listens there: the online screens show their waits and offline states.
    Settings::Set("serverUrl", "http://127.0.0.1:9");
    if (!SceneManager::IsRegistered("SingleMode")) {
      RegisterShellScenes();
      RegisterSingleScenes();
      RegisterOnlineScenes();
    }
  }
  static void Clean() {
    SequenceScheduler::Get().Clear();
    Tween::Clear();
    World::Get().Clear();
    Physics2D::Reset();
    Time::Reset();
    UnlockedCharacters::ForgetForTests();
    SceneLoaderManager::ResetForTests();
    MenuController::ResetForTests();
  }
  void TearDown() override { Clean(); }
};

TEST_F(VisibleTextsTest, EveryVisibleTextOfEveryScreenComesFromTheTablesInEveryLanguage) {
  std::map<std::string, std::set<std::string>> strays;  // "locale scene" → texts
  for (const char* locale : kLocales) {
    TableTexts allowed(locale);
    for (auto& scene : SceneManager::RegisteredNames()) {
      Clean();
      std::string dir = FreshDir();
      Platform::SetDataPath(dir);
      Prefs::DeleteAll();
      Prefs::SetString(PlayersPreferencesController::LANGUAGE, locale);
      LocalizationSettings::SetSelectedLocale(locale);
      Random::InitState(5);
      UnlockedCharacters::NewUnlock(Characters::OLDMAN);  // the unlock scene has someone to present
      SceneManager::LoadSceneImmediately(scene);
      auto look = [&] {
        for (auto& text : Automation::VisibleTexts())
          if (!allowed.Allows(text)) strays[std::string(locale) + " " + scene].insert(text);
      };
      // A few moments of each screen: its first frame, its doors open, its timed texts.
      for (int i = 0; i < 12; ++i) {
        App::RunUntil([] { return false; }, 0.5f);
        look();
      }
      // Where fighters stand, the notices of earned super powers too.
      if (auto* fighter = FindObjectOfType<CharacterInGameController>()) {
        for (SuperPowers p : {SuperPowers::TimeMaster, SuperPowers::MagicWand, SuperPowers::Zandoka}) {
          fighter->StartSequence(fighter->ShowGetSuperPower(p));
          App::RunUntil([] { return false; }, 0.6f);
          look();
        }
      }
      while (GameServiceScreens::CloseTopmost()) {
      }
      fs::remove_all(dir);
    }
  }
  for (auto& [where, texts] : strays)
    for (auto& t : texts) ADD_FAILURE() << where << ": \"" << t << "\" is not from the string tables";
}

}  // namespace
