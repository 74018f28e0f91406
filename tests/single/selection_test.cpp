// The character selection as a player meets it: the carousel turned by its arrows and by tapping
// its figures, locked fighters as silhouettes with their hint, Play refused on them, the stored
// position and the session's fighter, and a first display that stays silent.
#include "engine/audio/audio_source.h"
#include "engine/automation.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text.h"
#include "fixture.h"
#include "single/single_mode_selection_controller.h"
#include "staging/roster/character_configuration.h"
#include "widgets/pj_displayer.h"

namespace sm {
namespace {

class Selection : public SingleSceneTest {
 protected:
  /// Enters the selection scene with every regular fighter unlocked except `locked`, and the
  /// stored position `savedIndex`.
  void Enter(const std::string& locked = "", int savedIndex = 0) {
    for (const auto& id : UnlockedCharacters::AllRegularCharacters())
      if (id != locked) UnlockedCharacters::Unlock(id);
    GameController::SaveCharacterIndex(savedIndex);
    SceneManager::LoadSceneImmediately("SingleModeSelection");
    controller = FindObjectOfType<SingleModeSelectionController>();
    ASSERT_TRUE(controller);
    ASSERT_TRUE(RunUntil([this] { return controller && controller->isReady; }, 10));
    carousel = controller->displayer;
    ASSERT_TRUE(carousel);
    pool = carousel->characterPool.get();
    ASSERT_GT(pool->Length(), 3);
  }
  /// The identifier of roster entry `i` (wrapped) and of what a carousel place shows.
  std::string Entry(int i) const {
    int n = pool->Length();
    return pool->Get(((i % n) + n) % n)->GetComponent<CharacterConfiguration>()->identifier;
  }
  static std::string Shown(GameObject* place) {
    for (auto* child : place->transform.children()) {
      if (child->gameObject()->IsDestroyed()) continue;  // the figure it showed before, going at the frame's end
      auto* cfg = child->gameObject()->GetComponent<CharacterConfiguration>();
      return cfg ? cfg->identifier : "";
    }
    return "";
  }
  void ExpectShowing(int i) {
    EXPECT_EQ(carousel->characterIndex, i);
    EXPECT_EQ(Shown(carousel->center.get()), Entry(i));
    EXPECT_EQ(Shown(carousel->left.get()), Entry(i - 1));
    EXPECT_EQ(Shown(carousel->right.get()), Entry(i + 1));
  }
  int IndexOf(const std::string& id) const {
    for (int i = 0; i < pool->Length(); ++i)
      if (Entry(i) == id) return i;
    return -1;
  }
  std::string SessionFighter() const {
    auto* s = FindObjectOfType<SingleModeSession>();
    auto* p = s ? s->GetPlayer() : nullptr;
    return p ? p->GetComponent<CharacterConfiguration>()->identifier : "";
  }

  Ref<SingleModeSelectionController> controller;
  Ref<PJDisplayer> carousel;
  CharacterPool* pool = nullptr;
};

TEST_F(Selection, TheCarouselWrapsAroundBothWaysByArrowsAndByItsFigures) {
  Enter();
  int n = pool->Length();
  ExpectShowing(0);
  ASSERT_EQ(Automation::Tap("Previous"), "");
  ExpectShowing(n - 1);
  ASSERT_EQ(Automation::Tap("Next"), "");
  ASSERT_EQ(Automation::Tap("Next"), "");
  ExpectShowing(1);
  // The figures themselves: the right one turns forward, the left and the middle back.
  ASSERT_EQ(Automation::Tap("RightDisplayer"), "");
  ExpectShowing(2);
  ASSERT_EQ(Automation::Tap("LeftDisplayer"), "");
  ASSERT_EQ(Automation::Tap("CenterDisplayer"), "");
  ASSERT_EQ(Automation::Tap("CenterDisplayer"), "");
  ExpectShowing(n - 1);
  // Each unlocked fighter shown is stored and becomes the session's, its name shown without a
  // new fade (only the text changes).
  EXPECT_EQ(GameController::Load().characterIndex, n - 1);
  EXPECT_EQ(SessionFighter(), Entry(n - 1));
  RunSeconds(0.5f);
  ASSERT_EQ(carousel->characterName->color, JankenColors::white);
  ASSERT_EQ(Automation::Tap("Next"), "");
  EXPECT_EQ(carousel->characterName->color, JankenColors::white);
  EXPECT_EQ(carousel->characterName->text, pool->Get(0)->GetComponent<CharacterConfiguration>()->name);
}

TEST_F(Selection, ALockedFighterIsASilhouetteWithItsHintAndCannotBePlayed) {
  const std::string locked = UnlockedCharacters::AllRegularCharacters()[3];
  Enter(locked);
  int at = IndexOf(locked);
  ASSERT_GE(at, 1);
  // Walk to the fighter before it, then onto it.
  while (carousel->characterIndex != at - 1) ASSERT_EQ(Automation::Tap("Next"), "");
  const std::string before = Entry(at - 1);
  ASSERT_EQ(Automation::Tap("Next"), "");
  ASSERT_EQ(carousel->characterIndex, at);
  EXPECT_EQ(carousel->centerRendered->color, carousel->lockedColor) << "a dark silhouette";
  EXPECT_EQ(carousel->leftRendered->color, carousel->unlockedSideColor);
  RunSeconds(0.6f);
  EXPECT_FALSE(carousel->characterName->gameObject()->activeSelf()) << "no name for a locked fighter";
  ASSERT_TRUE(carousel->unlockedLabel->gameObject()->activeSelf());
  EXPECT_FALSE(carousel->unlockedLabel->text.empty());
  EXPECT_TRUE(Automation::AnyVisibleTextContains(carousel->unlockedLabel->text));
  EXPECT_EQ(SessionFighter(), before) << "the session keeps the last unlocked fighter";
  EXPECT_EQ(GameController::Load().characterIndex, at - 1) << "a locked position is not stored";
  // Play does nothing on it.
  ASSERT_EQ(Automation::Tap("CanPlay"), "");
  RunSeconds(1);
  EXPECT_EQ(SceneManager::ActiveSceneName(), "SingleModeSelection");
  EXPECT_FALSE(SceneLoaderManager::TransitionRunning());
  // The next one is unlocked again: its cheer plays, it is stored, and Play takes it into the climb.
  ASSERT_EQ(Automation::Tap("Next"), "");
  EXPECT_TRUE(carousel->audioSource->isPlaying()) << "the fighter's victory sound";
  EXPECT_EQ(GameController::Load().characterIndex, at + 1);
  RunSeconds(0.6f);
  EXPECT_FALSE(carousel->unlockedLabel->gameObject()->activeSelf());
  ASSERT_EQ(Automation::Tap("CanPlay"), "");
  ASSERT_TRUE(RunUntil([] { return SceneManager::ActiveSceneName() == "SingleMode"; }, 10));
  EXPECT_EQ(SessionFighter(), Entry(at + 1));
}

TEST_F(Selection, TheFirstDisplayStartsOnTheStoredFighterSilently) {
  struct Case {
    int saved;
    int shown;  ///< -1: the roster's length minus one
  };
  for (Case k : {Case{2, 2}, Case{-1, -1}, Case{99, 0}}) {
    SCOPED_TRACE(k.saved);
    Enter("", 0);
    int n = pool->Length();
    TearDown();
    SetUp();
    int saved = k.saved == -1 ? n - 1 : k.saved;
    int shown = k.shown == -1 ? n - 1 : k.shown;
    Enter("", saved);
    ExpectShowing(shown);
    EXPECT_FALSE(carousel->audioSource->isPlaying()) << "no cheer on entering";
    EXPECT_EQ(GameController::Load().characterIndex, saved) << "nothing stored on entering";
    EXPECT_EQ(SessionFighter(), Entry(shown));
    TearDown();
    SetUp();
  }
}

}  // namespace
}  // namespace sm
