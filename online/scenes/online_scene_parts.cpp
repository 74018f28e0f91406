#include "online/scenes/online_scene_parts.h"

#include "engine/render/button.h"
#include "engine/render/camera.h"
#include "engine/render/canvas.h"
#include "engine/render/image.h"
#include "engine/render/rect_transform.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text.h"
#include "online/exit_online_mode.h"
#include "online/ranking_displayer.h"
#include "shell/kept_objects.h"
#include "shell/ui_kit.h"
#include "staging/arena_builder.h"
#include "staging/janken_colors.h"
#include "staging/referee.h"
#include "staging/roster/fighter_rig.h"
#include "widgets/attack_stack.h"
#include "widgets/hud_builders.h"
#include "widgets/level_displayer.h"
#include "widgets/lives_displayer.h"

using engine::Color;
using engine::Vec2;

namespace online_parts {

void EnsureKeptObjects() { shell::EnsureKeptObjects(); }

void MenuBackdrop() {
  staging::StageOptions stage;
  stage.leftFighter = stage.rightFighter = "";
  auto handles = staging::BuildStage(stage);
  if (handles.referee) handles.referee->gameObject()->SetActive(false);
}

void StatusLines(engine::Ref<engine::Text>& gameMessage, engine::Ref<engine::Text>& playersMessage, Vec2 at,
                 float fontSize) {
  auto* canvas = ui::Canvas("StatusCanvas", kStatusOrder);
  auto* root = &canvas->gameObject()->transform;
  auto* status = ui::Label(root, "GameMessage", "", fontSize, {0.5f, 0.5f}, at, {1500, fontSize * 1.45f},
                           JankenColors::clearWhite);
  // The players line stays while the game is shown, so it keeps to the bottom edge.
  auto* players = ui::Label(root, "PlayersOnlineMessage", "", 40, {0.5f, 0}, {0, 40}, {900, 60},
                            JankenColors::clearWhite);
  status->gameObject()->SetActive(false);
  players->gameObject()->SetActive(false);
  gameMessage = engine::Ref<engine::Text>(status);
  playersMessage = engine::Ref<engine::Text>(players);
}

engine::GameObject* ExitDialogTemplate() {
  auto* canvas = ui::Canvas("ExitDialogCanvas", kDialogOrder);
  auto* overlay = ui::Full(&canvas->gameObject()->transform, "ExitOnlineMode");
  auto* dialog = overlay->gameObject();
  auto* panelImage = dialog->AddComponent<engine::Image>();
  panelImage->color = {0, 0, 0, 0};
  auto* exit = dialog->AddComponent<ExitOnlineMode>();
  auto* plate = ui::Image(&dialog->transform, "Panel", "assets/art/ui/panel.svg", {0.5f, 0.5f}, {0, 0}, {900, 560});
  plate->preserveAspect = false;
  plate->raycastTarget = false;
  auto* title = ui::Label(&plate->gameObject()->transform, "Title", "Exit", 96, {0.5f, 0.5f}, {0, 120}, {780, 160},
                          JankenColors::clearWhite);
  exit->title = engine::Ref<engine::Text>(title);
  auto button = [&](const char* name, float x, void (ExitOnlineMode::*op)()) {
    // The dialog is a copy of this template; the button finds the open copy when pressed.
    auto* b = ui::Button(&plate->gameObject()->transform, name, "assets/art/ui/button_wide.svg", {0.5f, 0.5f},
                         {x, -120}, {340, 150}, [op] {
                           if (auto* d = engine::FindObjectOfType<ExitOnlineMode>()) (d->*op)();
                         });
    auto* img = b->GetComponent<engine::Image>();
    img->preserveAspect = false;
    ui::Label(&b->gameObject()->transform, "Text", "", 64, {0.5f, 0.5f}, {0, 6}, {300, 110}, JankenColors::clearWhite);
    return img;
  };
  exit->buttonYes = engine::Ref<engine::Image>(button("Confirm", -190, &ExitOnlineMode::Confirm));
  exit->buttonNo = engine::Ref<engine::Image>(button("Cancel", 190, &ExitOnlineMode::Cancel));
  exit->yesActiveColor = exit->noActiveColor = Color::White();
  exit->yesInactiveColor = exit->noInactiveColor = Color::White().WithAlpha(0);
  exit->buttonYes->color = exit->buttonNo->color = exit->yesInactiveColor;
  plate->color = Color::White();
  dialog->SetActive(false);
  return dialog;
}

LivesDisplayer* Lives(engine::Transform* hud, const std::string& name, Vec2 anchor, Vec2 pos, bool rightSide) {
  const Color off{0.35f, 0.3f, 0.4f, 0.75f};
  auto* rect = ui::Rect(hud, name, anchor, pos, {420, 200});
  rect->pivot = {rightSide ? 1.f : 0.f, 1};
  auto* lives = rect->gameObject()->AddComponent<LivesDisplayer>();
  auto* hearts = ui::Rect(&rect->gameObject()->transform, "Hearts", {rightSide ? 1.f : 0.f, 1}, {0, 0}, {420, 120});
  hearts->pivot = {rightSide ? 1.f : 0.f, 1};
  lives->hearts = hearts->gameObject();
  lives->heartInactiveColor = off;
  for (int i = 0; i < 3; ++i) {
    float x = rightSide ? -(60.f + 125.f * i) : 60.f + 125.f * i;
    auto* heart = ui::Image(&hearts->gameObject()->transform, "Heart" + std::to_string(i), "assets/art/hud/heart.svg",
                            {rightSide ? 1.f : 0.f, 0.5f}, {x, 0}, {112, 112});
    heart->rectTransform()->pivot = {0.5f, 0.5f};
    heart->color = off;
    heart->raycastTarget = false;
    auto* up = ui::Image(&heart->gameObject()->transform, "Up", "assets/art/hud/heart_up.svg", {0.5f, 0.5f}, {0, 60},
                         {72, 72});
    up->color = {1, 1, 1, 0};
    up->gameObject()->SetActive(false);
  }
  auto* charge = ui::Rect(&rect->gameObject()->transform, "Charge", {rightSide ? 1.f : 0.f, 1},
                          {rightSide ? -130.f : 30.f, -150}, {10, 10});
  lives->chargeContainer = charge->gameObject();
  auto* dot = ui::Image(&rect->gameObject()->transform, "DotTemplate", "assets/art/hud/dot.svg", {0.5f, 0.5f}, {0, 0},
                        {40, 40});
  dot->raycastTarget = false;
  auto* up = ui::Image(&dot->gameObject()->transform, "Up", "assets/art/hud/dot_up.svg", {0.5f, 0.5f}, {0, 0}, {48, 48});
  up->color = {1, 1, 1, 0};
  up->gameObject()->SetActive(false);
  dot->gameObject()->SetActive(false);
  lives->dotTemplate = dot->gameObject();
  lives->dotInactiveColor = {0.45f, 0.4f, 0.5f, 0.7f};
  lives->dotActiveColor = Color::Hex("#ffe066");
  return lives;
}

AttackStack* Stack(engine::Transform* hud, const std::string& name, Vec2 anchor, Vec2 pos) {
  return widgets::MakeAttackStack(hud, name, anchor, pos);
}

LevelDisplayer* FloorPanel(engine::Transform* hud, const std::string& name) {
  return widgets::MakeFloorPanel(hud, name);
}

RankingDisplayer* Ranking(engine::Transform* hud) {
  auto* rect = ui::Rect(hud, "RankingDisplayer", {0.5f, 0}, {0, 120}, {520, 110});
  auto* ranking = rect->gameObject()->AddComponent<RankingDisplayer>();
  auto* t = &rect->gameObject()->transform;
  auto* caption = ui::Label(t, "RankingLabel", "Ranking", 44, {0, 0.5f}, {100, 0}, {220, 70}, JankenColors::white);
  auto* position = ui::Label(t, "PositionValue", "0", 72, {0.5f, 0.5f}, {70, 0}, {130, 90}, JankenColors::white);
  ui::Label(t, "Slash", "/", 52, {0.5f, 0.5f}, {150, -6}, {40, 70}, JankenColors::white);
  auto* total = ui::Label(t, "TotalValue", "0", 52, {0.5f, 0.5f}, {215, -6}, {100, 70}, JankenColors::white);
  ranking->rankingLabel = engine::Ref<engine::Text>(caption);
  ranking->positionValue = engine::Ref<engine::Text>(position);
  ranking->totalValue = engine::Ref<engine::Text>(total);
  return ranking;
}

engine::GameObject* IconButton(engine::Transform* parent, const std::string& name, const std::string& icon, Vec2 anchor,
                               Vec2 pos, Vec2 size, std::function<void()> onClick) {
  auto* plate = ui::Button(parent, name, "assets/art/ui/button_round.svg", anchor, pos, size, std::move(onClick));
  if (!icon.empty()) {
    auto* img = ui::Image(&plate->gameObject()->transform, "Icon", icon, {0.5f, 0.5f}, {0, 4}, size * 0.7f);
    img->raycastTarget = false;
  }
  return plate->gameObject();
}

}  // namespace online_parts
