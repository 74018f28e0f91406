// The "SingleModeSelection" scene: the arena backdrop, the carousel of fighters, the name and
// unlock hint, the arrows, Play and Back. The climb's session is created here.
#include "engine/audio/audio_source.h"
#include "engine/render/button.h"
#include "engine/render/canvas.h"
#include "engine/render/image.h"
#include "engine/render/rect_transform.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text.h"
#include "rules/single_mode_session.h"
#include "shell/ui_kit.h"
#include "single/single_mode_selection_controller.h"
#include "single/single_scene_parts.h"
#include "single/single_scenes.h"
#include "staging/arena_ornaments.h"
#include "staging/roster/character_pool.h"
#include "widgets/character_carousel.h"
#include "widgets/pj_displayer.h"
#include "widgets/shared_roster.h"

using engine::Color;
using engine::Ref;

// Builds the carousel first and the canvas after it, then hands the displayer the name and hint
// labels it could not have had at creation. The controller gets the displayer and the Play caption
// in the same way.
void BuildSingleModeSelectionScene() {
  single_parts::EnsureKeptObjects();
  single_parts::Backdrop();
  // This session is meant to last beyond this scene: Retry on the results screen resets it for
  // another climb, and Home there destroys it.
  engine::GameObject::Create("SingleModeSession")->AddComponent<SingleModeSession>();
  engine::GameObject::Create("SceneLoaderManager")->AddComponent<SceneLoaderManager>();

  PJDisplayer* displayer = widgets::BuildCharacterCarousel();

  auto* controller = engine::GameObject::Create("SingleModeSelectionController")->AddComponent<SingleModeSelectionController>();
  controller->displayer = displayer;
  // The callbacks hold these references and test each one separately, so an arrow still turns the
  // carousel if only the controller is gone, and the other way round.
  Ref<SingleModeSelectionController> c(controller);
  Ref<PJDisplayer> d(displayer);

  auto* canvas = ui::Canvas("SelectionUI", 10);
  auto* root = &canvas->gameObject()->transform;
  auto* title = ui::Ribbon(root, "TitlePlate", {0.5f, 1}, {0, -30}, {960, 256});
  auto* name = ui::Label(&title->gameObject()->transform, "CharacterName", "", 74, {0.5f, 0.5f}, {0, 16}, {620, 108},
                         JankenColors::clearWhite);
  // Starts empty and hidden, as does the unlock hint below; from here on both belong to the
  // displayer's handling.
  name->gameObject()->SetActive(false);
  displayer->characterName = name;
  auto* hint = ui::Label(root, "HowToUnlock", "", 50, {0.5f, 1}, {0, -350}, {1300, 120}, JankenColors::clearWhite);
  hint->gameObject()->SetActive(false);
  displayer->unlockedLabel = hint;

  auto* prev = ui::Button(root, "Previous", ui::kArrowArt, {0, 0.5f}, {150, 0}, {170, 170}, [d, c] {
    if (c) c->UIButtonSFX();
    if (d) d->Previous();
  });
  (void)prev;
  auto* next = ui::Button(root, "Next", ui::kArrowArt, {1, 0.5f}, {-150, 0}, {170, 170}, [d, c] {
    if (c) c->UIButtonSFX();
    if (d) d->Next();
  });
  // Mirrored about its pivot (its right edge), it stands where Previous stands on the left.
  next->transform()->localScale = {-1, 1, 1};
  // Replaces the -150 given at creation. Flipped about its right edge, the 170 wide button extends
  // rightwards from its pivot, so -320 makes it cover -320 to -150 from the right side, just as
  // Previous covers 150 to 320 from the left.
  next->GetComponent<engine::RectTransform>()->SetAnchoredPosition({-320, 0});
  engine::Text* play = nullptr;
  auto* playButton = ui::WideButton(root, "CanPlay", "Play", {0.5f, 0}, {0, 60}, {520, 160}, [c] {
    if (c) c->CanPlay();
  }, &play, ui::ButtonStyle::Primary);
  ui::KeyHint(playButton, "Enter", {SDLK_RETURN, SDLK_KP_ENTER, SDLK_SPACE});
  controller->playLabel = play;
  ui::BackButton(root);
}
