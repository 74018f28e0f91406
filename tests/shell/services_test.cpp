// The game service: sign-in with and without the prompt, reports kept in the data folder,
// the rules reporting through the controller; analytics lines.
#include <fstream>
#include <set>
#include <nlohmann/json.hpp>

#include "engine/automation.h"
#include "engine/render/image.h"
#include "engine/render/input.h"
#include "engine/render/text.h"
#include "rules/game_service_ids.h"
#include "shell/analytics.h"
#include "shell/game_service_screens.h"
#include "shell_fixture.h"
#include "tests/support/ui_boxes.h"

namespace {

// Puts one live controller into the clean world that ShellTest prepares, then drives it as a
// player would, by calling it and tapping named buttons. A request made while signed out either
// fails quietly or raises a prompt, and the answer decides whether the waiting request goes on.
// Outcomes are read from two places: the static state of LocalGameService, and which named objects
// stand in the World. Both are reset between tests, so each one starts signed out with nothing
// reported.
class ServiceTest : public ShellTest {
 protected:
  // The base set-up goes first because its Reset clears the World, which would take a controller
  // created earlier with it.
  void SetUp() override {
    ShellTest::SetUp();
    service = engine::GameObject::Create("GooglePlayGamesController")->AddComponent<GooglePlayGamesController>();
    Frame();
  }
  // Taps a button by name and runs one frame, so what the tap opened or destroyed has settled
  // before the caller checks. The assertions here leave only this helper when they fail; the
  // calling test goes on.
  static void Answer(const char* button) {
    auto* b = engine::World::Get().Find(button);
    ASSERT_NE(b, nullptr) << button;
    ASSERT_TRUE(engine::Input::Tap(b));
    Frame();
  }
  static bool Open(const char* screen) { return engine::World::Get().Find(screen) != nullptr; }
  // Not owned here: the object lives in the World and goes when Reset clears it, or earlier where
  // a test destroys it.
  GooglePlayGamesController* service = nullptr;
};

TEST_F(ServiceTest, SignedOutReportsAreDroppedQuietly) {
  EXPECT_FALSE(service->ReportAchievement(GPGSIds::achievement_floor_10, 100));
  EXPECT_FALSE(Open("GameServiceSignIn")) << "no prompt for an ordinary report";
  service->FirstTimeSetup();
  EXPECT_FALSE(LocalGameService::IsAuthenticated()) << "a quiet sign-in needs an earlier sign-in";
  EXPECT_FALSE(Open("GameServiceSignIn"));
  // Reading 0 shows the report was not stored anywhere on its way to being refused.
  EXPECT_EQ(LocalGameService::AchievementProgress(GPGSIds::achievement_floor_10), 0);
}

TEST_F(ServiceTest, ShowAchievementsPromptsThenOpensTheScreen) {
  service->ShowAchievements();
  ASSERT_TRUE(Open("GameServiceSignIn"));
  EXPECT_FALSE(Open("GameServiceAchievements"));
  // This one tap both signs in and finishes the request that raised the prompt; ShowAchievements
  // is not called again.
  Answer("SignIn");
  EXPECT_TRUE(LocalGameService::IsAuthenticated());
  EXPECT_TRUE(Open("GameServiceAchievements"));
  EXPECT_EQ(LocalGameService::PopupGravity(), "bottom");
  // The back key closes the service's screen before anything else.
  EXPECT_TRUE(GameServiceScreens::CloseTopmost());
  // The frame flushes deferred destruction; before it the closed screen could still be found by
  // name.
  Frame();
  EXPECT_FALSE(Open("GameServiceAchievements"));
}

TEST_F(ServiceTest, TheAchievementsAreAWallOfCupsAndATapSaysHowOneIsWon) {
  service->ShowAchievements();
  Answer("SignIn");
  ASSERT_TRUE(service->ReportAchievement(GPGSIds::achievement_combo_x_10, 100));
  // Closed and opened again, so the wall checked below is one opened after the win was reported.
  GameServiceScreens::CloseTopmost();
  Frame();
  service->ShowAchievements();
  Frame();
  auto cup = [](const std::string& id) {
    auto* tile = engine::World::Get().Find("Achievement:" + id);
    auto* trophy = tile ? tile->transform.Find("Trophy") : nullptr;
    auto* image = trophy ? trophy->gameObject()->GetComponent<engine::Image>() : nullptr;
    return image && image->sprite ? image->sprite.name : std::string("<none>");
  };
  EXPECT_EQ(cup(GPGSIds::achievement_combo_x_10), "assets/art/ui/trophy_won.svg");
  EXPECT_EQ(cup(GPGSIds::achievement_floor_10), "assets/art/ui/trophy_locked.svg");
  auto detail = [] {
    auto* d = engine::World::Get().Find("Detail");
    auto* t = d ? d->transform.Find("Description") : nullptr;
    return t ? t->gameObject()->GetComponent<engine::Text>()->text : std::string("<none>");
  };
  EXPECT_EQ(detail(), "Reach floor 10 in single player.") << "the first cup is picked at first";
  // The later cups are on the next page of the wall.
  auto shown = [](const std::string& id) {
    auto* tile = engine::World::Get().Find("Achievement:" + id);
    // A tile on another page may exist but be inactive, so finding it by name is not enough.
    return tile && tile->activeInHierarchy();
  };
  EXPECT_FALSE(shown(GPGSIds::achievement_wisdom));
  EXPECT_FALSE(Open("PreviousTrophies")) << "no page before the first";
  Answer("NextTrophies");
  EXPECT_TRUE(shown(GPGSIds::achievement_wisdom));
  EXPECT_FALSE(shown(GPGSIds::achievement_floor_10));
  // A page turn picks the page's first cup: its highlight and its description, not the last page's.
  EXPECT_TRUE(Open("Picked"));
  EXPECT_NE(detail(), "Reach floor 10 in single player.");
  EXPECT_NE(detail(), "");
  // The joined string is a temporary that lives until the end of this statement, which keeps the
  // pointer valid throughout Answer.
  Answer(("Achievement:" + std::string(GPGSIds::achievement_wisdom)).c_str());
  EXPECT_EQ(detail(), "Win all three turns of the triple floor 41 and meet Grandpa Jiro.");
  EXPECT_TRUE(Open("Picked"));
  EXPECT_FALSE(Open("NextTrophies")) << "no page after the last";
  Answer("PreviousTrophies");
  EXPECT_TRUE(shown(GPGSIds::achievement_floor_10));
  EXPECT_TRUE(Open("Picked"));
  EXPECT_EQ(detail(), "Reach floor 10 in single player.");
}

// The cups' names stay readable in the smallest windows (the 1920x1080 frame fitted into an
// 800x450 or a 720x1280 window), fit their boxes without shrinking below that, and stand apart
// from each other, the shelves, the cups, the description and the close button, in every language.
TEST_F(ServiceTest, TheTrophyNamesStayReadableAndApartInEveryLanguage) {
  constexpr float kReadablePixels = 12;
  // Window pixels per reference unit: 1, about 0.67, about 0.42 and 0.375. The last, a 1920-wide
  // frame in a 720-wide window, is the tightest.
  const float scales[] = {1.f, 720.f / 1080, 450.f / 1080, 720.f / 1920};
  const float smallest = 720.f / 1920;
  // Signing in once up front lets the loop open the wall in each language without a prompt.
  service->ShowAchievements();
  Answer("SignIn");
  GameServiceScreens::CloseTopmost();
  Frame();
  for (const auto& locale : LocalizationSettings::AvailableLocales()) {
    SCOPED_TRACE(locale.code);
    // Chosen before the wall opens, so its texts and fonts are set up in this language.
    LocalizationSettings::SetSelectedLocale(locale.code);
    service->ShowAchievements();
    Frame();
    auto* panel = engine::World::Get().Find("GameServiceAchievements");
    ASSERT_NE(panel, nullptr);
    // Has no page limit: it ends on the page that lacks a NextTrophies button, after that page has
    // been checked too.
    for (int page = 0;; ++page) {
      std::vector<ui_boxes::Box> boxes;
      int shelves = 0;
      for (auto* child : panel->transform.Find("Panel")->children()) {
        auto* go = child->gameObject();
        if (!go->activeInHierarchy()) continue;
        auto* r = go->GetComponent<engine::RectTransform>();
        if (go->name == "PreviousTrophies" || go->name == "NextTrophies") boxes.push_back(ui_boxes::BoxOf(go->name, r));
        // Numbered so that a failure tells which shelf was hit.
        if (go->name == "Shelf") boxes.push_back(ui_boxes::BoxOf("Shelf " + std::to_string(shelves++), r));
        if (go->name == "Detail" || go->name == "CloseGameServiceScreen") boxes.push_back(ui_boxes::BoxOf(go->name, r));
        // Only names that begin with the prefix are cups; other children end here.
        if (go->name.rfind("Achievement:", 0) != 0) continue;
        auto* title = child->Find("Title")->gameObject()->GetComponent<engine::Text>();
        boxes.push_back(ui_boxes::BoxOf(go->name + "/Title", title->rectTransform()));
        boxes.push_back(ui_boxes::BoxOf(go->name + "/Trophy",
                                        child->Find("Trophy")->gameObject()->GetComponent<engine::RectTransform>()));
        // A best-fit title may shrink to minSize, so that is its worst case; a fixed one stays at
        // fontSize. At 0.375, 12 pixels need 32 units, or just under with the 0.05 tolerance.
        EXPECT_GE((title->bestFit ? title->minSize : title->fontSize) * smallest, kReadablePixels - 0.05f)
            << go->name << ": may shrink below " << kReadablePixels << " px";
        for (float scale : scales)
          EXPECT_FALSE(title->OverflowsAt(scale)) << go->name << " \"" << title->text << "\" at " << scale;
      }
      EXPECT_GT(shelves, 0);
      ui_boxes::ExpectBoxesApart(boxes, " [" + locale.code + ", page " + std::to_string(page) + "]");
      if (!Open("NextTrophies")) break;
      Answer("NextTrophies");
    }
    GameServiceScreens::CloseTopmost();
    Frame();
  }
}

TEST_F(ServiceTest, ARefusedPromptOpensNothingAndDropsTheReport) {
  service->ShowLeaderboards();
  Answer("NotNow");
  EXPECT_FALSE(Open("GameServiceLeaderboards"));
  // The true forces a prompt even after the refusal above. The call returns false because no
  // answer has been given yet.
  EXPECT_FALSE(service->ReportAchievement(GPGSIds::achievement__jan_zandoka, 100, true));
  Answer("NotNow");
  EXPECT_EQ(LocalGameService::AchievementProgress(GPGSIds::achievement__jan_zandoka), 0);
}

TEST_F(ServiceTest, AForcedReportSignsInThenReportsAndLaterRunsSignInQuietly) {
  EXPECT_FALSE(service->ReportAchievement(GPGSIds::achievement__jan_zandoka, 100, true));
  // The report that returned false was kept for this answer: its progress is 100 without a second
  // call.
  Answer("SignIn");
  EXPECT_EQ(LocalGameService::AchievementProgress(GPGSIds::achievement__jan_zandoka), 100);
  // The rules report through the controller while it exists.
  EXPECT_TRUE(GameServiceReports::ReportAchievement(GPGSIds::achievement_floor_10, 100));
  EXPECT_TRUE(GameServiceReports::ReportScore(12, Leaderboards::FLOORMASTER));
  EXPECT_TRUE(GameServiceReports::ReportScore(-7, Leaderboards::INTRATERRESTIAL));
  // A score that does not beat the best is still accepted; only the stored best stays, 12 over 9
  // and -7 over -3.
  EXPECT_TRUE(GameServiceReports::ReportScore(9, Leaderboards::FLOORMASTER));
  EXPECT_TRUE(GameServiceReports::ReportScore(-3, Leaderboards::INTRATERRESTIAL));
  EXPECT_EQ(LocalGameService::BestScore(Leaderboards::FLOORMASTER), 12) << "higher is better";
  EXPECT_EQ(LocalGameService::BestScore(Leaderboards::INTRATERRESTIAL), -7) << "the deepest floor is best";
  // The store is a readable file in the data folder.
  std::ifstream in(LocalGameService::StorePath());
  auto store = nlohmann::json::parse(in);
  EXPECT_TRUE(store["achievements"][GPGSIds::achievement_floor_10].contains("unlockedAt"));
  // Next run: the quiet sign-in of the selection screens succeeds by itself.
  LocalGameService::ResetForTests();
  // The reset dropped the sign-in held in memory but left the data folder, so this success must
  // come from what the earlier sign-in saved.
  service->FirstTimeSetup();
  EXPECT_TRUE(LocalGameService::IsAuthenticated());
  EXPECT_FALSE(Open("GameServiceSignIn"));
}

TEST_F(ServiceTest, WithoutTheControllerTheRulesReportNothing) {
  engine::Destroy(service->gameObject());
  // Destruction is deferred to the end of a frame; until then the controller could still be
  // registered as the reporter.
  Frame();
  EXPECT_FALSE(GameServiceReports::HasReporter());
  EXPECT_FALSE(GameServiceReports::ReportAchievement(GPGSIds::achievement_floor_10, 100));
}

TEST_F(ServiceTest, TheCatalogHasEveryAchievementAndLeaderboardOnce) {
  std::set<std::string> ids;
  // The set merges equal ids, so if one of 28 entries repeated another's id the size would be 27.
  for (auto& e : LocalGameService::AchievementCatalog()) ids.insert(e.id);
  EXPECT_EQ(ids.size(), 28u);
  ids.clear();
  for (auto& e : LocalGameService::LeaderboardCatalog()) ids.insert(e.id);
  EXPECT_EQ(ids.size(), 6u);
}

TEST_F(ShellTest, AnalyticsAppendsOneJsonObjectPerEvent) {
  Analytics::CustomEvent("SingleResults", {{"floor", 12LL}, {"character", std::string("boylee")}});
  Analytics::CustomEvent("OfflineAttack", {{"attack", 2LL}, {"win", true}});
  std::ifstream in(Analytics::LogPath());
  std::string line;
  // Parsing line by line throws on an object split over several lines, which also holds the log to
  // one object per line.
  std::vector<nlohmann::json> events;
  while (std::getline(in, line)) events.push_back(nlohmann::json::parse(line));
  // Must stop the test on failure, since the checks below index both events.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0]["event"], "SingleResults");
  EXPECT_EQ(events[0]["floor"], 12);
  EXPECT_EQ(events[0]["character"], "boylee");
  EXPECT_EQ(events[1]["win"], true);
  // The caller passed no time, so the log adds it; its value differs per run and only its presence
  // is checked.
  EXPECT_TRUE(events[1].contains("time"));
}

}  // namespace
