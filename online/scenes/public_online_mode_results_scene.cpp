// The "PublicOnlineModeResults" scene: five totals on a panel, Retry and Home.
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

void BuildPublicOnlineModeResultsScene() {
  online_parts::EnsureKeptObjects();
  online_parts::MenuBackdrop();
  engine::GameObject::Create("SceneLoaderManager")->AddComponent<SceneLoaderManager>();
  auto* results = engine::GameObject::Create("PublicOnlineModeResults")->AddComponent<PublicOnlineModeResults>();
  Ref<PublicOnlineModeResults> c(results);

  auto* canvas = ui::Canvas("ResultsUI", online_parts::kHudOrder);
  auto* root = &canvas->gameObject()->transform;
  ui::BackButton(root);
  auto* panel = ui::Image(root, "Panel", "assets/art/ui/panel.svg", {0.5f, 0.5f}, {0, 60}, {1000, 720});
  panel->preserveAspect = false;
  panel->raycastTarget = false;
  auto* p = &panel->gameObject()->transform;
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
  float y = 240;
  for (const auto& row : rows) {
    auto* caption = ui::Label(p, std::string(row.name) + "Label", row.caption, 64, {0.5f, 0.5f}, {-170, y}, {520, 100},
                              JankenColors::white);
    caption->alignment = engine::TextAnchor::MiddleLeft;
    auto* value = ui::Label(p, std::string(row.name) + "Results", "0", 80, {0.5f, 0.5f}, {300, y}, {260, 110},
                            engine::Color::Hex("#ffe066"));
    results->*row.label = Ref<engine::Text>(caption);
    results->*row.value = Ref<engine::Text>(value);
    y -= 120;
  }
  engine::Text* caption = nullptr;
  ui::WideButton(root, "Retry", "Retry", {0.5f, 0}, {-320, 120}, {520, 170}, [c] {
    if (!c) return;
    c->UIButtonSFX();
    c->Retry();
  }, &caption);
  results->retryLabel = engine::Ref<engine::Text>(caption);
  ui::WideButton(root, "Home", "Home", {0.5f, 0}, {320, 120}, {520, 170}, [c] {
    if (!c) return;
    c->UIButtonSFX();
    c->Home();
  }, &caption);
  results->homeLabel = engine::Ref<engine::Text>(caption);
}
