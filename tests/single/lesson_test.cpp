// The lesson panels: what they lift above the darkening and give back, and when they go.
#include "engine/render/sprite_renderer.h"
#include "fixture.h"
#include "single/tutorial.h"

namespace sm {
namespace {

class Lesson : public SingleSceneTest {};

TEST_F(Lesson, ALessonLiftsItsFightersAboveTheDarkeningAndGivesTheirOrdersBack) {
  StartClimb({.floor = 0, .lessonsDone = false});
  auto* cpuBody = singleController->cpu->GetComponent<SpriteRenderer>();
  ASSERT_TRUE(cpuBody);
  int before = cpuBody->sortingOrder;
  ASSERT_TRUE(RunUntil([this] { return singleController->CanTakePicks(); }, 10));
  auto* lesson = singleController->tutLevel->GetComponent<Tutorial>();
  ASSERT_TRUE(lesson);
  EXPECT_EQ(cpuBody->sortingOrder, lesson->spriteOverlayIndex);
  auto* preview = singleController->cpu->transform.Find("PreAttack");
  ASSERT_TRUE(preview);
  EXPECT_TRUE(preview->gameObject()->activeInHierarchy()) << "the hand to beat is shown";
  EXPECT_EQ(preview->gameObject()->GetComponent<SpriteRenderer>()->sortingOrder, lesson->spriteOverlayIndex);
  EXPECT_TRUE(lesson->cameraOverlay->activeSelf());
  singleController->SelectOption(static_cast<int>(Attacks::Paper));
  RunSeconds(0.6f);
  EXPECT_EQ(cpuBody->sortingOrder, before);
  EXPECT_FALSE(singleController->tutorial->activeSelf());
  EXPECT_FALSE(lesson->cameraOverlay->activeSelf());
}

TEST_F(Lesson, ASelfHidingLessonStartsTheCountdownOnlyIfNoPickCameFirst) {
  // Floor 9's panel hides itself after 3 s and then counts down.
  StartClimb({.floor = 9, .lessonsDone = false});
  ASSERT_TRUE(RunUntil([this] { return singleController->CanTakePicks(); }, 10));
  ASSERT_TRUE(singleController->IsShowingTuto());
  RunSeconds(3.2f);
  EXPECT_FALSE(singleController->tutorial->activeSelf());
  ASSERT_EQ(singleController->currentTurn, 0);
  // The count (9 steps at difficulty 0) runs out on its own.
  ASSERT_TRUE(RunUntil([this] { return singleController->currentTurn == 1; }, 12));
  TearDown();
  SetUp();
  // A pick while the panel waits: the panel goes at once and no second countdown follows.
  StartClimb({.floor = 9, .lessonsDone = false});
  ASSERT_TRUE(RunUntil([this] { return singleController->CanTakePicks(); }, 10));
  singleController->SelectOption(Beating(singleController->cpuAttack));
  RunSeconds(4);
  ASSERT_TRUE(RunUntil([this] { return session->GetLevel() == 10; }, 15));
  EXPECT_EQ(session->GetVictories(), 1);
  EXPECT_EQ(session->GetDefeats(), 0);
}

}  // namespace
}  // namespace sm
