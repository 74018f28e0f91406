// The string tables: every key the game asks for, in all five languages, translated, with the
// same placeholders; and how entries are looked up and formatted.
#include <algorithm>
#include <regex>
#include <set>

#include "online/protocol/online_constants.h"
#include "rules/characters.h"
#include "shell/font_manager.h"
#include "shell/kept_objects.h"
#include "shell/local_game_service.h"
#include "shell/localization.h"
#include "shell/localization_helper.h"
#include "shell_fixture.h"
#include "staging/roster/fighter_rig.h"

namespace {

using Tables = Localization::tables;
namespace Online = Zandoka::Online;
// The codes as the tables know them. The tests below loop over this list, so a language left out
// of it goes unchecked there.
const char* kLocales[] = {"en", "es", "es-CL", "ja", "pt-BR"};

/// Every (table, key) that a screen or another subsystem asks for.
std::vector<std::pair<std::string, std::string>> RequiredKeys() {
  // The list is kept by hand, apart from the catalogue entries: a screen that asks for a new key
  // needs it added here, or the test can't notice that it is missing. A key named twice is
  // harmless, as it is just looked up twice.
  std::vector<std::pair<std::string, std::string>> out;
  // Takes strings, so key constants and plain literals can be mixed in one call.
  auto add = [&](const char* table, std::initializer_list<std::string> keys) {
    for (auto& k : keys) out.emplace_back(table, k);
  };
  {
    using K = Tables::InGame::Keys;
    add(Tables::InGame::tableName, {K::harder, K::easier, K::resume, K::options, K::back, K::floor, K::victories,
                                    K::defeats, K::ties, K::coins, K::score, K::maxCombo, K::newChallenger,
                                    // the referee's announcements
                                    "Triple", "Trust"});
  }
  {
    using K = Tables::Online::Keys;
    using M = Online::Messages;
    using E = Online::Error;
    // The protocol's status and error messages are themselves the keys of this table. Rewording
    // one in the protocol constants therefore breaks its lookup until the tables follow.
    add(Tables::Online::tableName,
        {K::yourName, K::publicSession, K::privateSession, K::hostGame, K::code, K::codeLabel, K::joinGame, K::kos,
         K::players, K::playersOnline, K::champion, K::ranking, K::exit, K::yes, K::no, K::turns, K::type,
         K::tournament, K::deathmatch, M::General::CONNECTING, M::Public::MATCHING, M::Private::WAITING_FOR_PLAYERS,
         M::Private::TOURNAMENT_READY, M::Private::TOURNAMENT_PHASE::QUARTERFINALS::text,
         M::Private::TOURNAMENT_PHASE::SEMIFINALS::text, M::Private::TOURNAMENT_PHASE::FINAL::text,
         E::General::Unknow::message, E::General::ServerFull::message, E::Private::RoomIsFull::message,
         E::Private::RoomNoExists::message});
  }
  {
    using K = Tables::Credits::Keys;
    add(Tables::Credits::tableName,
        {K::gameDesign, K::artDesign, K::programmer, K::music, K::sounds, K::voices, K::specialThanks});
  }
  // The character ids serve as keys here, so a new character has to be added to this list as well
  // as to the tables.
  add(Tables::Achievements::tableName,
      {Characters::BOYLEE, Characters::BOYMASK, Characters::GIRLSAN, Characters::GIRLTWO, Characters::YOUNGMAN,
       Characters::YOUNGWOMAN, Characters::ADULTMAN, Characters::ADULTWOMAN, Characters::OLDMAN,
       Characters::OLDWOMAN, Characters::REFEREE});
  {
    using K = Tables::Tutorial::Keys;
    add(Tables::Tutorial::tableName, {K::level0Text, K::level0LongText, K::level5Text, K::level5LongText,
                                      K::level6Text, K::level6LongText, K::level7Text, K::level7LongText,
                                      K::level9Text, K::level9LongText, K::level10Text, K::level10LongText});
  }
  {
    using K = Tables::Menu::Keys;
    add(Tables::Menu::tableName, {K::singlePlayer, K::online, K::options, K::credits, K::achievements, K::leaderboards,
                                   K::readOnlyDataFolder});
  }
  {
    using K = Tables::Options::Keys;
    add(Tables::Options::tableName,
        {K::title, K::music, K::sfx, K::controls, K::left, K::right, K::vibration, K::yes, K::no, K::language});
  }
  // These keys are plain literals with no shared constants behind them, so the compiler won't
  // notice a key renamed in the tables; the lookup test will.
  add(Tables::GameServices::tableName, {"SignInTitle", "SignInMessage", "Profile", "Sign in", "Not now",
                                        "Achievements", "Leaderboards", "AchievementsSummary", "Close",
                                        "No score yet", "AllTime", "ThisWeek", "Top", "AroundMe", "Loading",
                                        "OfflineBoard", "You", "AnotherDevice", "TransferTitle", "TransferExplain",
                                        "GetCode", "YourCode", "EnterCode", "UseCode", "TransferDone",
                                        "TransferCodeUnknown", "TransferOffline"});
  // Both catalogues are walked, so a new achievement or leaderboard needs its texts without any
  // change here. A gameId of "achievement__jan_zandoka" asks for that name with ".title" and with
  // ".description".
  for (auto* list : {&LocalGameService::AchievementCatalog(), &LocalGameService::LeaderboardCatalog()})
    for (auto& e : *list) add(Tables::GameServices::tableName, {e.gameId + ".title", e.gameId + ".description"});
  add(Tables::Invitations::tableName,
      {"DiscordTitle", "DiscordDescription", "Join", "Cancel", "SurveyTitle", "SurveyDescription", "Answer"});
  return out;
}

// Gives the set of placeholders with their braces: "{0} of {1}" gives "{0}" and "{1}". Being a
// set, it ignores order and repeats, so a translation may move a placeholder to suit its grammar
// but may not drop, rename or add one.
std::set<std::string> Placeholders(const std::string& text) {
  std::set<std::string> out;
  // Compiled once and kept, since this runs for each pair of entries compared.
  static const std::regex re("\\{[A-Za-z0-9]+\\}");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it)
    out.insert(it->str());
  return out;
}

TEST_F(ShellTest, EveryKeyTheGameAsksForExistsInAllFiveLanguages) {
  auto required = RequiredKeys();
  // Guards against a list that has shrunk by accident, which would let the loop below pass while
  // checking little.
  ASSERT_GT(required.size(), 150u);
  for (auto& [table, key] : required)
    for (const char* locale : kLocales)
      EXPECT_TRUE(LocalizationSettings::GetEntry(table, key, locale).has_value())
          << locale << ": " << table << " / " << key;
}

// Two checks per table. Plural forms are checked against the language's own categories, English
// included; the base entries are then compared with the English ones for the same keys, text that
// isn't empty, equal placeholders and a real translation.
TEST_F(ShellTest, EveryLanguageHasTheEnglishEntriesTranslatedWithTheSamePlaceholders) {
  // Entries that read the same in that language (brand names, numbers, shared words).
  const std::set<std::string> sameInLanguage = {
      "es|Online|No",           "es-CL|Online|No",          "es|Options|No",          "es-CL|Options|No",
      "es|GameServices|SignInTitle", "es-CL|GameServices|SignInTitle", "pt-BR|GameServices|SignInTitle",
      "pt-BR|GameServices|achievement__jan_zandoka.title", "pt-BR|InGame|ZandokaEarned"};
  // Plural forms ("<key>#<category>") follow each language's own categories.
  auto base = [](const std::vector<std::string>& keys) {
    std::vector<std::string> out;
    for (auto& k : keys)
      if (k.find('#') == std::string::npos) out.push_back(k);
    return out;
  };
  // The English table names lead the loop, so a table that exists only in another language is not
  // visited.
  for (auto& table : LocalizationSettings::TableNames("en")) {
    auto englishKeys = base(LocalizationSettings::Keys(table, "en"));
    for (const char* locale : kLocales) {
      auto categories = LocalizationSettings::PluralCategories(locale);
      // Walks the language's own keys instead of the English ones, because the plural forms
      // rightly differ from language to language.
      for (auto& key : LocalizationSettings::Keys(table, locale)) {
        auto hash = key.find('#');
        if (hash == std::string::npos) continue;
        // The part after the # is the category: a key ending in "#one" needs "one" among the
        // language's categories.
        EXPECT_TRUE(std::count(categories.begin(), categories.end(), key.substr(hash + 1)))
            << locale << " has no plural category for " << table << "/" << key;
        // The plain key is the form used beside the special ones, so a plural form can't stand
        // alone.
        EXPECT_TRUE(LocalizationSettings::GetEntry(table, key.substr(0, hash), locale))
            << locale << " " << table << "/" << key << " without its other form";
      }
      // English has nothing to be compared with: against itself each entry would read as
      // untranslated. The std::string makes this a comparison of text, not of pointers.
      if (std::string(locale) == "en") continue;
      // Whole lists are compared, so a key too many fails just as a key too few does.
      EXPECT_EQ(base(LocalizationSettings::Keys(table, locale)), englishKeys) << locale << " " << table;
      for (auto& key : englishKeys) {
        auto en = LocalizationSettings::GetEntry(table, key, "en");
        auto other = LocalizationSettings::GetEntry(table, key, locale);
        // A missing entry has already failed the comparison of key lists; skipping it here keeps
        // the empty optional from being dereferenced.
        if (!other) continue;
        EXPECT_FALSE(other->empty()) << locale << " " << table << "/" << key;
        EXPECT_EQ(Placeholders(*other), Placeholders(*en)) << locale << " " << table << "/" << key;
        // Titles of the combo achievements may read the same as in English. Their descriptions get
        // no such pass, as the key must also contain ".title".
        bool combo = key.rfind("achievement_combo_x_", 0) == 0 && key.find(".title") != std::string::npos;
        if (*other == *en && !combo) {
          // An identical text passes only if it is listed as "locale|table|key", for example
          // "es|Online|No". A word that really is shared between the languages goes into that set.
          EXPECT_TRUE(sameInLanguage.count(std::string(locale) + "|" + table + "|" + key))
              << "untranslated: " << locale << " " << table << "/" << key << " = " << *other;
        }
      }
    }
  }
}

TEST_F(ShellTest, LookupsFallBackToEnglishThenToTheKey) {
  LocalizationSettings::SetSelectedLocale("ja");
  EXPECT_EQ(LocalizationSettings::GetLocalizedString("InGame", "Floor"), "フロア");
  // With neither table nor entry to be found, the key itself comes back, so a screen shows
  // readable text instead of a blank.
  EXPECT_EQ(LocalizationSettings::GetLocalizedString("NoSuchTable", "Some key"), "Some key");
  engine::Text text;
  text.text = "before";
  LocalizationHelper::FormatTranslate(&text, "Online", "Players online", {LocalizationArgument("Players", "12")});
  // The earlier text is replaced as a whole, and the placeholder sits where Japanese wants it, in
  // the middle of the sentence.
  EXPECT_EQ(text.text, "オンライン：12人");
  LocalizationSettings::SetSelectedLocale("en");
  LocalizationHelper::FormatTranslate(&text, "Online", "Players online", {LocalizationArgument("Players", "3")});
  EXPECT_EQ(text.text, "3 players online");
}

// The cases sit where languages part: 0 is plural in English and Spanish but singular in Brazilian
// Portuguese, 21 is plural in Spanish, and Japanese has one form for all counts.
TEST_F(ShellTest, PlayersOnlineTakesEachLanguagesPluralForm) {
  struct Case {
    const char* locale;
    int count;
    const char* text;
  };
  const Case cases[] = {
      {"en", 0, "0 players online"},        {"en", 1, "1 player online"},          {"en", 2, "2 players online"},
      {"es", 1, "1 jugador en línea"},      {"es", 0, "0 jugadores en línea"},     {"es", 21, "21 jugadores en línea"},
      {"es-CL", 1, "1 jugador conectado"},  {"es-CL", 3, "3 jugadores conectados"},
      {"pt-BR", 0, "0 jogador conectado"},  {"pt-BR", 1, "1 jogador conectado"},   {"pt-BR", 2, "2 jogadores conectados"},
      {"ja", 1, "オンライン：1人"},          {"ja", 5, "オンライン：5人"},
  };
  engine::Text text;
  for (auto& c : cases) {
    LocalizationSettings::SetSelectedLocale(c.locale);
    // The count goes in twice: as a number it picks the plural form, and as the Players argument
    // it fills the placeholder. Changing only one of them would give a text such as "1 players
    // online".
    LocalizationHelper::FormatTranslatePlural(&text, "Online", "Players online", c.count,
                                              {LocalizationArgument("Players", std::to_string(c.count))});
    EXPECT_EQ(text.text, c.text) << c.locale << " " << c.count;
  }
}

TEST(LocalizationFormatTest, PositionalAndNamedPlaceholders) {
  using L = LocalizationSettings;
  EXPECT_EQ(L::Format("{0} of {1}", {"3", "28"}), "3 of 28");
  // Players is the first argument, so both {Players} and {0} become 5. The second argument has no
  // placeholder here and is ignored.
  EXPECT_EQ(L::Format("{Players} online, {0}", {LocalizationArgument("Players", "5"), LocalizationArgument("x")}),
            "5 online, 5")
      << "a named argument counts by position too";
  // With a single argument {2} is out of range, {Missing} has no match and the last brace is never
  // closed; all three must come through unchanged.
  EXPECT_EQ(L::Format("{2} {Missing} {", {"a"}), "{2} {Missing} {") << "unknown placeholders stay as they are";
  EXPECT_EQ(L::Format("{0}\n", {"Ana"}), "Ana\n");
}

// Both separators occur, as in "ja_JP" and "es-CL". An exact region wins, so es-CL keeps its own
// table, while es_MX falls back to es and pt_PT takes the one Portuguese on offer. An unknown
// language or an empty name matches none.
TEST(LocalizationLocaleTest, SystemLocalesMatchOurFive) {
  struct Case {
    const char* system;
    const char* expected;  // "" = none of ours
  };
  const Case cases[] = {{"ja_JP", "ja"},   {"es-CL", "es-CL"}, {"es_MX", "es"}, {"pt-BR", "pt-BR"},
                        {"pt_PT", "pt-BR"}, {"en_US", "en"},    {"es", "es"},    {"fr_FR", ""},
                        {"", ""}};
  for (auto& c : cases) {
    auto* l = LocalizationSettings::MatchSystemLocale(c.system);
    // No match is a null pointer, which is turned into "" before the code is read.
    EXPECT_EQ(l ? l->code : "", c.expected) << c.system;
  }
}

// The fonts are asked for after each change of locale, and the last step goes back from Japanese
// to Spanish to show that the main font returns and the Japanese one doesn't stick.
TEST_F(ShellTest, TheJapaneseLocaleGetsTheJapaneseFont) {
  auto* fonts = engine::GameObject::Create("Fonts")->AddComponent<FontManager>();
  Frame();
  EXPECT_EQ(FontManager::GetCPFont(), fonts->CPMainFont);
  LocalizationSettings::SetSelectedLocale("ja");
  EXPECT_EQ(FontManager::GetCPFont(), fonts->CPJapaseneFont);
  EXPECT_EQ(FontManager::GetCPFontPlain(), fonts->CPJapaseneFontPlain);
  LocalizationSettings::SetSelectedLocale("es-CL");
  EXPECT_EQ(FontManager::GetCPFontPlain(), fonts->CPMainFontPlain);
}

}  // namespace

namespace {

// Texts the staging picks at run time by key (the clash's stamp, the referee's title) exist in
// every language, and a title in the rig is said in the player's language while names stay.
TEST_F(ShellTest, TheClashStampAndTheRefereesTitleAreSaidInThePlayersLanguage) {
  // These keys are not in RequiredKeys, so this loop is what holds them to all five languages.
  for (const char* key : {"ClashWin", "ClashLose", "ClashDraw", "Referee"})
    for (const char* locale : kLocales)
      EXPECT_TRUE(LocalizationSettings::GetEntry("InGame", key, locale).has_value()) << locale << ": " << key;
  // The kept objects are set up before the display names are asked for.
  shell::EnsureKeptObjects();
  struct Case {
    const char* locale;
    const char* referee;
  };
  // The locale changes between cases and both names are asked for again: the referee's title must
  // follow the language, while "Lee" must stay the same in all three.
  for (Case c : {Case{"ja", "レフェリー"}, Case{"es", "El Árbitro"}, Case{"en", "The Referee"}}) {
    LocalizationSettings::SetSelectedLocale(c.locale);
    EXPECT_EQ(roster::DisplayName(Characters::REFEREE), c.referee) << c.locale;
    EXPECT_EQ(roster::DisplayName(Characters::BOYLEE), "Lee") << c.locale;
  }
}

}  // namespace
