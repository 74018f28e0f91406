// The "OnlineModeSelectionType" scene: the public and private buttons and the community link.
#include "engine/render/button.h"
#include "engine/render/canvas.h"
#include "engine/render/image.h"
#include "engine/render/rect_transform.h"
#include "engine/render/text.h"
#include "online/online_mode_selection_controller_type.h"
#include "online/online_scenes.h"
#include "online/scenes/online_scene_parts.h"
#include "shell/scene_loader_manager.h"
#include "shell/ui_kit.h"

using engine::Ref;

// Makes the loader and the controller before the buttons, since the callbacks copy handles to
// them. The controller serves the sound and the community link; the loader serves the two ways on.
void BuildOnlineModeSelectionTypeScene() {
  online_parts::EnsureKeptObjects();
  online_parts::MenuBackdrop();
  auto* loader = engine::GameObject::Create("SceneLoaderManager")->AddComponent<SceneLoaderManager>();
  auto* controller =
      engine::GameObject::Create("OnlineModeSelectionControllerType")->AddComponent<OnlineModeSelectionControllerType>();
  Ref<OnlineModeSelectionControllerType> c(controller);
  Ref<SceneLoaderManager> nav(loader);

  auto* canvas = ui::Canvas("TypeUI", online_parts::kHudOrder);
  auto* root = &canvas->gameObject()->transform;
  // Both captions start null and are filled in by the WideButton calls, so they can be used only
  // after those.
  engine::Text* publicCaption = nullptr;
  engine::Text* privateCaption = nullptr;
  // The sound is asked for before the loader is called, and each handle has its own test, so a
  // missing controller does not stop the way on.
  ui::WideButton(root, "PublicOnlineMode", "Public", {0.5f, 0.5f}, {0, 160}, {760, 220}, [c, nav] {
    if (c) c->UIButtonSFX();
    if (nav) nav->PublicOnlineMode();
  }, &publicCaption, ui::ButtonStyle::Primary);
  ui::WideButton(root, "PrivateOnlineModeQuestion", "Private", {0.5f, 0.5f}, {0, -110}, {760, 220}, [c, nav] {
    if (c) c->UIButtonSFX();
    if (nav) nav->PrivateOnlineModeQuestion();
  }, &privateCaption);
  controller->privateText = Ref<engine::Text>(publicCaption);
  controller->publicText = Ref<engine::Text>(privateCaption);
  // Both steps belong to the controller, so one test up front covers them.
  ui::WideButton(root, "JoinDiscord", "Discord", {1, 0}, {-250, 110}, {420, 130}, [c] {
    if (!c) return;
    c->UIButtonSFX();
    c->JoinDiscord();
  });
  ui::BackButton(root);
}
