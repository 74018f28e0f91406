// The menu: the hidden tap order of the logo, the welcome of the first visit and the quick
// show of the later ones.
#include <SDL.h>

#include "engine/app.h"
#include "engine/prefs.h"
#include "engine/render/image.h"
#include "engine/render/input.h"
#include "rules/characters.h"
#include "engine/render/text.h"
#include "engine/time.h"
#include "shell/data_folder_notice.h"
#include "shell/game_service_screens.h"
#include "shell/logo_music_box.h"
#include "shell/shell_scenes.h"
#include "shell_fixture.h"
#include "tests/support/ui_boxes.h"

namespace {

// Drives the menu in two ways. LogoTest puts a bare logo component in the world and hands it piece
// numbers directly, while MenuSceneTest loads the whole Menu scene and watches buttons, doors,
// music and notices. Time moves when a test runs frames, 0.02 s each by default, so the frame
// counts below stand for delays. Static state, such as the door and music singletons, the unlock
// list and the notice flag, outlives a single object, which is why some tests reset it by hand.
class LogoTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    UnlockedCharacters::UnlockAllCharacters();
    logo = engine::GameObject::Create("Logo")->AddComponent<LogoMusicBox>();
    Frame();
  }
  void Taps(std::initializer_list<int> pieces) {
    for (int p : pieces) logo->OnPieceTapped(p);
  }
  bool RefereeUnlocked() { return UnlockedCharacters::IsUnlocked(Characters::REFEREE); }
  LogoMusicBox* logo = nullptr;
};

TEST_F(LogoTest, ThreeTwoThreeOneUnlocksTheRefereeOnce) {
  // Pieces count from zero, so the order three, two, three, one is written 2, 1, 2, 0. No frame
  // runs between the taps.
  Taps({2, 1, 2, 0});
  EXPECT_FALSE(RefereeUnlocked()) << "the unlock waits 0.7 s";
  // 40 frames make 0.8 s, just past the 0.7 s delay.
  Frames(40);
  EXPECT_TRUE(RefereeUnlocked());
  // Comparing the whole list also proves that the unlocking done in SetUp left no entries of its
  // own in it.
  EXPECT_EQ(UnlockedCharacters::GetNewUnlockedCharacters(), std::vector<std::string>{Characters::REFEREE});
  // Again after the unlock: nothing more happens.
  UnlockedCharacters::ClearNewUnlockedCharacters();
  Taps({2, 1, 2, 0});
  // The full delay is waited out again, so that a second unlock started by the repeated order
  // would have time to show up in the cleared list.
  Frames(40);
  EXPECT_TRUE(UnlockedCharacters::GetNewUnlockedCharacters().empty());
}

TEST_F(LogoTest, AWrongTapEmptiesTheSequence) {
  // Piece 2 matches the first place, but 0 stands where 1 is due, so the 2 already collected is
  // dropped as well.
  Taps({2, 0});
  EXPECT_TRUE(logo->currentSequence.empty()) << "piece one is not the second of the order";
  Taps({2, 1, 2});
  EXPECT_EQ(logo->currentSequence, (std::vector<int>{2, 1, 2}));
  // Completes the three taps kept from above, giving 2, 1, 2, 0.
  Taps({0});
  Frames(40);
  EXPECT_TRUE(RefereeUnlocked()) << "a wrong tap starts nothing, the next attempt still counts";
}

TEST_F(LogoTest, AFifthTapAfterTheOrderIsNotCounted) {
  // The fifth tap is a 2 on purpose: it is a valid first piece, so if it were counted the sequence
  // would hold {2} instead of being empty.
  Taps({2, 1, 2, 0, 2});
  EXPECT_TRUE(logo->currentSequence.empty());
}

TEST_F(LogoTest, TheRefereesRewardAsksForASignIn) {
  // With the service present and nobody signed in, the unlock is expected to bring up the sign-in
  // prompt as well.
  auto* service = engine::GameObject::Create("Service")->AddComponent<GooglePlayGamesController>();
  (void)service;
  Frame();
  Taps({2, 1, 2, 0});
  Frames(40);
  EXPECT_TRUE(RefereeUnlocked()) << "unlocked whether or not the player signs in";
  EXPECT_NE(engine::World::Get().Find("GameServiceSignIn"), nullptr) << "the prompt asks the signed-out player";
}

class MenuSceneTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    RegisterShellScenes();
    engine::SceneManager::LoadSceneImmediately("Menu");
  }
  static engine::Image* ButtonImage(const char* name) {
    auto* o = engine::World::Get().Find(name);
    return o ? o->GetComponent<engine::Image>() : nullptr;
  }
  /// Seconds of the game's frames until the menu's buttons take a tap.
  static float SecondsToButtons(float limit) {
    float t = 0;
    for (std::string why; t < limit; t += 0.02f) {
      auto* credits = engine::World::Get().Find("Credits");
      if (credits && engine::Input::TapPoint(credits, &why)) break;
      Frame();
    }
    return t;
  }
};

TEST_F(MenuSceneTest, TheFirstVisitWelcomesBehindShutDoorsThenShowsTheButtons) {
  Frames(20);  // 0.4 s of drum roll
  auto* doors = TransitionDoors::_this;
  ASSERT_NE(doors, nullptr);
  EXPECT_FALSE(doors->isOpen) << "the doors stay shut during the drum roll";
  EXPECT_TRUE(MasterAudioPlayer::_player->isDrumRoller);
  engine::Input::PressBack();
  auto* menu = engine::FindObjectOfType<MenuController>();
  menu->Update();
  EXPECT_FALSE(engine::Platform::QuitRequested()) << "the back key is ignored during the drum roll";
  // The button already exists at this point and is merely transparent, so the check reads its
  // alpha rather than looking for its absence.
  EXPECT_EQ(ButtonImage("SingleModeSelection")->color.a, 0) << "buttons appear with the flash";
  ASSERT_TRUE(RunUntil([&] { return menu->isReady; }, 3));
  // Open doors, the logo assembling: the buttons do not show yet, and a tap where they will be
  // does not leave the menu.
  std::string why;
  EXPECT_FALSE(engine::Input::Tap(engine::World::Get().Find("Credits"), &why)) << "an invisible button took a tap";
  ASSERT_TRUE(RunUntil([] { return ButtonImage("SingleModeSelection")->color.a == 1; }, 6));
  EXPECT_FALSE(MasterAudioPlayer::_player->isDrumRoller) << "the menu music took over at the flash";
  EXPECT_EQ(MasterAudioPlayer::_player->audioSourceA->clip, MasterAudioPlayer::_player->menuMusic);
  EXPECT_TRUE(RunUntil([] { return !engine::World::Get().Find("WhiteScreen"); }, 2)) << "the flash ends hidden";
  // Shown, they lead on.
  EXPECT_TRUE(engine::Input::Tap(engine::World::Get().Find("Credits"), &why)) << why;
  // The tap merely starts the transition, so the new scene has to be waited for.
  EXPECT_TRUE(RunUntil([] { return engine::SceneManager::ActiveSceneName() == "Credits"; }, 3));
}

TEST_F(MenuSceneTest, LaterVisitsShowEverythingOnTheFirstFrame) {
  // The player leaves while the logo is still assembling itself.
  ASSERT_TRUE(RunUntil([] { return MenuController::animationStart && Settled(); }, 8));
  // One more second with the doors open, which lands in the middle of the logo's assembly.
  Frames(50);
  // Guards the setup: if the drum roll were already over, the test would no longer cover leaving
  // during the first run.
  ASSERT_TRUE(MasterAudioPlayer::_player->isDrumRoller);
  Loader()->Credits();
  ASSERT_TRUE(RunUntil([] { return engine::SceneManager::ActiveSceneName() == "Credits" && Settled(); }));
  Loader()->Back();
  // Waits for the scene name alone, not for the doors to settle, because the checks below are
  // about the first frame after arrival.
  ASSERT_TRUE(RunUntil([] { return engine::SceneManager::ActiveSceneName() == "Menu"; }));
  Frame();
  EXPECT_EQ(ButtonImage("SingleModeSelection")->color.a, 1);
  EXPECT_EQ(ButtonImage("Credits")->color.a, 1);
  // The tappable object carries the piece number in its name, and the picture that fades in is its
  // child.
  auto* piece = engine::World::Get().Find("OnPieceTapped:0")->transform.Find("Image");
  EXPECT_EQ(piece->gameObject()->GetComponent<engine::Image>()->color.a, 1);
  EXPECT_FALSE(MasterAudioPlayer::_player->isDrumRoller) << "the menu music is not held back for the run";
  EXPECT_EQ(MasterAudioPlayer::_player->audioSourceA->clip, MasterAudioPlayer::_player->menuMusic);
}

TEST_F(MenuSceneTest, TheWholeWelcomePlaysAtTheFirstStartAndAShortOneAtLaterStarts) {
  const float whole = SecondsToButtons(15);
  ASSERT_TRUE(RunUntil([] { return !engine::World::Get().Find("WhiteScreen"); }, 2));
  EXPECT_TRUE(engine::Prefs::HasKey(MenuController::WELCOMED));
  // The game starts again on the same data folder.
  Reset();
  RegisterShellScenes();
  engine::SceneManager::LoadSceneImmediately("Menu");
  Frame();
  EXPECT_TRUE(MasterAudioPlayer::_player->isDrumRoller) << "a moment of drum roll still";
  const float quick = SecondsToButtons(15);
  EXPECT_GT(whole, 4.f);
  EXPECT_LT(quick, 2.f);
  // The short one ends like the whole one: music, the logo whole, no flash left over.
  ASSERT_TRUE(RunUntil([] { return !engine::World::Get().Find("WhiteScreen"); }, 2));
  EXPECT_EQ(MasterAudioPlayer::_player->audioSourceA->clip, MasterAudioPlayer::_player->menuMusic);
  auto* piece = engine::World::Get().Find("OnPieceTapped:2")->transform.Find("Image");
  EXPECT_EQ(piece->gameObject()->GetComponent<engine::Image>()->color.a, 1);
  std::string why;
  EXPECT_TRUE(engine::Input::Tap(engine::World::Get().Find("Credits"), &why)) << why;
  EXPECT_TRUE(RunUntil([] { return engine::SceneManager::ActiveSceneName() == "Credits"; }, 3));
}

TEST_F(MenuSceneTest, ATapDuringTheWelcomeHurriesItToItsEnd) {
  auto* menu = engine::FindObjectOfType<MenuController>();
  ASSERT_TRUE(RunUntil([&] { return menu->isReady; }, 3));
  Frames(10);  // the logo's first piece is rising
  ASSERT_EQ(ButtonImage("Credits")->color.a, 0);
  // A tap on the sky, away from every button.
  engine::Input::PointerDown({5, 5});
  Frame();
  engine::Input::PointerUp({5, 5});
  EXPECT_LT(SecondsToButtons(10), 1.f);
  ASSERT_TRUE(RunUntil([] { return !engine::World::Get().Find("WhiteScreen"); }, 2));
  EXPECT_EQ(engine::Time::timeScale, 1.f) << "game time back to normal once the welcome ended";
  EXPECT_EQ(MasterAudioPlayer::_player->audioSourceA->clip, MasterAudioPlayer::_player->menuMusic);
  for (int i = 0; i < 3; ++i) {
    auto* piece = engine::World::Get().Find("OnPieceTapped:" + std::to_string(i))->transform.Find("Image");
    EXPECT_EQ(piece->gameObject()->GetComponent<engine::Image>()->color.a, 1) << "piece " << i;
  }
  EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "Menu") << "the tap itself led nowhere";
}

TEST_F(MenuSceneTest, ATapDuringTheDrumRollHurriesTheWholeWelcome) {
  Frames(5);
  ASSERT_TRUE(MasterAudioPlayer::_player->isDrumRoller);
  ASSERT_FALSE(TransitionDoors::_this->isOpen);
  // A quick tap on a slow frame: down and up before the menu's next look at the pointer.
  engine::Input::BeginFrame();
  engine::Input::PointerDown({5, 5});
  engine::Input::PointerUp({5, 5});
  engine::World::Get().UpdateComponents();
  EXPECT_LT(SecondsToButtons(10), 1.5f) << "the whole welcome takes over 4 s";
  ASSERT_TRUE(RunUntil([] { return !engine::World::Get().Find("WhiteScreen"); }, 2));
  EXPECT_EQ(engine::Time::timeScale, 1.f);
  EXPECT_EQ(MasterAudioPlayer::_player->audioSourceA->clip, MasterAudioPlayer::_player->menuMusic);
  EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "Menu");
}

TEST_F(MenuSceneTest, TheKeyboardWalksTheButtonsAndEnterTakesOne) {
  ASSERT_TRUE(RunUntil([] { return ButtonImage("SingleModeSelection")->color.a == 1 && Settled(); }, 10));
  auto chipOn = [](const char* button) {
    auto* chip = engine::World::Get().Find(button)->transform.Find("KeyHint");
    return chip && chip->gameObject()->activeInHierarchy();
  };
  engine::Input::SetKeyboardUsed(false);
  Frame();
  EXPECT_FALSE(chipOn("SingleModeSelection")) << "no chip before a key press";
  // A key pressed in a frame: the event reaches the input before the behaviours run.
  auto press = [](SDL_Keycode key) {
    engine::Input::BeginFrame();
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    engine::Input::HandleEvent(e);
    engine::World::Get().UpdateComponents();
    e.type = SDL_KEYUP;
    engine::Input::HandleEvent(e);
    Frame();
  };
  // A table of walks: where the arrows leave the chip, and where Enter or Space then leads.
  struct Walk {
    std::vector<SDL_Keycode> keys;
    const char* chip;
  };
  for (const Walk& w : {Walk{{}, "SingleModeSelection"}, Walk{{SDLK_DOWN}, "OnlineModeSelection"},
                        Walk{{SDLK_DOWN}, "OptionsFromMenu"}, Walk{{SDLK_DOWN}, "SingleModeSelection"},
                        Walk{{SDLK_UP}, "OptionsFromMenu"}, Walk{{SDLK_LEFT, SDLK_LEFT}, "SingleModeSelection"}}) {
    for (SDL_Keycode k : w.keys) press(k);
    if (w.keys.empty()) press(SDLK_LSHIFT);
    for (const char* b : {"SingleModeSelection", "OnlineModeSelection", "OptionsFromMenu"})
      EXPECT_EQ(chipOn(b), std::string(b) == w.chip) << b << " after a walk to " << w.chip;
  }
  press(SDLK_DOWN);
  press(SDLK_DOWN);
  press(SDLK_SPACE);
  EXPECT_TRUE(RunUntil([] { return engine::SceneManager::ActiveSceneName() == "Options"; }, 3));
}

// Presses quicker than the frames (a slow phone, a quick hand): Down, Down and Enter all arrive
// before one frame, and each counts, in its order.
TEST_F(MenuSceneTest, KeyPressesQuickerThanTheFramesEachCount) {
  ASSERT_TRUE(RunUntil([] { return ButtonImage("SingleModeSelection")->color.a == 1 && Settled(); }, 10));
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
  for (SDL_Keycode key : {SDLK_DOWN, SDLK_DOWN, SDLK_RETURN}) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    SDL_PushEvent(&e);
    e.type = SDL_KEYUP;
    SDL_PushEvent(&e);
  }
  // Frames as the game's loop runs them: the window's events first.
  for (int i = 0; i < 150 && engine::SceneManager::ActiveSceneName() != "Options"; ++i) {
    engine::Input::BeginFrame();
    engine::App::PollEvents();
    engine::Time::Advance(0.02f);
    engine::World::Get().UpdateComponents();
    engine::SequenceScheduler::Get().Tick();
    engine::Tween::Tick();
    engine::World::Get().FlushDestroyed();
    engine::SceneManager::Tick();
  }
  EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "Options");
  SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

TEST_F(MenuSceneTest, TheFirstVisitUnlocksTheRegularCharacters) {
  Frame();
  for (auto& id : UnlockedCharacters::AllRegularCharacters()) EXPECT_TRUE(UnlockedCharacters::IsUnlocked(id)) << id;
  EXPECT_FALSE(UnlockedCharacters::IsUnlocked(Characters::REFEREE));
}

TEST_F(MenuSceneTest, AStoredLanguageIsSelectedAtStart) {
  // The fixture has already loaded the menu without a stored language. The test starts over so
  // that the preference is in place before the scene loads and reads it.
  ShellTest::Reset();
  engine::Prefs::SetString("Language", "pt-BR");
  RegisterShellScenes();
  engine::SceneManager::LoadSceneImmediately("Menu");
  Frames(2);
  EXPECT_EQ(LocalizationSettings::SelectedLocale().code, "pt-BR");
  auto* caption = engine::World::Get().Find("SingleModeSelection")->transform.Find("Text");
  // Checks a translated caption too, since a selected locale alone would not show that the texts
  // follow it.
  EXPECT_EQ(caption->gameObject()->GetComponent<engine::Text>()->text, "Um jogador");
}

}  // namespace

namespace {

TEST_F(MenuSceneTest, AReadOnlyDataFolderIsSaidOnceOnTheMenu) {
  // Reads the notice as the player sees it: a missing or inactive object both count as an empty
  // text.
  auto notice = [] {
    auto* o = engine::World::Get().Find("DataFolderNotice");
    return o && o->activeSelf() ? o->transform.Find("Text")->gameObject()->GetComponent<engine::Text>()->text
                                : std::string();
  };
  Frames(2);
  EXPECT_EQ(notice(), "") << "a writable folder says nothing";

  // A folder in which nothing can be created, whoever runs the test (root included).
  ShellTest::Reset();
  // The flag is static and would carry over from the menu loaded earlier, silencing the notice
  // this test waits for.
  DataFolderNotice::shown = false;
  engine::Platform::SetDataPath("/proc/self");
  RegisterShellScenes();
  engine::SceneManager::LoadSceneImmediately("Menu");
  Frames(2);
  EXPECT_EQ(notice(), "The data folder is read-only: progress will not be saved");
  Frames(500);  // 10 s
  EXPECT_EQ(notice(), "") << "the line goes after a while";
  // The data path is still the read-only one, so silence here comes from the flag and not from the
  // folder.
  engine::SceneManager::LoadSceneImmediately("Menu");
  Frames(2);
  EXPECT_EQ(notice(), "") << "said once per run";
  // Leaves the flag cleared for whichever test runs next in the same process.
  DataFolderNotice::shown = false;
}

}  // namespace

// The trophy wall opened over the menu covers the dimmed menu's corner button whole: none of it
// peeks out beside the wall's rounded corner.
TEST_F(MenuSceneTest, TheTrophyWallCoversTheCornerButtonBehindIt) {
  ASSERT_TRUE(RunUntil([] { return ButtonImage("Credits")->color.a == 1; }, 10));
  GameServiceScreens::ShowAchievements();
  Frame();
  auto wall = ui_boxes::BoxOf("GameServiceAchievements/Panel");
  auto credits = ui_boxes::BoxOf("Credits");
  // The wall's art rounds its corners within its border; the button's own corner is round too.
  const float corner = 16;
  EXPECT_GE(credits.left, wall.left + corner) << credits.left << " beside " << wall.left;
  EXPECT_GE(credits.bottom, wall.bottom + corner) << credits.bottom << " under " << wall.bottom;
  EXPECT_LE(credits.right, wall.right);
  EXPECT_LE(credits.top, wall.top);
  GameServiceScreens::CloseTopmost();
}
