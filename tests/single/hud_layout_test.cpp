// The single-mode HUD keeps its pieces apart: the hearts' plate, the combo counter, the coins
// and score, the pause button, the hand buttons and the super powers never cover one another,
// in either control position.
#include <algorithm>

#include "engine/render/camera.h"
#include "engine/render/rect_transform.h"
#include "engine/render/sprite_renderer.h"
#include "fixture.h"
#include "single/combo_displayer.h"
#include "widgets/level_displayer.h"
#include "staging/referee.h"
#include "tests/support/ui_boxes.h"

namespace sm {
namespace {

class HudLayout : public SingleSceneTest {};

TEST_F(HudLayout, NoPieceCoversAnother) {
  for (int control : {0, 1}) {
    StartClimb({.floor = 12, .controlPosition = control, .magicWands = 1, .zandokas = 1});
    ASSERT_TRUE(RunUntil([this] { return smc->CanTakePicks(); }, 15));
    // The combo counter shows from the second won turn on; its place is what matters here.
    World::Get().FindObjectOfType<ComboDisplayer>(true)->gameObject()->SetActive(true);
    ui_boxes::ExpectApart({"Lives/Plate", "Combo/Plate", "CoinsAndScorePlate", "Pause", "SelectOption:0",
                           "SelectOption:1", "SelectOption:2", "TimeMaster", "SelectOption:3", "Zandoka"},
                          control ? " (controls right)" : " (controls left)");
    TearDown();
    SetUp();
  }
}

// The combo's "Record!" sticker stands clear of the combo's digits (three of them), of the floor
// display come down after a verdict and of the plates beside it.
TEST_F(HudLayout, TheComboRecordStickerStaysClearOfTheDigitsAndTheFloorPanel) {
  StartClimb({.floor = 12});
  ASSERT_TRUE(RunUntil([this] { return smc->CanTakePicks(); }, 15));
  smc->comboDisplayer->SetValue(128, true);
  smc->levelDisplayer->Show();
  RunSeconds(1.f);
  ui_boxes::ExpectApart({"Combo/NewRecord", "Combo/Value", "LevelDisplayer", "Lives/Plate", "CoinsAndScorePlate"});
}

// The referee's speech bubbles (a lesson's line, the countdown's numbers as they swing out) never
// lie over the HUD's plates, in either control position. Compared in screen points: the bubbles
// stand in the world, the plates on the screen.
std::vector<ui_boxes::Box> PlatesOnScreen() {
  std::vector<ui_boxes::Box> plates;
  for (const char* path : {"Lives/Plate", "Combo/Plate", "CoinsAndScorePlate", "Pause"}) {
    auto world = ui_boxes::BoxOf(path);  // fails the test when the element is missing
    (void)world;
    auto slash = std::string(path).find('/');
    auto* root = World::Get().Find(std::string(path).substr(0, slash));
    auto* t = slash == std::string::npos ? &root->transform : root->transform.Find(std::string(path).substr(slash + 1));
    Vec2 c[4];
    EXPECT_TRUE(t->gameObject()->GetComponent<RectTransform>()->GetScreenCorners(c)) << path;
    plates.push_back({path, std::min(c[0].x, c[2].x), std::min(c[0].y, c[2].y), std::max(c[0].x, c[2].x),
                      std::max(c[0].y, c[2].y)});
  }
  return plates;
}

void ExpectClearOfPlates(const ui_boxes::Box& bubble, const std::vector<ui_boxes::Box>& plates,
                         const std::string& context) {
  for (const auto& plate : plates)
    EXPECT_FALSE(ui_boxes::Overlap(bubble, plate))
        << bubble.name << " [" << bubble.left << ", " << bubble.right << "] x [" << bubble.bottom << ", " << bubble.top
        << "] covers " << plate.name << " [" << plate.left << ", " << plate.right << "] x [" << plate.bottom << ", "
        << plate.top << "]" << context;
}

TEST_F(HudLayout, TheRefereesBubblesStayClearOfThePlates) {
  for (int control : {0, 1}) {
    std::string context = control ? " (controls right)" : " (controls left)";
    // The first floor's lesson: the referee's line in a bubble over the ring.
    StartClimb({.floor = 0, .lessonsDone = false, .controlPosition = control});
    ASSERT_TRUE(RunUntil([this] { return smc->CanTakePicks(); }, 15));
    World::Get().FindObjectOfType<ComboDisplayer>(true)->gameObject()->SetActive(true);
    auto plates = PlatesOnScreen();
    auto* referee = World::Get().FindObjectOfType<Referee>();
    ASSERT_NE(referee, nullptr);
    auto* line = referee->transform()->Find("Tutorial");
    ASSERT_TRUE(line && line->gameObject()->activeInHierarchy()) << "the lesson's bubble shows";
    Vec2 c[4];
    ASSERT_TRUE(line->gameObject()->GetComponent<RectTransform>()->GetScreenCorners(c));
    ExpectClearOfPlates({"lesson bubble", std::min(c[0].x, c[2].x), std::min(c[0].y, c[2].y),
                         std::max(c[0].x, c[2].x), std::max(c[0].y, c[2].y)},
                        plates, context);
    TearDown();
    SetUp();
    // A later floor's countdown, every frame of it: each number's bubble as it swings.
    StartClimb({.floor = 12, .controlPosition = control});
    ASSERT_TRUE(RunUntil([this] { return smc->CanTakePicks(); }, 15));
    World::Get().FindObjectOfType<ComboDisplayer>(true)->gameObject()->SetActive(true);
    plates = PlatesOnScreen();
    int seen = 0;
    const bool failedBefore = HasFailure();
    for (int frame = 0; frame < 600 && smc->currentTurn == 0; ++frame) {
      Frames(1);
      for (auto& o : World::Get().objects()) {
        if (o->IsDestroyed() || !o->activeInHierarchy() || o->name.rfind("Bubble", 0) != 0) continue;
        auto* sr = o->GetComponent<SpriteRenderer>();
        if (!sr || sr->color.a <= 0.05f) continue;
        // The bubble's outline is round, 0.9 of its picture across, whatever its tilt.
        Vec3 at = o->transform.position();
        float radius = 0.45f * sr->size.x * o->transform.lossyScale().x;
        Vec3 lo = Camera::main()->WorldToScreenPoint(Vec3(Vec2{at.x - radius, at.y - radius}));
        Vec3 hi = Camera::main()->WorldToScreenPoint(Vec3(Vec2{at.x + radius, at.y + radius}));
        ++seen;
        ExpectClearOfPlates({o->name, std::min(lo.x, hi.x), std::min(lo.y, hi.y), std::max(lo.x, hi.x),
                             std::max(lo.y, hi.y)},
                            plates, context + " at frame " + std::to_string(frame));
      }
      if (HasFailure() && !failedBefore) break;  // one frame of messages is enough
    }
    EXPECT_GT(seen, 0) << "no countdown bubble showed";
    TearDown();
    SetUp();
  }
}

}  // namespace
}  // namespace sm
