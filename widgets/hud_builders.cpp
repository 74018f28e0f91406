/*
 * Builds the widget trees of the match display in code: each builder creates rects and images
 * under a given parent, adds the widget component to the group's root object and fills its public
 * fields with sprites, colours and child objects. Fighter hands, floor number and lives all start
 * in their empty or hidden look, and the returned component changes them later. Children made
 * earlier lie behind later ones, so the plate comes first in a group.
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
#include "widgets/lives_displayer.h"

namespace widgets {

AttackStack* MakeAttackStack(engine::Transform* hud, const std::string& name, engine::Vec2 anchor, engine::Vec2 pos) {
  auto* r = ui::Rect(hud, name, anchor, pos, {360, 120});
  auto* stack = r->gameObject()->AddComponent<AttackStack>();
  stack->guu = engine::Sprite::Load(roster::assets::kRock);
  stack->paa = engine::Sprite::Load(roster::assets::kPaper);
  stack->choki = engine::Sprite::Load(roster::assets::kScissors);
  stack->magicWand = engine::Sprite::Load(roster::assets::kMagicWand);
  // Centres fall at x = -120, 0 and 120; with icons 104 wide that leaves gaps of 16 and a margin
  // of 8 inside the 360 wide row.
  for (int k = 0; k < 3; ++k) {
    auto* slot = ui::Image(&r->gameObject()->transform, "Slot" + std::to_string(k), "", {0.5f, 0.5f},
                           {-120.f + 120.f * k, 0}, {104, 104});
    // Zero alpha marks the slot as empty, since a slot counts as filled when it is opaque white.
    slot->color = stack->fadeColor;
    slot->raycastTarget = false;
  }
  return stack;
}

LevelDisplayer* MakeFloorPanel(engine::Transform* hud, const std::string& name) {
  auto* img = ui::Image(hud, name, "assets/art/hud/floor_panel_none.svg", {0.5f, 1}, {0, 20}, {360, 202});
  // The pivot is on the bottom edge, so y places that edge against the top of the parent: at 20
  // the panel sits wholly above it, and at -215 its 202 units hang below with 13 to spare.
  img->rectTransform()->pivot = {0.5f, 0};
  img->preserveAspect = false;
  img->raycastTarget = false;
  auto* level = img->gameObject()->AddComponent<LevelDisplayer>();
  level->spriteNone = engine::Sprite::Load("assets/art/hud/floor_panel_none.svg");
  level->spriteUp = engine::Sprite::Load("assets/art/hud/floor_panel_up.svg");
  level->spriteDown = engine::Sprite::Load("assets/art/hud/floor_panel_down.svg");
  level->colorUp = engine::Color::White();
  level->colorDown = engine::Color::Hex("#d8ecff");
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

LivesDisplayer* MakeLivesDisplayer(engine::Transform* hud, const std::string& name, engine::Vec2 anchor, engine::Vec2 pos,
                                   bool rightSide, float firstHeart) {
  auto* rect = ui::Rect(hud, name, anchor, pos, {420, 200});
  rect->pivot = {rightSide ? 1.f : 0.f, 1};
  // The plate is 10 wider than the group, and the shift of 5 puts all of that extra width on the
  // anchored side.
  MakeHudPlate(&rect->gameObject()->transform, "Plate", {0.5f, 0.5f}, {rightSide ? 5.f : -5.f, 0}, {430, 215});
  auto* lives = rect->gameObject()->AddComponent<LivesDisplayer>();
  lives->heartActiveColor = kHeartFull;
  auto* hearts = ui::Rect(&rect->gameObject()->transform, "Hearts", {rightSide ? 1.f : 0.f, 1}, {0, 0}, {420, 120});
  hearts->pivot = {rightSide ? 1.f : 0.f, 1};
  lives->hearts = hearts->gameObject();
  lives->heartInactiveColor = kHeartLost;
  for (int i = 0; i < 3; ++i) {
    // Hearts run inward from the anchored edge: with firstHeart 60 they stand at 60, 185 and 310,
    // or at the negatives of these on the right.
    float x = rightSide ? -(firstHeart + 125.f * i) : firstHeart + 125.f * i;
    auto* heart = ui::Image(&hearts->gameObject()->transform, "Heart" + std::to_string(i), "assets/art/hud/heart.svg",
                            {rightSide ? 1.f : 0.f, 0.5f}, {x, 0}, {112, 112});
    heart->rectTransform()->pivot = {0.5f, 0.5f};
    heart->color = kHeartLost;
    heart->raycastTarget = false;
    auto* up = ui::Image(&heart->gameObject()->transform, "Up", "assets/art/hud/heart_up.svg", {0.5f, 0.5f}, {0, 60},
                         {72, 72});
    up->color = {1, 1, 1, 0};
    up->gameObject()->SetActive(false);
  }
  // The hearts' rect ends 120 below the top, so the dots' container at -150 starts beneath it.
  auto* charge = ui::Rect(&rect->gameObject()->transform, "Charge", {rightSide ? 1.f : 0.f, 1},
                          {rightSide ? -130.f : 30.f, -150}, {10, 10});
  lives->chargeContainer = charge->gameObject();
  auto* dot = ui::Image(&rect->gameObject()->transform, "DotTemplate", "assets/art/hud/dot.svg", {0.5f, 0.5f}, {0, 0},
                        {40, 40});
  dot->raycastTarget = false;
  auto* up = ui::Image(&dot->gameObject()->transform, "Up", "assets/art/hud/dot_up.svg", {0.5f, 0.5f}, {0, 0}, {48, 48});
  up->color = {1, 1, 1, 0};
  up->gameObject()->SetActive(false);
  // The template itself stays inactive so that it never shows as a stray dot in the middle of the
  // group.
  dot->gameObject()->SetActive(false);
  lives->dotTemplate = dot->gameObject();
  lives->dotInactiveColor = {0.45f, 0.4f, 0.5f, 0.7f};
  lives->dotActiveColor = engine::Color::Hex("#ffe066");
  return lives;
}

}  // namespace widgets
