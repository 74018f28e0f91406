// The "SingleModeResults" scene: a board of the climb's seven figures with the new-record mark,
// and Retry and Home.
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

void BuildSingleModeResultsScene() {
  single_parts::EnsureKeptObjects();
  single_parts::Backdrop();
  engine::GameObject::Create("SceneLoaderManager")->AddComponent<SceneLoaderManager>();
  auto* results = engine::GameObject::Create("SingleModeResults")->AddComponent<SingleModeResults>();
  Ref<SingleModeResults> r(results);

  auto* canvas = ui::Canvas("ResultsUI", 10);
  auto* root = &canvas->gameObject()->transform;
  ui::BackButton(root);
  ui::Box(root, "Shade", {0.08f, 0.05f, 0.12f, 0.45f}, {0.5f, 0.5f}, {0, 0}, {1920, 1080})->raycastTarget = false;
  auto* board = ui::Image(root, "Board", "assets/art/ui/panel.svg", {0.5f, 0.5f}, {0, 95}, {1100, 800});
  board->preserveAspect = false;
  board->raycastTarget = false;
  board->color = Color::Hex("#3a2a4f");
  auto* b = &board->gameObject()->transform;
  struct Row {
    const char* name;
    Ref<engine::Text>* label;
    Ref<engine::Text>* value;
  };
  const Row rows[] = {
      {"Floor", &results->levelLabel, &results->levelValue},
      {"Victories", &results->victoriesLabel, &results->victoriesValue},
      {"Defeats", &results->defeatsLabel, &results->defeatsValue},
      {"Ties", &results->tiesLabel, &results->tiesValue},
      {"Coins", &results->coinsLabel, &results->coinsValue},
      {"Score", &results->scoreLabel, &results->scoreValue},
      {"MaxCombo", &results->maxComboLabel, &results->maxComboValue},
  };
  float y = 290;
  for (const auto& row : rows) {
    auto* label = ui::Label(b, std::string(row.name) + "Label", row.name, 58, {0.5f, 0.5f}, {-200, y}, {520, 80},
                            JankenColors::white);
    label->alignment = engine::TextAnchor::MiddleLeft;
    *row.label = label;
    auto* value = ui::Label(b, std::string(row.name) + "Value", "0", 64, {0.5f, 0.5f}, {300, y}, {320, 80},
                            Color::Hex("#ffe066"));
    value->alignment = engine::TextAnchor::MiddleRight;
    *row.value = value;
    y -= 96;
  }
  auto* mark = ui::Image(b, "ScoreNewRecord", "assets/art/hud/new_record.svg", {0.5f, 0.5f}, {640, 290 - 5 * 96 + 6},
                         {190, 101});
  mark->color = {1, 1, 1, 0};
  mark->raycastTarget = false;
  ui::Label(&mark->gameObject()->transform, "Text", "Record!", 34, {0.5f, 0.5f}, {0, 0}, {170, 50})->color = {1, 1, 1, 0};
  mark->gameObject()->SetActive(false);
  results->scoreNewRecord = mark->gameObject();

  engine::Text* caption = nullptr;
  auto* retry = ui::WideButton(root, "Retry", "Retry", {0.5f, 0}, {-320, 70}, {520, 160}, [r] {
    if (!r) return;
    r->UIButtonSFX();
    r->Retry();
  }, &caption);
  ui::KeyHint(retry, "Enter", {SDLK_RETURN, SDLK_KP_ENTER, SDLK_SPACE});
  results->retryLabel = caption;
  ui::WideButton(root, "Home", "Home", {0.5f, 0}, {320, 70}, {520, 160}, [r] {
    if (!r) return;
    r->UIButtonSFX();
    r->Home();
  }, &caption);
  results->homeLabel = caption;
}
