/*
 * Drives the automation script language against tiny scenes built inside the tests, checking how
 * commands tap, wait, loop, quit and report failure. A test registers a scene builder under a
 * name, loads it, parses a script and then alternates the script's Step with one engine Frame, so
 * commands and components take turns. Click counters owned by the test show which taps arrived,
 * and the script's error text shows why it stopped. Scenes are loaded before the script starts,
 * since commands find their objects by name.
 */
#include "engine/automation.h"

#include "fixture.h"

using namespace engine;

namespace {
// The counter is borrowed from the test, so it must outlive the last click.
struct Clicky : Component {
  int* clicks;
  explicit Clicky(int* c) : clicks(c) {}
  bool AcceptsClicks() const override { return true; }
  void OnPointerClick() override { ++*clicks; }
};

class AutomationTest : public EngineTest {
 protected:
  /// Runs a script frame by frame until it finishes (or 2000 frames).
  std::unique_ptr<Automation::Script> Run(const std::string& text) {
    std::string error;
    auto s = Automation::Script::Parse(text, &error);
    EXPECT_TRUE(s) << error;
    // 2000 steps of 0.02 s give a script 40 simulated seconds, room for a wait to reach its own
    // limit and fail by itself. A script that did not parse is null and skips the loop.
    for (int i = 0; s && i < 2000 && !s->finished(); ++i) {
      // Step and Frame both advance 0.02 s, which keeps script waits in line with game time. A
      // change made during Frame is seen by the next Step.
      s->Step(0.02f);
      Frame();
    }
    return s;
  }
};
}  // namespace

TEST_F(AutomationTest, TapsByNameLoopsAndLeavesLoopOnScene) {
  int clicks = 0;
  SceneManager::Register("Menu", [&] { GameObject::Create("CanPlay")->AddComponent<Clicky>(&clicks); });
  SceneManager::Register("Done", [] {});
  SceneManager::LoadSceneImmediately("Menu");
  auto s = Run(
      "# comment\n"
      "repeat 3\n  tap CanPlay\nend\n"
      "wait 0.1\n"
      "expect-scene Menu 1\n"
      "quit\n");
  ASSERT_TRUE(s->finished());
  EXPECT_FALSE(s->failed()) << s->error();
  EXPECT_TRUE(s->quitRequested());
  EXPECT_EQ(clicks, 3);

  // A loop left early once a scene is active: the third tap changes the scene.
  clicks = 0;
  struct Leaver : Component {
    int* clicks;
    explicit Leaver(int* c) : clicks(c) {}
    bool AcceptsClicks() const override { return true; }
    void OnPointerClick() override {
      // CanPlay is not part of Done, so the count stays at 3 although the loop allows up to 50
      // rounds.
      if (++*clicks == 3) SceneManager::LoadScene("Done");
    }
  };
  // Registering Menu again replaces its builder, so the next load creates a Leaver in place of the
  // Clicky.
  SceneManager::Register("Menu", [&] { GameObject::Create("CanPlay")->AddComponent<Leaver>(&clicks); });
  SceneManager::LoadSceneImmediately("Menu");
  auto s2 = Run("repeat 50 until-scene Done\n tap? CanPlay\n wait 0.02\nend\nexpect-scene Done 0.5\n");
  EXPECT_FALSE(s2->failed()) << s2->error();
  EXPECT_EQ(clicks, 3);
}

TEST_F(AutomationTest, MissingOrHiddenObjectFailsWithTheLineAndReason) {
  int clicks = 0;
  SceneManager::Register("Menu", [&] {
    auto* hidden = GameObject::Create("Retry");
    hidden->AddComponent<Clicky>(&clicks);
    hidden->SetActive(false);
  });
  SceneManager::LoadSceneImmediately("Menu");
  // Script lines count from 1, so the failing tap on the second line is reported as script:2.
  auto s = Run("wait 0.02\ntap Nowhere\nquit\n");
  ASSERT_TRUE(s->failed());
  EXPECT_NE(s->error().find("script:2: tap Nowhere"), std::string::npos) << s->error();
  EXPECT_NE(s->error().find("no object named 'Nowhere'"), std::string::npos) << s->error();

  // Retry exists but is inactive, so the reason must differ from the one for an unknown name.
  auto s2 = Run("tap Retry\n");
  ASSERT_TRUE(s2->failed());
  EXPECT_NE(s2->error().find("inactive"), std::string::npos) << s2->error();

  // The question mark makes the tap optional: an object that cannot be tapped is passed over and
  // the script goes on to quit.
  auto s3 = Run("tap? Retry\nquit\n");
  EXPECT_FALSE(s3->failed()) << s3->error();
  EXPECT_EQ(clicks, 0);

  auto s4 = Run("expect-scene Elsewhere 0.2\n");
  ASSERT_TRUE(s4->failed());
  EXPECT_NE(s4->error().find("scene is 'Menu'"), std::string::npos) << s4->error();
}

TEST_F(AutomationTest, BadScriptsAreRejectedAtParse) {
  struct Case {
    const char* text;
    const char* why;
  } cases[] = {
      {"jump now\n", "unknown command"},
      {"wait soon\n", "not a number"},
      {"repeat 2\n tap A\n", "no 'end'"},
      {"end\n", "without 'repeat'"},
      {"key home\n", "only 'key back'"},
      {"tap\n", "missing argument"},
  };
  for (auto& c : cases) {
    std::string error;
    // Parse returns null and fills the error before any command runs. Only a fragment of the
    // message is compared, so the words around it may change.
    EXPECT_EQ(Automation::Script::Parse(c.text, &error), nullptr) << c.text;
    EXPECT_NE(error.find(c.why), std::string::npos) << c.text << " -> " << error;
  }
}

TEST_F(AutomationTest, WaitTappableWaitsForTheObjectWithoutTappingIt) {
  int clicks = 0;
  // The button shows up after 0.3 s, as a server's answer would bring it.
  struct ShowLater : Component {
    GameObject* target;
    float left = 0.3f;
    explicit ShowLater(GameObject* t) : target(t) {}
    void Update() override {
      // At 0.02 s a frame, 0.3 s runs out after about 15 updates, well inside the script's limit
      // of 2 s.
      if ((left -= 0.02f) <= 0) target->SetActive(true);
    }
  };
  SceneManager::Register("Menu", [&] {
    auto* button = GameObject::Create("SelectRock");
    button->AddComponent<Clicky>(&clicks);
    button->SetActive(false);
    // The countdown sits on an object of its own because the button starts inactive.
    GameObject::Create("Timer")->AddComponent<ShowLater>(button);
  });
  SceneManager::LoadSceneImmediately("Menu");
  auto s = Run("wait-tappable SelectRock 2\nquit\n");
  EXPECT_FALSE(s->failed()) << s->error();
  EXPECT_EQ(clicks, 0);

  auto s2 = Run("wait-tappable Nowhere 0.2\nquit\n");
  ASSERT_TRUE(s2->failed());
  EXPECT_NE(s2->error().find("script:1: wait-tappable Nowhere"), std::string::npos) << s2->error();
  EXPECT_NE(s2->error().find("no object named 'Nowhere'"), std::string::npos) << s2->error();
}

TEST_F(AutomationTest, WaitShownWaitsForAMomentWhateverItsStart) {
  // A flash that starts after 0.3 s (an animation's end, however long it took): the script's
  // next line runs in the frame it shows, not a fixed time after the scene began.
  struct ShowLater : Component {
    GameObject* target;
    float left = 0.3f;
    explicit ShowLater(GameObject* t) : target(t) {}
    void Update() override {
      if ((left -= 0.02f) <= 0) target->SetActive(true);
    }
  };
  GameObject* flash = nullptr;
  SceneManager::Register("Menu", [&] {
    flash = GameObject::Create("Flash");
    flash->SetActive(false);
    GameObject::Create("Timer")->AddComponent<ShowLater>(flash);
  });
  SceneManager::LoadSceneImmediately("Menu");
  std::string error;
  auto s = Automation::Script::Parse("wait-shown Flash 2\nquit\n", &error);
  ASSERT_TRUE(s) << error;
  int frames = 0;
  // Stepped by hand instead of through Run, because the flash must be checked between Step and
  // Frame. Once a Frame has shown it, the very next Step has to finish both the wait and the quit.
  for (; frames < 200 && !s->finished(); ++frames) {
    s->Step(0.02f);
    if (!s->finished()) EXPECT_FALSE(flash->activeInHierarchy()) << "still waiting with the flash shown";
    Frame();
  }
  EXPECT_FALSE(s->failed()) << s->error();
  EXPECT_TRUE(flash->activeInHierarchy());

  auto s2 = Run("wait-shown Nowhere 0.2\nquit\n");
  ASSERT_TRUE(s2->failed());
  EXPECT_NE(s2->error().find("script:1: wait-shown Nowhere 0.2: not shown within"), std::string::npos) << s2->error();
}

TEST_F(AutomationTest, LoopLeavesOnceATextShows) {
  int clicks = 0;
  std::vector<std::string> shown;
  Automation::Hooks hooks;
  // The hook stands in for drawn text: the loop's until-text condition reads this vector, so no
  // renderer is needed.
  hooks.visibleTexts = [&] { return shown; };
  Automation::SetHooks(hooks);
  struct Announcer : Component {
    int* clicks;
    std::vector<std::string>* shown;
    Announcer(int* c, std::vector<std::string>* s) : clicks(c), shown(s) {}
    bool AcceptsClicks() const override { return true; }
    void OnPointerClick() override {
      if (++*clicks == 4) shown->push_back("The champion is Alice");
    }
  };
  SceneManager::Register("Menu",
                         [&] { GameObject::Create("SelectRock")->AddComponent<Announcer>(&clicks, &shown); });
  SceneManager::LoadSceneImmediately("Menu");
  // The quotes keep the phrase together as one argument. It matches as part of a longer text, here
  // the line added by the fourth tap.
  auto s = Run("repeat 50 until-text \"The champion is\"\n tap? SelectRock\n wait 0.02\nend\nquit\n");
  // The hook refers to a local of this test and the fixture does not reset hooks, so it is removed
  // before the local goes away.
  Automation::SetHooks({});
  EXPECT_FALSE(s->failed()) << s->error();
  EXPECT_EQ(clicks, 4);
}
