// The "SingleModeResults" scene: the climb's fighter beside a board of its seven figures under the
// title "Results", the new-record mark beside the score, and Retry and Home.
#include "engine/render/button.h"
#include "engine/render/canvas.h"
#include "engine/render/image.h"
#include "engine/render/rect_transform.h"
#include "engine/render/text.h"
#include "shell/ui_kit.h"
#include "single/single_mode_results.h"
#include "single/single_scene_parts.h"
#include "single/single_scenes.h"

using engine::Color;
using engine::Ref;

// Creates the controller before the canvas so that each widget can be stored in its fields as soon
// as it is made. Captions and figures get placeholder text here; the controller replaces it when
// it runs.
void BuildSingleModeResultsScene() {
  single_parts::EnsureKeptObjects();
  single_parts::Backdrop();
  engine::GameObject::Create("SceneLoaderManager")->AddComponent<SceneLoaderManager>();
  auto* results = engine::GameObject::Create("SingleModeResults")->AddComponent<SingleModeResults>();
  // The button callbacks outlive this function, so they hold this reference instead of the raw
  // pointer and test it on each press.
  Ref<SingleModeResults> r(results);

  auto* canvas = ui::Canvas("ResultsUI", 10);
  auto* root = &canvas->gameObject()->transform;
  ui::BackButton(root);
  // The fighter stands on the arena floor left of the board, at the height of the fight's figures.
  auto* place = engine::GameObject::Create("FighterPlace");
  place->transform.localPosition = {-3.85f, 0, 0};
  place->transform.localScale = {1.35f, 1.35f, 1};
  results->fighterPlace = place;
  auto* board = ui::Image(root, "Board", "assets/art/ui/panel.svg", {0.5f, 0.5f}, {250, 45}, {1060, 690});
  board->preserveAspect = false;
  board->raycastTarget = false;
  board->color = Color::Hex("#3a2a4f");
  auto* b = &board->gameObject()->transform;
  // Points at the controller's own reference fields, which lets one loop build a row and wire it
  // in the same step.
  struct Row {
    const char* name;
    Ref<engine::Text>* label;
    Ref<engine::Text>* value;
  };
  // The order here is the order on the board. Score must stay at index 5, because the record mark
  // works out its height from that number. The name serves twice: "Floor" gives the object
  // "FloorLabel" and its first caption.
  const Row rows[] = {
      {"Floor", &results->levelLabel, &results->levelValue},
      {"Victories", &results->victoriesLabel, &results->victoriesValue},
      {"Defeats", &results->defeatsLabel, &results->defeatsValue},
      {"Ties", &results->tiesLabel, &results->tiesValue},
      {"Coins", &results->coinsLabel, &results->coinsValue},
      {"Score", &results->scoreLabel, &results->scoreValue},
      {"MaxCombo", &results->maxComboLabel, &results->maxComboValue},
  };
  // Row centres run 236, 154, 72, -10, -92, -174, -256. Score lands on -174, the same value as the
  // mark's 236 - 5 * 82, so a change to the start or the step has to be made in both places.
  float y = 236;
  for (const auto& row : rows) {
    // Taken as centred boxes, the caption covers x from -460 to 10 and the figure from 190 to 470.
    // The gap of 180 between them holds the record mark, 170 wide around x = 100.
    auto* label = ui::Label(b, std::string(row.name) + "Label", row.name, 54, {0.5f, 0.5f}, {-225, y}, {470, 76},
                            JankenColors::white);
    label->alignment = engine::TextAnchor::MiddleLeft;
    *row.label = label;
    auto* value = ui::Label(b, std::string(row.name) + "Value", "0", 60, {0.5f, 0.5f}, {330, y}, {280, 76},
                            Color::Hex("#ffe066"));
    value->alignment = engine::TextAnchor::MiddleRight;
    *row.value = value;
    y -= 82;
  }
  // Inside the board, between the score's caption and its digits.
  auto* mark = ui::Image(b, "ScoreNewRecord", "assets/art/hud/new_record.svg", {0.5f, 0.5f}, {100, 236 - 5 * 82},
                         {170, 90});
  // Transparent from the start, matching the first colour of BlinkRecord's fade, so activating the
  // mark causes no flash.
  mark->color = {1, 1, 1, 0};
  mark->raycastTarget = false;
  // The child has to be called "Text": BlinkRecord and Localize both find it by that name. It
  // needs its own zero alpha because image and text are coloured separately.
  ui::Label(&mark->gameObject()->transform, "Text", "Record!", 30, {0.5f, 0.5f}, {0, 0}, {150, 44})->color = {1, 1, 1, 0};
  mark->gameObject()->SetActive(false);
  results->scoreNewRecord = mark->gameObject();
  // The title on a ribbon across the board's top edge.
  auto* ribbon = ui::Ribbon(root, "TitleRibbon", {0.5f, 1}, {250, -58}, {700, 187});
  results->titleLabel = ui::Label(&ribbon->gameObject()->transform, "Title", "Results", 54, {0.5f, 0.5f}, {0, 12}, {455, 78});

  // One variable serves both buttons. Each WideButton call overwrites it, so the caption must be
  // stored in the controller before the next call.
  engine::Text* caption = nullptr;
  auto* retry = ui::WideButton(root, "Retry", "Retry", {0.5f, 0}, {-320, 70}, {520, 160}, [r] {
    if (!r) return;
    r->UIButtonSFX();
    r->Retry();
  }, &caption, ui::ButtonStyle::Primary);
  ui::KeyHint(retry, "Enter", {SDLK_RETURN, SDLK_KP_ENTER, SDLK_SPACE});
  results->retryLabel = caption;
  ui::WideButton(root, "Home", "Home", {0.5f, 0}, {320, 70}, {520, 160}, [r] {
    if (!r) return;
    r->UIButtonSFX();
    r->Home();
  }, &caption);
  results->homeLabel = caption;
}
