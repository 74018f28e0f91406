// The single-mode HUD keeps its pieces apart: the hearts' plate, the combo counter, the coins
// and score, the pause button, the hand buttons and the super powers never cover one another,
// in either control position.
#include <algorithm>

#include "engine/render/rect_transform.h"
#include "fixture.h"
#include "single/combo_displayer.h"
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

}  // namespace
}  // namespace sm
