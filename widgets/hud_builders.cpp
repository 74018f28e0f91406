/*
 * Builds pieces of the match head-up display. Each function creates its objects under the parent
 * it is given, loads the art, fills in the settings and returns the component for the caller to
 * drive. None of the images made here is a raycast target.
 */
#include "widgets/hud_builders.h"

#include <string>

#include "engine/render/image.h"
#include "engine/render/rect_transform.h"
#include "engine/render/text.h"
#include "shell/ui_kit.h"
#include "staging/roster/fighter_rig.h"
#include "widgets/attack_stack.h"
#include "widgets/level_displayer.h"

namespace widgets {

AttackStack* MakeAttackStack(engine::Transform* hud, const std::string& name, engine::Vec2 anchor, engine::Vec2 pos) {
  auto* r = ui::Rect(hud, name, anchor, pos, {360, 120});
  auto* stack = r->gameObject()->AddComponent<AttackStack>();
  stack->guu = engine::Sprite::Load(roster::assets::kRock);
  stack->paa = engine::Sprite::Load(roster::assets::kPaper);
  stack->choki = engine::Sprite::Load(roster::assets::kScissors);
  stack->magicWand = engine::Sprite::Load(roster::assets::kMagicWand);
  // Slot centres fall at x = -120, 0 and 120. With slots 104 wide the row spans -172 to 172,
  // inside the 360 wide rect, with gaps of 16.
  for (int k = 0; k < 3; ++k) {
    auto* slot = ui::Image(&r->gameObject()->transform, "Slot" + std::to_string(k), "", {0.5f, 0.5f},
                           {-120.f + 120.f * k, 0}, {104, 104});
    slot->color = stack->fadeColor;
    slot->raycastTarget = false;
  }
  return stack;
}

LevelDisplayer* MakeFloorPanel(engine::Transform* hud, const std::string& name) {
  auto* img = ui::Image(hud, name, "assets/art/hud/floor_panel_none.svg", {0.5f, 1}, {0, 20}, {360, 202});
  // The pivot is the panel's bottom edge and the anchor the parent's top edge, so y tells how far
  // the bottom stands above that top edge.
  img->rectTransform()->pivot = {0.5f, 0};
  img->preserveAspect = false;
  img->raycastTarget = false;
  auto* level = img->gameObject()->AddComponent<LevelDisplayer>();
  level->spriteNone = engine::Sprite::Load("assets/art/hud/floor_panel_none.svg");
  level->spriteUp = engine::Sprite::Load("assets/art/hud/floor_panel_up.svg");
  level->spriteDown = engine::Sprite::Load("assets/art/hud/floor_panel_down.svg");
  level->colorUp = engine::Color::White();
  level->colorDown = engine::Color::Hex("#d8ecff");
  // At 20 the whole panel lies above the top edge; at -215 its 202 units reach from -215 up to
  // -13. The hidden value matches the y the image is created with.
  level->yHide = 20;
  level->yShow = -215;
  level->levelLabel = ui::Label(&img->gameObject()->transform, "Floor", "0", 96, {0.5f, 0.5f}, {0, -4}, {300, 120});
  return level;
}

engine::Image* MakeHudPlate(engine::Transform* parent, const std::string& name, engine::Vec2 anchor, engine::Vec2 pos,
                            engine::Vec2 size) {
  auto* plate = ui::Stretch(ui::Image(parent, name, "assets/art/hud/plate.svg", anchor, pos, size,
                                      ui::kInk.WithAlpha(0.62f)));
  plate->raycastTarget = false;
  return plate;
}

}  // namespace widgets
