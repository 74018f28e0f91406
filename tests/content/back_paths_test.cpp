// The way back on every screen: each screen's on-screen back button leads where the back key
// does; a pop-up takes the back key (and covers the button) before the screen under it; taps on
// the button during a door transition or twice in a row leave once.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/app.h"
#include "engine/automation.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/physics/physics2d.h"
#include "engine/platform.h"
#include "engine/prefs.h"
#include "engine/random.h"
#include "engine/render/input.h"
#include "engine/scene.h"
#include "engine/sequence.h"
#include "engine/settings.h"
#include "engine/time.h"
#include "engine/tween.h"
#include "online/online_scenes.h"
#include "rules/characters.h"
#include "rules/unlocked_characters.h"
#include "shell/game_service_screens.h"
#include "shell/invitation_popup.h"
#include "shell/localization_settings.h"
#include "shell/menu_controller.h"
#include "shell/popups.h"
#include "shell/scene_loader_manager.h"
#include "shell/shell_scenes.h"
#include "shell/transition_doors.h"
#include "single/single_scenes.h"

namespace {

namespace fs = std::filesystem;
using namespace engine;
using Names = SceneLoaderManager::SceneNames;

class BackPaths : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!App::IsInitialized()) {
      SetLogQuiet(true);
      AppOptions o;
      o.headless = true;
      o.width = 640;
      o.height = 360;
      o.fixedDt = 0.02f;
      o.dataDir = (fs::temp_directory_path() / ("janken-back-" + std::to_string(::getpid()))).string();
      fs::create_directories(o.dataDir);
      ASSERT_TRUE(App::Init(o));
    }
    if (!LocalizationSettings::IsInitialized()) LocalizationSettings::Initialize();
    Settings::Set("serverUrl", "http://127.0.0.1:9");  // nothing listens: the online screens stay offline
    if (!SceneManager::IsRegistered("SingleMode")) {
      RegisterShellScenes();
      RegisterSingleScenes();
      RegisterOnlineScenes();
    }
  }
  void SetUp() override {
    Clean();
    dir_ = (fs::temp_directory_path() / ("janken-back-" + std::to_string(::getpid()) + "-" + std::to_string(n_++)))
               .string();
    fs::create_directories(dir_);
    Platform::SetDataPath(dir_);
    Prefs::DeleteAll();
    LocalizationSettings::SetSelectedLocale("en");
    Random::InitState(5);
  }
  void TearDown() override {
    Clean();
    fs::remove_all(dir_);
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
    Popups::ResetForTests();
    Platform::ResetQuit();
  }
  static bool Settled() {
    return !SceneLoaderManager::transitionInProgress && TransitionDoors::_this && TransitionDoors::_this->isOpen &&
           !TransitionDoors::_this->isOpening();
  }
  /// Opens `scene` as a navigation that set `back` as its back target, and waits for its doors.
  static void Open(const std::string& scene, const std::string& back) {
    SceneManager::LoadSceneImmediately(scene);
    SceneLoaderManager::previousScene = back;
    ASSERT_TRUE(App::RunUntil([] { return Settled(); }, 5)) << scene << ": the doors never opened";
  }
  static bool Reaches(const std::string& scene) {
    return App::RunUntil([&] { return SceneManager::ActiveSceneName() == scene && Settled(); }, 8);
  }
  static void RunFrames(int n) {
    for (int i = 0; i < n; ++i) App::Frame(App::StepSeconds());
  }
  std::string dir_;
  static inline int n_ = 0;
};

TEST_F(BackPaths, EveryScreensBackButtonLeadsWhereTheBackKeyDoes) {
  struct Case {
    const char* scene;
    const char* back;  // the back target its navigation sets
  };
  const Case cases[] = {
      {Names::Options, Names::Menu},
      {Names::Credits, Names::Menu},
      {Names::SingleModeSelection, Names::Menu},
      {Names::SingleModeResults, Names::SingleModeSelection},
      {Names::OnlineModeSelection, Names::Menu},
      {Names::OnlineModeSelectionType, Names::OnlineModeSelection},
      {Names::PrivateOnlineModeQuestion, Names::OnlineModeSelectionType},
      {Names::PublicOnlineModeResults, Names::OnlineModeSelectionType},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scene);
    Clean();
    Open(c.scene, c.back);
    ASSERT_EQ(Automation::Tap("Back"), "");
    EXPECT_TRUE(Reaches(c.back));
  }
}

TEST_F(BackPaths, TheNewChallengerPresentationHasAWayOnToWhereItLeads) {
  UnlockedCharacters::NewUnlock(Characters::OLDMAN);
  SceneManager::LoadSceneImmediately(Names::UnlockedCharacter);
  SceneLoaderManager::previousScene = Names::SingleModeResults;
  ASSERT_TRUE(App::RunUntil([] { return Automation::FindClickable("Back") != nullptr; }, 5));
  ASSERT_EQ(Automation::Tap("Back"), "");
  EXPECT_TRUE(Reaches(Names::SingleModeResults));
}

TEST_F(BackPaths, BackClosesTheTopmostPopUpAndStaysOnTheScreen) {
  // Each pop-up the credits open, and the game service's screen over one of them.
  Open(Names::Credits, Names::Menu);
  for (const char* opener : {"ShowDiscordInvitation", "ShowSurveyInvitation"}) {
    SCOPED_TRACE(opener);
    ASSERT_EQ(Automation::Tap(opener), "");
    RunFrames(30);
    ASSERT_TRUE(Popups::AnyOpen());
    std::string why = Automation::Tap("Back");
    EXPECT_NE(why, "") << "the pop-up covers the screen's back button";
    Input::PressBack();
    RunFrames(40);
    EXPECT_FALSE(Popups::AnyOpen());
    EXPECT_EQ(FindObjectOfType<InvitationPopup>(), nullptr) << "faded out and gone";
    EXPECT_EQ(SceneManager::ActiveSceneName(), Names::Credits);
    EXPECT_FALSE(SceneLoaderManager::transitionInProgress);
  }
  ASSERT_EQ(Automation::Tap("ShowDiscordInvitation"), "");
  RunFrames(30);
  GameServiceScreens::ShowAchievements();
  RunFrames(2);
  Input::PressBack();
  RunFrames(2);
  EXPECT_FALSE(GameServiceScreens::AnyOpen()) << "the last opened closes first";
  ASSERT_NE(FindObjectOfType<InvitationPopup>(), nullptr);
  EXPECT_FALSE(FindObjectOfType<InvitationPopup>()->closing());
  Input::PressBack();
  RunFrames(40);
  EXPECT_EQ(FindObjectOfType<InvitationPopup>(), nullptr);
  EXPECT_EQ(SceneManager::ActiveSceneName(), Names::Credits);
  // With nothing open the key (and the button) leave as always.
  ASSERT_EQ(Automation::Tap("Back"), "");
  EXPECT_TRUE(Reaches(Names::Menu));
}

TEST_F(BackPaths, AnAnsweredPopUpTakesNoSecondAnswer) {
  Open(Names::Credits, Names::Menu);
  ASSERT_EQ(Automation::Tap("ShowSurveyInvitation"), "");
  RunFrames(30);
  ASSERT_EQ(Automation::Tap("Cancel"), "");
  RunFrames(1);
  // Still fading out, the answer button is there to tap; it answers nothing now.
  EXPECT_EQ(Automation::TapRaw("SinglePlayer"), "");
  EXPECT_FALSE(Prefs::HasKey("googleformsingleplayerready"));
  EXPECT_FALSE(Popups::AnyOpen()) << "a pop-up on its way out no longer takes the back key";
  RunFrames(40);
  EXPECT_EQ(FindObjectOfType<InvitationPopup>(), nullptr);
}

TEST_F(BackPaths, TheBackButtonTwiceOrDuringTheDoorsLeavesOnce) {
  Open(Names::Options, Names::Menu);
  // Two taps in a row: the first starts the doors, the second finds them moving in.
  ASSERT_EQ(Automation::Tap("Back"), "");
  RunFrames(1);
  ASSERT_TRUE(SceneLoaderManager::transitionInProgress);
  Automation::Tap("Back");  // a tap that lands, if the doors leave it uncovered, changes nothing
  RunFrames(2);
  EXPECT_EQ(SceneLoaderManager::previousScene, "") << "one Menu navigation";
  EXPECT_FALSE(Platform::QuitRequested()) << "no second back from the menu";
  ASSERT_TRUE(Reaches(Names::Menu));
  EXPECT_FALSE(Platform::QuitRequested());
  // A back key while the doors close over a screen is refused like any request.
  Open(Names::Credits, Names::Menu);
  SceneLoaderManager* loader = FindObjectOfType<SceneLoaderManager>();
  loader->OptionsFromMenu();
  RunFrames(3);
  ASSERT_TRUE(SceneLoaderManager::transitionInProgress);
  Automation::Tap("Back");  // lands or is covered by the closing doors: either way nothing happens
  Input::PressBack();
  ASSERT_TRUE(Reaches(Names::Options));
  EXPECT_EQ(SceneLoaderManager::previousScene, Names::Menu) << "the options' own back target";
}

}  // namespace
