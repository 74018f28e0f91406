// The "OnlineModeSelection" scene: the online session, the name field, the fighter carousel
// and the way on (or back to the menu).
#include "engine/audio/audio_source.h"
#include "engine/render/button.h"
#include "engine/render/canvas.h"
#include "engine/render/image.h"
#include "engine/render/input_field.h"
#include "engine/render/rect_transform.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text.h"
#include "online/online_mode_selection_controller.h"
#include "online/online_mode_session.h"
#include "online/online_scenes.h"
#include "online/scenes/online_scene_parts.h"
#include "staging/audio_source_sfx.h"
#include "shell/scene_loader_manager.h"
#include "shell/ui_kit.h"
#include "staging/arena_ornaments.h"
#include "staging/janken_colors.h"
#include "staging/roster/character_pool.h"
#include "widgets/character_carousel.h"
#include "widgets/pj_displayer.h"
#include "widgets/shared_roster.h"

using engine::Ref;

// Works in order of dependence: the displayer exists before the controller that refers to it, and
// the controller before the labels and buttons wired to it. Nothing is returned; the objects live
// on in the scene.
void BuildOnlineModeSelectionScene() {
  online_parts::EnsureKeptObjects();
  online_parts::MenuBackdrop();
  engine::GameObject::Create("OnlineModeSession")->AddComponent<OnlineModeSession>();
  engine::GameObject::Create("SceneLoaderManager")->AddComponent<SceneLoaderManager>();

  PJDisplayer* displayer = widgets::BuildCharacterCarousel();

  auto* controller =
      engine::GameObject::Create("OnlineModeSelectionController")->AddComponent<OnlineModeSelectionController>();
  controller->displayer = Ref<PJDisplayer>(displayer);
  // The callbacks below copy these handles and test them before each call, so a press does nothing
  // once a handle is empty.
  Ref<OnlineModeSelectionController> c(controller);
  Ref<PJDisplayer> d(displayer);

  auto* canvas = ui::Canvas("SelectionUI", online_parts::kHudOrder);
  auto* root = &canvas->gameObject()->transform;

  // The name field on a plate at the top.
  auto* field = ui::Image(root, "NameInput", "assets/art/ui/button_wide.svg", {0.5f, 1}, {0, -110}, {820, 150});
  field->preserveAspect = false;
  auto* input = field->gameObject()->AddComponent<engine::InputField>();
  input->characterLimit = 20;
  auto* typed = ui::Label(&field->gameObject()->transform, "Text", "", 64, {0.5f, 0.5f}, {0, 6}, {720, 100});
  // The hint reads as a hint (muted ink, no outline) yet clearly on the white field.
  auto* placeholder = ui::Label(&field->gameObject()->transform, "Placeholder", "", 56, {0.5f, 0.5f}, {0, 6}, {720, 100},
                                ui::kInk.WithAlpha(0.72f));
  placeholder->outlineWidth = 0;
  input->textComponent = Ref<engine::Text>(typed);
  input->placeholder = Ref<engine::Text>(placeholder);
  // Runs on each change of the text, not on a final confirmation. The session is looked up every
  // time, and with none in the scene the change is dropped.
  input->onValueChanged.AddListener([](const std::string& name) {
    if (auto* session = engine::FindObjectOfType<OnlineModeSession>()) session->SetName(name);
  });
  controller->nameInput = Ref<engine::InputField>(input);
  controller->placeholderInput = Ref<engine::Text>(placeholder);

  // Built blank and inactive, then handed to the displayer, as is the unlock hint below; this
  // builder shows neither.
  auto* name = ui::Label(root, "CharacterName", "", 80, {0.5f, 1}, {0, -250}, {760, 110}, JankenColors::clearWhite);
  name->gameObject()->SetActive(false);
  displayer->characterName = Ref<engine::Text>(name);
  auto* hint = ui::Label(root, "HowToUnlock", "", 50, {0.5f, 0}, {0, 330}, {1300, 140}, JankenColors::clearWhite);
  hint->gameObject()->SetActive(false);
  displayer->unlockedLabel = Ref<engine::Text>(hint);

  // The two handles are tested apart, so a missing controller costs the sound but the carousel
  // still steps.
  ui::Button(root, "Previous", ui::kArrowArt, {0, 0.5f}, {150, 0}, {170, 170}, [c, d] {
    if (c) c->UIButtonSFX();
    if (d) d->Previous();
  });
  auto* next = ui::Button(root, "Next", ui::kArrowArt, {1, 0.5f}, {-150, 0}, {170, 170}, [c, d] {
    if (c) c->UIButtonSFX();
    if (d) d->Next();
  });
  // Mirrored about its pivot (its right edge), it stands where Previous stands on the left.
  next->transform()->localScale = {-1, 1, 1};
  // A scale of -1 flips the button to the other side of its pivot, so at x = -150 it would cover
  // -150 to +20, past the screen's edge. At -320 it covers -320 to -150, the mirror of Previous at
  // 150 to 320.
  next->GetComponent<engine::RectTransform>()->SetAnchoredPosition({-320, 0});
  // WideButton writes the new caption here, so okLabel can be bound only after that call.
  engine::Text* okCaption = nullptr;
  ui::WideButton(root, "CheckBeforeGoOnline", "OK", {1, 0}, {-300, 120}, {460, 170}, [c] {
    if (c) c->CheckBeforeGoOnline();
  }, &okCaption, ui::ButtonStyle::Primary);
  c->okLabel = engine::Ref<engine::Text>(okCaption);
  ui::BackButton(root);
}
