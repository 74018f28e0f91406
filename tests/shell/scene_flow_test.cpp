// Navigation between scenes: the back targets of every operation, the transition guard, the
// doors' positions, and leaving a scene whose doors never opened.
#include "engine/render/input.h"
#include <functional>

#include "engine/app.h"
#include "rules/janken_session.h"
#include "shell/kept_objects.h"
#include "shell/popups.h"
#include "shell/scene_controller.h"
#include "shell_fixture.h"

namespace {

using Names = SceneLoaderManager::SceneNames;

/// Every scene of the game as a bare screen: kept objects, a loader, a controller.
void RegisterBareScenes(const std::string& doorless = "") {
  for (const char* name : {Names::Menu, Names::SingleModeSelection, Names::SingleMode, Names::SingleModeResults,
                           Names::OnlineModeSelection, Names::OnlineModeSelectionType, Names::PublicOnlineMode,
                           Names::PublicOnlineModeResults, Names::PrivateOnlineModeQuestion, Names::PrivateOnlineMode,
                           Names::UnlockedCharacter, Names::Options, Names::Credits}) {
    std::string scene = name;
    engine::SceneManager::Register(scene, [scene, doorless] {
      shell::EnsureKeptObjects();
      engine::GameObject::Create("SceneLoaderManager")->AddComponent<SceneLoaderManager>();
      auto* controller = engine::GameObject::Create(scene + "Controller")->AddComponent<SceneController>();
      // An online match scene opens its doors itself, when the server opens a game; this one
      // never hears from a server.
      if (scene == doorless) controller->openDoor = false;
    });
  }
}

class SceneFlowTest : public ShellTest {
 protected:
  void Start(const std::string& first = Names::Menu) {
    engine::SceneManager::LoadSceneImmediately(first);
    ASSERT_TRUE(RunUntil(Settled)) << "the first scene's doors open";
  }
  void Go(const std::function<void(SceneLoaderManager&)>& request, const std::string& expected) {
    auto* loader = Loader();
    ASSERT_NE(loader, nullptr);
    request(*loader);
    ASSERT_TRUE(RunUntil([&] { return engine::SceneManager::ActiveSceneName() == expected && Settled(); }))
        << "expected to arrive on " << expected << ", on " << engine::SceneManager::ActiveSceneName();
  }
  void Back(const std::string& expected) {
    Go([](SceneLoaderManager& l) { l.Back(); }, expected);
  }
};

TEST_F(SceneFlowTest, EveryOperationRecordsItsBackTarget) {
  RegisterBareScenes();
  Start();
  struct Case {
    const char* name;
    std::function<void(SceneLoaderManager&)> op;
    const char* arrives;
    const char* back;  // previousScene after the operation; Back leads there
  };
  const Case cases[] = {
      {"SingleModeSelection", [](auto& l) { l.SingleModeSelection(); }, Names::SingleModeSelection, Names::Menu},
      {"SingleMode", [](auto& l) { l.SingleMode(); }, Names::SingleMode, Names::SingleModeSelection},
      {"SingleModeResults", [](auto& l) { l.SingleModeResults(); }, Names::SingleModeResults,
       Names::SingleModeSelection},
      {"OnlineModeSelection", [](auto& l) { l.OnlineModeSelection(); }, Names::OnlineModeSelection, Names::Menu},
      {"OnlineModeSelectionType", [](auto& l) { l.OnlineModeSelectionType(); }, Names::OnlineModeSelectionType,
       Names::OnlineModeSelection},
      {"PublicOnlineMode", [](auto& l) { l.PublicOnlineMode(); }, Names::PublicOnlineMode,
       Names::OnlineModeSelectionType},
      {"PublicOnlineModeResults", [](auto& l) { l.PublicOnlineModeResults(); }, Names::PublicOnlineModeResults,
       Names::OnlineModeSelectionType},
      {"PrivateOnlineModeQuestion", [](auto& l) { l.PrivateOnlineModeQuestion(); }, Names::PrivateOnlineModeQuestion,
       Names::OnlineModeSelectionType},
      {"PrivateOnlineMode", [](auto& l) { l.PrivateOnlineMode(); }, Names::PrivateOnlineMode,
       Names::PrivateOnlineModeQuestion},
      {"UnlockedCharacter", [](auto& l) { l.UnlockedCharacter(Names::SingleModeResults); }, Names::UnlockedCharacter,
       Names::SingleModeResults},
      {"Options", [](auto& l) { l.Options(Names::SingleMode); }, Names::Options, Names::SingleMode},
      {"OptionsFromMenu", [](auto& l) { l.OptionsFromMenu(); }, Names::Options, Names::Menu},
      {"Credits", [](auto& l) { l.Credits(); }, Names::Credits, Names::Menu},
      {"Menu", [](auto& l) { l.Menu(); }, Names::Menu, ""},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    Go(c.op, c.arrives);
    EXPECT_EQ(SceneLoaderManager::previousScene, c.back);
    if (std::string(c.back).empty()) continue;
    Back(c.back);
  }
}

TEST_F(SceneFlowTest, BackChainsThroughTheUnlockAndTheOptions) {
  RegisterBareScenes();
  Start(Names::SingleMode);
  Go([](auto& l) { l.UnlockedCharacter(Names::SingleModeResults); }, Names::UnlockedCharacter);
  Back(Names::SingleModeResults);
  Back(Names::SingleModeSelection);
  Back(Names::Menu);
  Go([](auto& l) { l.SingleModeSelection(); }, Names::SingleModeSelection);
  Go([](auto& l) { l.SingleMode(); }, Names::SingleMode);
  Go([](auto& l) { l.Options(Names::SingleMode); }, Names::Options);
  Back(Names::SingleMode);
}

TEST_F(SceneFlowTest, BackWithNoTargetQuitsAtOnce) {
  RegisterBareScenes();
  Start();
  ASSERT_EQ(SceneLoaderManager::previousScene, "");
  Loader()->Back();
  EXPECT_TRUE(engine::Platform::QuitRequested());
  engine::Platform::ResetQuit();
  // An unknown target quits too, even in the middle of a transition.
  SceneLoaderManager::previousScene = "Nowhere";
  SceneLoaderManager::transitionInProgress = true;
  Loader()->Back();
  EXPECT_TRUE(engine::Platform::QuitRequested());
}

TEST_F(SceneFlowTest, TheBackKeyLeadsToBack) {
  RegisterBareScenes();
  Start();
  Go([](auto& l) { l.Credits(); }, Names::Credits);
  // A scripted press arrives between frames; the input layer hands it to the next frame.
  engine::Input::PressBack();
  ASSERT_TRUE(RunUntil([] { return engine::SceneManager::ActiveSceneName() == Names::Menu && Settled(); }));
  engine::Input::PressBack();
  Frames(2);
  EXPECT_TRUE(engine::Platform::QuitRequested()) << "back on the menu quits";
}

TEST_F(SceneFlowTest, OnlyTheFirstOfTwoRequestsInAFrameIsTaken) {
  RegisterBareScenes();
  Start();
  Loader()->Credits();
  Loader()->OptionsFromMenu();
  EXPECT_TRUE(SceneLoaderManager::transitionInProgress);
  EXPECT_EQ(SceneLoaderManager::previousScene, Names::Menu);
  ASSERT_TRUE(RunUntil([] { return engine::SceneManager::ActiveSceneName() == Names::Credits; }));
  // Until the doors have opened on the new scene, requests are still refused.
  Loader()->OptionsFromMenu();
  ASSERT_TRUE(RunUntil(Settled));
  EXPECT_EQ(engine::SceneManager::ActiveSceneName(), Names::Credits);
  Go([](auto& l) { l.OptionsFromMenu(); }, Names::Options);
}

TEST_F(SceneFlowTest, SelectionScenesDropTheRunningSessionAndMenuKeepsIt) {
  RegisterBareScenes();
  Start();
  auto* session = engine::GameObject::Create("Session")->AddComponent<JankenSession>();
  engine::Ref<JankenSession> kept(session);
  Frame();
  Go([](auto& l) { l.Credits(); }, Names::Credits);
  Go([](auto& l) { l.Menu(); }, Names::Menu);
  EXPECT_TRUE(kept) << "going home keeps the session";
  Go([](auto& l) { l.SingleModeSelection(); }, Names::SingleModeSelection);
  EXPECT_FALSE(kept) << "a selection scene starts a new run";
}

TEST_F(SceneFlowTest, ARequestForAMissingSceneStaysAndKeepsTheGuardFree) {
  engine::SceneManager::Register(Names::Menu, [] {
    shell::EnsureKeptObjects();
    engine::GameObject::Create("SceneLoaderManager")->AddComponent<SceneLoaderManager>();
    engine::GameObject::Create("MenuController")->AddComponent<SceneController>();
  });
  Start();
  Loader()->OnlineModeSelection();  // not in this build
  EXPECT_FALSE(SceneLoaderManager::transitionInProgress);
  Frames(30);
  EXPECT_EQ(engine::SceneManager::ActiveSceneName(), Names::Menu);
  EXPECT_EQ(SceneLoaderManager::previousScene, "");
}

TEST_F(SceneFlowTest, BackLeavesAMatchWhoseDoorsNeverOpened) {
  RegisterBareScenes(Names::PublicOnlineMode);
  Start(Names::OnlineModeSelectionType);
  Loader()->PublicOnlineMode();
  ASSERT_TRUE(RunUntil([] { return engine::SceneManager::ActiveSceneName() == Names::PublicOnlineMode; }));
  Frames(30);
  ASSERT_TRUE(SceneLoaderManager::transitionInProgress) << "the doors never opened on the match";
  // Other requests still wait for the doors...
  Loader()->Credits();
  Frames(5);
  EXPECT_EQ(SceneLoaderManager::previousScene, Names::OnlineModeSelectionType);
  // ...but the back action leaves.
  Back(Names::OnlineModeSelectionType);
}

TEST(DoorTargetsTest, TheOddScreenOfTheExample) {
  auto t = DoorTargets::For(1081, 601, 20);
  EXPECT_EQ(t.leftDoorClosed, engine::Vec2(540, 300));
  EXPECT_EQ(t.rightDoorClosed, engine::Vec2(540, 300));
  EXPECT_EQ(t.leftDoorOpen, engine::Vec2(-20, 300));
  EXPECT_EQ(t.rightDoorOpen, engine::Vec2(1101, 300));
  EXPECT_FLOAT_EQ(t.distance, 560);
}

TEST_F(ShellTest, DoorsFollowAWidthChangeOnTheNextPhysicsStep) {
  TransitionDoors::screenSizeOverride = {1081, 601};
  shell::EnsureKeptObjects();
  Frame();
  auto* doors = TransitionDoors::_this;
  ASSERT_NE(doors, nullptr);
  EXPECT_EQ(doors->leftPosition(), engine::Vec2(540, 300)) << "the first scene begins behind shut doors";
  EXPECT_EQ(doors->rightDoorOpen, engine::Vec2(1101, 300));
  TransitionDoors::screenSizeOverride = {601, 1081};  // turned to portrait
  Frame();
  EXPECT_EQ(doors->lastScreenWidth, 601);
  EXPECT_EQ(doors->leftDoorClosed, engine::Vec2(300, 540));
  EXPECT_EQ(doors->rightDoorOpen, engine::Vec2(621, 540));
  EXPECT_EQ(doors->leftPosition(), engine::Vec2(540, 300)) << "a recomputation does not move the doors";
  // A door in motion heads for the new target.
  doors->StartSequence(doors->Open());
  ASSERT_TRUE(RunUntil([&] { return !doors->isOpening(); }));
  EXPECT_EQ(doors->leftPosition(), engine::Vec2(-20, 540));
  EXPECT_EQ(doors->rightPosition(), engine::Vec2(621, 540));
}

TEST_F(ShellTest, OpenTakesTheShutTimeAndAFullTravel) {
  TransitionDoors::screenSizeOverride = {1081, 601};
  shell::EnsureKeptObjects();
  Frame();
  auto* doors = TransitionDoors::_this;
  SceneLoaderManager::transitionInProgress = true;
  doors->StartSequence(doors->Open());
  float elapsed = 0;
  while (doors->isOpening() && elapsed < 5) {
    Frame(0.01f);
    elapsed += 0.01f;
  }
  // 0.25 s shut, then about 0.25 s of travel (the last 20 px snap).
  EXPECT_NEAR(elapsed, 0.5f, 0.03f);
  EXPECT_FALSE(SceneLoaderManager::transitionInProgress) << "every Open ends the transition";
  EXPECT_FALSE(doors->leftDoor->gameObject()->activeSelf()) << "open doors are hidden";
}

}  // namespace

// A web page keeps one history entry per back step: the count follows the back targets the
// screens were entered with, the usual ones for screens not entered yet.
TEST_F(SceneFlowTest, BackStepsCountTheWayBackToTheFirstScreen) {
  RegisterBareScenes();
  Start();
  // What the platform was told at each step (a web page keeps that many history entries).
  auto steps = [] {
    EXPECT_EQ(engine::Platform::HistoryDepth(),
              SceneLoaderManager::BackSteps(engine::SceneManager::ActiveSceneName()));
    return engine::Platform::HistoryDepth();
  };
  EXPECT_EQ(steps(), 0);
  Go([](auto& l) { l.OnlineModeSelection(); }, Names::OnlineModeSelection);
  EXPECT_EQ(steps(), 1);
  Go([](auto& l) { l.OnlineModeSelectionType(); }, Names::OnlineModeSelectionType);
  Go([](auto& l) { l.PrivateOnlineModeQuestion(); }, Names::PrivateOnlineModeQuestion);
  Go([](auto& l) { l.PrivateOnlineMode(); }, Names::PrivateOnlineMode);
  EXPECT_EQ(steps(), 4);
  Back(Names::PrivateOnlineModeQuestion);
  EXPECT_EQ(steps(), 3);
  // The options count from the screen they were opened over.
  Go([](auto& l) { l.Options(Names::SingleMode); }, Names::Options);
  EXPECT_EQ(steps(), 3);
  Back(Names::SingleMode);
  EXPECT_EQ(steps(), 2);
  Go([](auto& l) { l.Menu(); }, Names::Menu);
  EXPECT_EQ(steps(), 0);

  // An invitation opens the question screen first, with the menu behind it.
  SceneLoaderManager::EnteredFirstScene(Names::PrivateOnlineModeQuestion, Names::Menu);
  EXPECT_EQ(SceneLoaderManager::previousScene, Names::Menu);
  EXPECT_EQ(SceneLoaderManager::BackSteps(Names::PrivateOnlineModeQuestion), 1);
  EXPECT_EQ(SceneLoaderManager::BackSteps(Names::PrivateOnlineMode), 2);
  // Entered from the name screen instead, it lies one step behind that.
  Go([](auto& l) { l.OnlineModeSelection(); }, Names::OnlineModeSelection);
  Go([](auto& l) { l.PrivateOnlineModeQuestionFrom(Names::OnlineModeSelection); }, Names::PrivateOnlineModeQuestion);
  EXPECT_EQ(steps(), 2);
  Back(Names::OnlineModeSelection);

  // Each pop-up open over the screen takes one back key, so it counts one step more.
  auto* popup = engine::GameObject::Create("Popup");
  Popups::Opened(popup, [popup] { Popups::Closed(popup); });
  EXPECT_EQ(engine::Platform::HistoryDepth(), 2);
  engine::Input::PressBack();
  Frames(2);
  EXPECT_EQ(engine::Platform::HistoryDepth(), 1) << "the back key closed the pop-up";
  EXPECT_EQ(engine::SceneManager::ActiveSceneName(), Names::OnlineModeSelection);
}
