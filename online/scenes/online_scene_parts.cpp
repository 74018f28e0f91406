/*
 * Builds the interface pieces that the online scenes are put together from. The waiting, away and
 * offline overlays each open a canvas at a fixed order, put their component on the canvas object,
 * hand it the labels and buttons through Ref fields and switch off only the visible part, so the
 * component stays on an active object. The exit dialog differs: its component sits on the hidden
 * object itself, which serves as a template to copy. The hearts, hand stacks, floor panel and
 * ranking open no canvas and hang under a transform the caller passes in.
 */
#include "online/scenes/online_scene_parts.h"

#include "engine/render/button.h"
#include "engine/render/camera.h"
#include "engine/render/canvas.h"
#include "engine/render/image.h"
#include "engine/render/rect_transform.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text.h"
#include <cmath>

#include "online/away_rival_notice.h"
#include "online/exit_online_mode.h"
#include "online/matching_wait.h"
#include "online/offline_panel.h"
#include "online/protocol/online_constants.h"
#include "online/ranking_displayer.h"
#include "shell/localization.h"
#include "shell/localization_helper.h"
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
  stage.backdrop = true;
  auto handles = staging::BuildStage(stage);
  // The stage can come back without a referee, hence the test; one that was built is hidden behind
  // the menus.
  if (handles.referee) handles.referee->gameObject()->SetActive(false);
}

// Hands both labels back through the reference parameters, inactive, so the caller decides when
// each one appears.
void StatusLines(engine::Ref<engine::Text>& gameMessage, engine::Ref<engine::Text>& playersMessage, Vec2 at,
                 float fontSize) {
  auto* canvas = ui::Canvas("StatusCanvas", kStatusOrder);
  auto* root = &canvas->gameObject()->transform;
  // The box height follows the font size: the default 110 gives 159.5 units, so a larger font
  // keeps the same proportion of room.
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

MatchingWait* MatchingWaitPanel() {
  auto* canvas = ui::Canvas("MatchingCanvas", kMatchingOrder);
  // The component goes on the canvas object, not on the panel, so switching the panel off does not
  // switch off the component that has to bring it back.
  auto* wait = canvas->gameObject()->AddComponent<MatchingWait>();
  auto* panel = ui::Full(&canvas->gameObject()->transform, "MatchingWait");
  auto* p = &panel->gameObject()->transform;
  // One dark panel over the shut doors holds the status line (drawn above it), the player's
  // fighter idling while it waits, the time searched, the tip and Cancel.
  auto* plate = ui::Panel(p, "MatchingPlate", {0.5f, 0.5f}, {0, -80}, {1500, 680}, true);
  // The plate, the picture and the labels all let taps through, which leaves the button as the
  // part of this group that answers them.
  plate->raycastTarget = false;
  auto* fighter = ui::Image(p, "MatchingFighter", "", {0.5f, 0.5f}, {-560, -235}, {240, 240});
  fighter->raycastTarget = false;
  auto* waited = ui::Label(p, "MatchingWaited", "", 50, {0.5f, 0.5f}, {130, -120}, {600, 66}, Color::Hex("#ffe066"));
  waited->raycastTarget = false;
  auto* tip = ui::Label(p, "MatchingTip", "", 42, {0.5f, 0.5f}, {130, -220}, {1000, 130}, JankenColors::white);
  tip->raycastTarget = false;
  engine::Text* caption = nullptr;
  // Cancel has no logic of its own: it presses the back key, so leaving the search follows
  // whatever path that key has at the moment.
  ui::WideButton(p, "CancelSearch", "", {0.5f, 0.5f}, {130, -345}, {420, 110}, ui::PressBackKey, &caption);
  if (caption) LocalizationHelper::Translate(caption, Localization::tables::Online::tableName, "CancelSearch");
  wait->panel = engine::Ref<engine::GameObject>(panel->gameObject());
  wait->waited = engine::Ref<engine::Text>(waited);
  wait->tip = engine::Ref<engine::Text>(tip);
  wait->fighter = engine::Ref<engine::Image>(fighter);
  panel->gameObject()->SetActive(false);
  return wait;
}

// Returns the dialog switched off. Whoever opens it copies this object, so everything the copy
// needs (component, plate, buttons, colours) has to be set up under it here.
engine::GameObject* ExitDialogTemplate() {
  auto* canvas = ui::Canvas("ExitDialogCanvas", kDialogOrder);
  auto* overlay = ui::Full(&canvas->gameObject()->transform, "ExitOnlineMode");
  auto* dialog = overlay->gameObject();
  auto* panelImage = dialog->AddComponent<engine::Image>();
  // Alpha 0 keeps the full-screen layer invisible, so the scene is not darkened around the panel.
  panelImage->color = {0, 0, 0, 0};
  auto* exit = dialog->AddComponent<ExitOnlineMode>();
  auto* plate = ui::Panel(&dialog->transform, "Panel", {0.5f, 0.5f}, {0, 0}, {900, 560}, true);
  plate->raycastTarget = false;
  // The question keeps a margin inside the panel's border, however long it is translated.
  auto* title = ui::Label(&plate->gameObject()->transform, "Title", "Exit", 96, {0.5f, 0.5f}, {0, 120}, {720, 160},
                          JankenColors::clearWhite);
  exit->title = engine::Ref<engine::Text>(title);
  // Takes the method to call as a member pointer, so both answers share one builder. Centred at
  // -190 and 190 with a width of 340, the buttons cover -360 to -20 and 20 to 360: a gap of 40
  // between them, inside the 900 wide plate.
  auto button = [&](const char* name, float x, void (ExitOnlineMode::*op)(), ui::ButtonStyle style) {
    // The dialog is a copy of this template; the button finds the open copy when pressed.
    auto* b = ui::Button(&plate->gameObject()->transform, name, ui::ButtonArt(style), {0.5f, 0.5f},
                         {x, -120}, {340, 150}, [op] {
                           if (auto* d = engine::FindObjectOfType<ExitOnlineMode>()) (d->*op)();
                         });
    auto* img = b->GetComponent<engine::Image>();
    img->preserveAspect = false;
    // The 150 given to FaceLift is the button's own height from the call above; change the two
    // together.
    ui::Label(&b->gameObject()->transform, "Text", "", 64, {0.5f, 0.5f}, {0, ui::FaceLift(150)}, {300, 110},
              JankenColors::clearWhite)
        ->centreOnCapitals = true;
    return img;
  };
  exit->buttonYes = engine::Ref<engine::Image>(button("Confirm", -190, &ExitOnlineMode::Confirm, ui::ButtonStyle::Danger));
  exit->buttonNo = engine::Ref<engine::Image>(button("Cancel", 190, &ExitOnlineMode::Cancel, ui::ButtonStyle::Secondary));
  exit->yesActiveColor = exit->noActiveColor = Color::White();
  // The inactive colour is the same white at alpha 0, so the button's plate vanishes while its
  // caption, a separate child, stays readable. Both buttons begin in this state.
  exit->yesInactiveColor = exit->noInactiveColor = Color::White().WithAlpha(0);
  exit->buttonYes->color = exit->buttonNo->color = exit->yesInactiveColor;
  plate->color = Color::White();
  dialog->SetActive(false);
  return dialog;
}

AwayRivalNotice* AwayRivalLine() {
  auto* canvas = ui::Canvas("AwayCanvas", kAwayOrder);
  auto* notice = canvas->gameObject()->AddComponent<AwayRivalNotice>();
  auto* plate = ui::Box(&canvas->gameObject()->transform, "AwayPlate", Color{0.169f, 0.114f, 0.180f, 0.85f},
                        {0.5f, 0.5f}, {0, 140}, {1200, 110});
  // Neither the plate nor its text takes taps, so they reach the match below while the notice is
  // up.
  plate->raycastTarget = false;
  auto* line = ui::Label(&plate->gameObject()->transform, "AwayLine", "", 50, {0.5f, 0.5f}, {0, 0}, {1160, 96},
                         Color::Hex("#ffe066"));
  line->raycastTarget = false;
  notice->panel = engine::Ref<engine::GameObject>(plate->gameObject());
  notice->line = engine::Ref<engine::Text>(line);
  plate->gameObject()->SetActive(false);
  return notice;
}

// Three layers of visibility matter here: the component on the canvas stays active, the shade
// carries everything for the wait, and the connection notice hangs beside the shade. The back
// arrow's place comes from the caller, as it differs by scene.
OfflinePanel* OfflineShade(Vec2 backAnchor, Vec2 backPos) {
  auto* canvas = ui::Canvas("OfflineCanvas", kOfflineOrder);
  auto* root = &canvas->gameObject()->transform;
  auto* panel = canvas->gameObject()->AddComponent<OfflinePanel>();
  // The shade takes every tap meant for the match below it.
  auto* shade = ui::Box(root, "OfflineShade", Color{0.06f, 0.04f, 0.08f, 0.6f}, {0.5f, 0.5f}, {0, 0}, {1920, 1080});
  shade->raycastTarget = true;
  auto* s = &shade->gameObject()->transform;
  // The back key on screen for the whole wait, not only once Retry and Back come up: it asks
  // before leaving, or leaves, as the key does at that moment.
  ui::BackButton(s, backAnchor, backPos, {120, 120});
  auto* plate = ui::Box(s, "Plate", Color{0.169f, 0.114f, 0.180f, 1}, {0.5f, 0.5f}, {0, 0}, {1160, 520});
  auto* p = &plate->gameObject()->transform;
  auto* spinner = ui::Rect(p, "Spinner", {0.5f, 0.5f}, {0, 175}, {140, 140});
  constexpr int kDots = 8;
  // The dots are 45 degrees apart: dot 0 lies at (0, 55), dot 2 at (55, 0), dot 4 at (0, -55). A
  // radius of 55 plus half a dot's 30 makes 70, exactly half the spinner's 140. They enter
  // spinnerDots in clockwise order, so walking the list by index goes round the ring.
  for (int i = 0; i < kDots; ++i) {
    float angle = 3.14159265f / 2 - 2 * 3.14159265f * i / kDots;  // clockwise from the top
    auto* dot = ui::Image(&spinner->gameObject()->transform, "Dot" + std::to_string(i), "assets/art/hud/dot.svg",
                          {0.5f, 0.5f}, {55 * std::cos(angle), 55 * std::sin(angle)}, {30, 30});
    dot->raycastTarget = false;
    dot->color = Color::Hex("#ffe066");
    panel->spinnerDots.emplace_back(dot);
  }
  auto* title = ui::Label(p, "OfflineTitle", "", 60, {0.5f, 0.5f}, {0, 35}, {1060, 150}, JankenColors::white);
  auto* waited = ui::Label(p, "OfflineWaited", "", 48, {0.5f, 0.5f}, {0, -75}, {400, 70}, JankenColors::white);
  // The key serves twice: as the text the button is built with, and as the entry looked up in the
  // online table once the caption exists. The callback holds a tested handle to the panel and
  // calls the method given as op.
  auto button = [&](const char* name, const std::string& key, float x, void (OfflinePanel::*op)(),
                    ui::ButtonStyle style) {
    engine::Ref<OfflinePanel> self(panel);
    engine::Text* label = nullptr;
    auto* b = ui::WideButton(p, name, key, {0.5f, 0.5f}, {x, -180}, {380, 130}, [self, op] {
      if (self) (self.get()->*op)();
    }, &label, style);
    if (label) LocalizationHelper::Translate(label, Localization::tables::Online::tableName, key);
    return b->gameObject();
  };
  // Both buttons are kept as whole objects, so the panel can switch each on or off with its plate
  // and caption together.
  panel->retryButton = engine::Ref<engine::GameObject>(
      button("RetryConnection", Zandoka::Online::Messages::General::RETRY, -220, &OfflinePanel::RetryConnection,
             ui::ButtonStyle::Primary));
  panel->backButton = engine::Ref<engine::GameObject>(
      button("LeaveOffline", Zandoka::Online::Messages::General::BACK, 220, &OfflinePanel::LeaveOffline,
             ui::ButtonStyle::Danger));
  // A child of the canvas root, not of the shade: hiding the shade leaves it alone, so a notice
  // can be shown while the match is uncovered.
  auto* notice = ui::Label(root, "ConnectionNotice", "", 52, {0.5f, 1}, {0, -230}, {1400, 90}, JankenColors::white);
  panel->shade = engine::Ref<engine::GameObject>(shade->gameObject());
  panel->spinner = engine::Ref<engine::GameObject>(spinner->gameObject());
  panel->title = engine::Ref<engine::Text>(title);
  panel->waited = engine::Ref<engine::Text>(waited);
  panel->notice = engine::Ref<engine::Text>(notice);
  shade->gameObject()->SetActive(false);
  notice->gameObject()->SetActive(false);
  return panel;
}

// Passes its arguments on unchanged, as do the two functions below; the layout is decided in the
// widgets builders.
LivesDisplayer* Lives(engine::Transform* hud, const std::string& name, Vec2 anchor, Vec2 pos, bool rightSide) {
  return widgets::MakeLivesDisplayer(hud, name, anchor, pos, rightSide);
}

AttackStack* Stack(engine::Transform* hud, const std::string& name, Vec2 anchor, Vec2 pos) {
  return widgets::MakeAttackStack(hud, name, anchor, pos);
}

LevelDisplayer* FloorPanel(engine::Transform* hud, const std::string& name) {
  return widgets::MakeFloorPanel(hud, name);
}

RankingDisplayer* Ranking(engine::Transform* hud) {
  // Up in the free strip right of the floor panel, as the exit button stands left of it: down on
  // the floor it stood on the referee's feet.
  auto* rect = ui::Rect(hud, "RankingDisplayer", {0.5f, 1}, {330, -110}, {300, 160});
  auto* ranking = rect->gameObject()->AddComponent<RankingDisplayer>();
  auto* t = &rect->gameObject()->transform;
  // A tap on the ranking hides or shows it.
  engine::Ref<RankingDisplayer> self(ranking);
  // Invisible through alpha 0 but still a target, it catches taps over the whole 300 by 160 area,
  // gaps between the labels included. It is not among the labels handed to the component, so it
  // remains to take the tap that brings them back.
  auto* hit = ui::Box(t, "ToggleRanking", Color{1, 1, 1, 0}, {0.5f, 0.5f}, {0, 0}, {300, 160});
  hit->raycastTarget = true;
  hit->gameObject()->AddComponent<engine::Button>()->onClick.AddListener([self] {
    if (self) self->ToggleShown();
  });
  // "Ranking" over "3 / 12": the position ends at the slash's left, the total starts at its
  // right, whatever the number of digits.
  auto* caption = ui::Label(t, "RankingLabel", "Ranking", 44, {0.5f, 0.5f}, {0, 45}, {300, 64}, JankenColors::white);
  // The three boxes meet edge to edge: the position covers -100 to 20, the slash 20 to 60 and the
  // total 60 to 150, the right edge of the 300 wide area. Moving or widening one means shifting
  // its neighbours. Both numbers start as "0" because the component counts from the number shown.
  auto* position = ui::Label(t, "PositionValue", "0", 72, {0.5f, 0.5f}, {-40, -25}, {120, 90}, JankenColors::white);
  position->alignment = engine::TextAnchor::MiddleRight;
  ui::Label(t, "Slash", "/", 52, {0.5f, 0.5f}, {40, -31}, {40, 70}, JankenColors::white);
  auto* total = ui::Label(t, "TotalValue", "0", 52, {0.5f, 0.5f}, {105, -31}, {90, 70}, JankenColors::white);
  total->alignment = engine::TextAnchor::MiddleLeft;
  ranking->rankingLabel = engine::Ref<engine::Text>(caption);
  ranking->positionValue = engine::Ref<engine::Text>(position);
  ranking->totalValue = engine::Ref<engine::Text>(total);
  return ranking;
}

engine::GameObject* IconButton(engine::Transform* parent, const std::string& name, const std::string& icon, Vec2 anchor,
                               Vec2 pos, Vec2 size, std::function<void()> onClick) {
  auto* plate = ui::Button(parent, name, "assets/art/ui/button_round.svg", anchor, pos, size, std::move(onClick));
  // An empty icon path gives a bare round plate. Otherwise the icon takes 70% of the button's
  // size, so a 120 unit button holds one of 84.
  if (!icon.empty()) {
    auto* img = ui::Image(&plate->gameObject()->transform, "Icon", icon, {0.5f, 0.5f}, {0, 4}, size * 0.7f);
    // The icon lies over the plate, so it has to let taps through for the button beneath to get
    // them.
    img->raycastTarget = false;
  }
  return plate->gameObject();
}

}  // namespace online_parts
