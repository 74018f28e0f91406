// The "PrivateOnlineModeQuestion" scene: host a room, or type a code and join one; the error
// banner rises above the buttons when the last room was left on a server error.
#include "engine/render/button.h"
#include "engine/render/canvas.h"
#include "engine/render/image.h"
#include "engine/render/input_field.h"
#include "engine/render/rect_transform.h"
#include "engine/render/text.h"
#include "online/online_scenes.h"
#include "online/private_online_mode_question_controller.h"
#include "online/room_invitation.h"
#include "online/scenes/online_scene_parts.h"
#include "shell/scene_loader_manager.h"
#include "shell/ui_kit.h"
#include "staging/janken_colors.h"

using engine::Ref;

void BuildPrivateOnlineModeQuestionScene() {
  online_parts::EnsureKeptObjects();
  online_parts::MenuBackdrop();
  auto* loader = engine::GameObject::Create("SceneLoaderManager")->AddComponent<SceneLoaderManager>();
  auto* controller = engine::GameObject::Create("PrivateOnlineModeQuestionController")
                         ->AddComponent<PrivateOnlineModeQuestionController>();
  Ref<PrivateOnlineModeQuestionController> c(controller);
  Ref<SceneLoaderManager> nav(loader);

  auto* canvas = ui::Canvas("QuestionUI", online_parts::kHudOrder);
  auto* root = &canvas->gameObject()->transform;
  engine::Text* label = nullptr;
  ui::WideButton(root, "HostGame", "Host Game", {0.5f, 0.5f}, {0, 250}, {760, 200}, [c] { if (c) c->HostGame(); }, &label,
                 ui::ButtonStyle::Primary);
  controller->hostGameLabel = Ref<engine::Text>(label);

  controller->enterCodeLabel =
      Ref<engine::Text>(ui::Label(root, "EnterCodeLabel", "Code", 56, {0.5f, 0.5f}, {0, 80}, {700, 80}, JankenColors::white));
  auto* field = ui::Image(root, "CodeInput", "assets/art/ui/button_wide.svg", {0.5f, 0.5f}, {0, -40}, {760, 150});
  field->preserveAspect = false;
  auto* input = field->gameObject()->AddComponent<engine::InputField>();
  input->characterLimit = room_invitation::kCodeCharacterLimit;
  input->textComponent = Ref<engine::Text>(ui::Label(&field->gameObject()->transform, "Text", "", 70, {0.5f, 0.5f},
                                                     {0, 6}, {680, 110}));
  controller->codeInput = Ref<engine::InputField>(input);

  auto* join = ui::WideButton(root, "JoinRoom", "Join Game", {0.5f, 0.5f}, {0, -230}, {760, 200},
                              [c] { if (c) c->JoinRoom(); }, &label);
  controller->joinGameLabel = Ref<engine::Text>(label);
  controller->joinGameButton = Ref<engine::Button>(join);

  // The error banner, hidden until a message waits.
  // In the strip above "Host a game", clear of it and of the back button.
  auto* banner = ui::Ribbon(root, "ErrorContainer", {0.5f, 1}, {0, -12}, {667, 178});
  banner->color = engine::Color::Hex("#ff8a80");
  auto* message = ui::Label(&banner->gameObject()->transform, "Text", "", 50, {0.5f, 0.5f}, {0, 11}, {430, 74});
  message->bestFit = true;  // a long message shrinks onto the ribbon
  message->minSize = 20;
  banner->gameObject()->SetActive(false);
  controller->errorContainer = Ref<engine::GameObject>(banner->gameObject());
  controller->errorAnimationDistance = 40;  // rises within that strip

  ui::BackButton(root);
}
