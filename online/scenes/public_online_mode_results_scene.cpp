// The "PublicOnlineModeResults" scene: the player's fighter beside a board of the five totals under
// the title "Results", and Retry and Home.
#include "engine/render/button.h"
#include "engine/render/rect_transform.h"
#include <string>

#include "engine/render/canvas.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "online/online_scenes.h"
#include "online/public_online_mode_results.h"
#include "online/scenes/online_scene_parts.h"
#include "shell/scene_loader_manager.h"
#include "shell/ui_kit.h"
#include "staging/janken_colors.h"

using engine::Ref;

// Builds the scene in code and returns nothing: the results component is created early, and the
// objects made after it are handed over by storing a Ref in its fields. The totals start as
// placeholder text "0". Control comes back through the Retry and Home callbacks, which call
// methods of that same component.
void BuildPublicOnlineModeResultsScene() {
  online_parts::EnsureKeptObjects();
  online_parts::MenuBackdrop();
  engine::GameObject::Create("SceneLoaderManager")->AddComponent<SceneLoaderManager>();
  auto* results = engine::GameObject::Create("PublicOnlineModeResults")->AddComponent<PublicOnlineModeResults>();
  // The button callbacks capture this Ref by value and test it before use, so a press does nothing
  // once it is empty.
  Ref<PublicOnlineModeResults> c(results);

  auto* canvas = ui::Canvas("ResultsUI", online_parts::kHudOrder);
  auto* root = &canvas->gameObject()->transform;
  ui::BackButton(root);
  // The fighter stands on the arena floor left of the board, at the height of the fight's figures.
  auto* place = engine::GameObject::Create("FighterPlace");
  place->transform.localPosition = {-3.85f, 0, 0};
  place->transform.localScale = {1.35f, 1.35f, 1};
  results->fighterPlace = Ref<engine::GameObject>(place);
  // A dark board, so the white captions and yellow totals stand out by themselves.
  auto* panel = ui::Image(root, "Panel", "assets/art/ui/panel.svg", {0.5f, 0.5f}, {250, 45}, {1060, 690});
  // Lets the art stretch to the full 1060 by 690 instead of keeping its own proportions.
  panel->preserveAspect = false;
  panel->raycastTarget = false;
  panel->color = engine::Color::Hex("#3a2a4f");
  auto* p = &panel->gameObject()->transform;
  // Pointers to members let one loop fill ten different fields. The name also makes the object
  // names, so "Kos" gives "KosLabel" and "KosResults", while the caption is the text shown.
  struct Row {
    const char* name;
    const char* caption;
    Ref<engine::Text> PublicOnlineModeResults::*label;
    Ref<engine::Text> PublicOnlineModeResults::*value;
  };
  const Row rows[] = {
      {"Level", "Floor", &PublicOnlineModeResults::levelLabel, &PublicOnlineModeResults::levelResults},
      {"Victories", "Victories", &PublicOnlineModeResults::victoriesLabel, &PublicOnlineModeResults::victoriesResults},
      {"Defeats", "Defeats", &PublicOnlineModeResults::defeatsLabel, &PublicOnlineModeResults::defeatsResults},
      {"Ties", "Ties", &PublicOnlineModeResults::tiesLabel, &PublicOnlineModeResults::tiesResults},
      {"Kos", "Knockouts", &PublicOnlineModeResults::kosLabel, &PublicOnlineModeResults::kosResults},
  };
  // Rows go down in steps of 104 from 200: 200, 96, -8, -112, -216. The lowest value box ends at
  // -266, inside the board's half height of 345. A sixth row would be centred at -320 and run over
  // the edge.
  float y = 200;
  for (const auto& row : rows) {
    auto* caption = ui::Label(p, std::string(row.name) + "Label", row.caption, 60, {0.5f, 0.5f}, {-205, y}, {510, 96},
                              JankenColors::white);
    caption->alignment = engine::TextAnchor::MiddleLeft;
    auto* value = ui::Label(p, std::string(row.name) + "Results", "0", 72, {0.5f, 0.5f}, {330, y}, {280, 100},
                            engine::Color::Hex("#ffe066"));
    value->alignment = engine::TextAnchor::MiddleRight;
    // Stores both texts in the fields this row points to; a row with the wrong pointer would
    // overwrite another row's text.
    results->*row.label = Ref<engine::Text>(caption);
    results->*row.value = Ref<engine::Text>(value);
    y -= 104;
  }
  // The title on a ribbon across the board's top edge.
  auto* ribbon = ui::Ribbon(root, "TitleRibbon", {0.5f, 1}, {250, -58}, {700, 187});
  results->titleLabel = Ref<engine::Text>(
      ui::Label(&ribbon->gameObject()->transform, "Title", "Results", 54, {0.5f, 0.5f}, {0, 12}, {455, 78}));
  // One variable receives the caption of both buttons in turn, so it has to be copied into
  // retryLabel before the second call replaces it.
  engine::Text* caption = nullptr;
  ui::WideButton(root, "Retry", "Retry", {0.5f, 0}, {-320, 70}, {520, 160}, [c] {
    if (!c) return;
    c->UIButtonSFX();
    c->Retry();
  }, &caption, ui::ButtonStyle::Primary);
  results->retryLabel = engine::Ref<engine::Text>(caption);
  ui::WideButton(root, "Home", "Home", {0.5f, 0}, {320, 70}, {520, 160}, [c] {
    if (!c) return;
    c->UIButtonSFX();
    c->Home();
  }, &caption);
  results->homeLabel = engine::Ref<engine::Text>(caption);
}
