// The credits' shuffle and auto-scroll, and the invitation pop-ups.
#include <algorithm>
#include <set>

#include "engine/settings.h"

#include "engine/render/input.h"
#include "shell/credits_controller.h"
#include "shell/invitation_builders.h"
#include "shell/shell_scenes.h"
#include "shell_fixture.h"

namespace {

TEST(CreditsTextTest, ThanksAreEachFollowedByALineBreak) {
  // The break follows the last name too, so one name gives one line and an empty list gives empty
  // text.
  EXPECT_EQ(CreditsController::ThanksText({"Ana"}), "Ana\n");
  EXPECT_EQ(CreditsController::ThanksText({}), "");
  EXPECT_EQ(CreditsController::ThanksText({"Ana", "Bo"}), "Ana\nBo\n");
}

TEST(CreditsTextTest, TheShuffleKeepsEveryNameAndVaries) {
  // The names are listed in sorted order so that a sorted shuffle can be compared with them
  // directly; a lost or doubled name would show.
  std::vector<std::string> names = {"a", "b", "c", "d", "e", "f"};
  std::set<std::vector<std::string>> orders;
  // A fixed seed makes the twenty orders the same on each run.
  engine::Random::InitState(3);
  for (int i = 0; i < 20; ++i) {
    auto s = CreditsController::Shuffle(names);
    auto sorted = s;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, names);
    orders.insert(s);
  }
  // Six names have 720 orders, so twenty shuffles should nearly all differ; the low bound only
  // catches a shuffle that hardly moves anything.
  EXPECT_GT(orders.size(), 5u);
}

class CreditsSceneTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    RegisterShellScenes();
    engine::SceneManager::LoadSceneImmediately("Credits");
    Frame();
    credits = engine::FindObjectOfType<CreditsController>();
    ASSERT_NE(credits, nullptr);
  }
  CreditsController* credits = nullptr;
};

TEST_F(CreditsSceneTest, TheListScrollsByItselfAfterASecond) {
  // At 60 frames a second this is 0.75 s, still before the scroll begins; the next 30 frames bring
  // it to 1.25 s.
  Frames(45);
  EXPECT_EQ(credits->scrollRect->scrollOffset(), 0);
  Frames(30);
  EXPECT_GT(credits->scrollRect->scrollOffset(), 10);
  EXPECT_NE(credits->specialThanksValue->text.find('\n'), std::string::npos);
  EXPECT_EQ(credits->gameDesign->text, "Game Design");
}

TEST_F(CreditsSceneTest, TheThanksFollowTheirHeadingInTheListsLanguage) {
  LocalizationSettings::SetSelectedLocale("pt-BR");
  // SetUp built the scene in the earlier language, so it is loaded again, and the controller must
  // be looked up anew because the old one belonged to the replaced scene.
  engine::SceneManager::LoadSceneImmediately("Credits");
  Frame();
  credits = engine::FindObjectOfType<CreditsController>();
  EXPECT_NE(credits->specialThanksValue->text.find("Os desenvolvedores do SDL\n"), std::string::npos)
      << credits->specialThanksValue->text;
  EXPECT_EQ(credits->translatedLines.front().first->text, "A equipe do Janken Arena");
  // The first line of thanks stands right under the heading, not a screen further down.
  auto* heading = credits->specialThanks->GetComponent<engine::RectTransform>();
  auto* value = credits->specialThanksValue->GetComponent<engine::RectTransform>();
  // Positions grow upwards, so the bottom edge is the top minus the height: a heading at -200 that
  // is 40 high ends at -240, where the thanks should begin.
  float headingBottom = heading->anchoredPosition().y - heading->sizeDelta.y;
  float valueTop = value->anchoredPosition().y;
  EXPECT_NEAR(valueTop, headingBottom, 1.f);
}

TEST_F(CreditsSceneTest, ATouchInTheFirstSecondStopsTheAutoScroll) {
  // The first touch a player can make: the doors have just opened, the list has not moved yet.
  for (int i = 0; i < 45 && !credits->isReady; ++i) Frame();
  ASSERT_TRUE(credits->isReady);
  // If the list had already moved, the final check for an offset of 0 would say nothing about the
  // touch.
  ASSERT_EQ(credits->scrollRect->scrollOffset(), 0);
  std::string why;
  ASSERT_TRUE(engine::Input::Tap(credits->scrollRect->gameObject(), &why)) << why;
  EXPECT_TRUE(credits->userinteract);
  EXPECT_FLOAT_EQ(credits->scrollRect->decelerationRate, 0.135f);
  // About 1.7 s, well past the moment when an untouched list would have started to move.
  Frames(100);
  EXPECT_EQ(credits->scrollRect->scrollOffset(), 0);
}

TEST_F(ShellTest, TheSurveyIsMarkedAnsweredEvenWhenItsLinkCannotOpen) {
  auto* popup = shell::MakeGoogleFormsInvitation(false);
  // The Ref lets the test see the pop-up's object disappear without touching freed memory.
  engine::Ref<engine::GameObject> object(popup->gameObject());
  Frames(30);
  popup->SinglePlayer();
  EXPECT_EQ(engine::Prefs::GetInt("googleformsingleplayerready"), 1);
  // Answering the single-player survey must leave the online one open, so its key may not even
  // exist.
  EXPECT_FALSE(engine::Prefs::HasKey("googleformonlineready"));
  Frames(10);
  EXPECT_TRUE(object) << "the pop-up waits for all seven fades";
  EXPECT_LT(popup->finishedFades(), 7);
  // With these frames the remaining fades finish, and only then is the object destroyed.
  Frames(20);
  EXPECT_FALSE(object);
}

TEST_F(ShellTest, JoiningTheCommunityOpensTheSetLink) {
  // The address is set here so that the test can tell that the pop-up reads it from the settings.
  engine::Settings::Set("discordLink", "https://example.org/community");
  auto* popup = shell::MakeDiscordInvitation();
  Frames(5);
  popup->Join();
  ASSERT_FALSE(engine::Platform::OpenedURLs().empty());
  EXPECT_EQ(engine::Platform::OpenedURLs().back(), "https://example.org/community");
}

}  // namespace
