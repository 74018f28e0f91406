// The "UnlockedCharacter" scene: a spotlight on the arena floor where each new challenger
// stands and cheers, under the heading "A new challenger" and the character's name.
#include "engine/render/canvas.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "shell/particles.h"
#include "shell/ui_kit.h"
#include "single/single_scene_parts.h"
#include "single/single_scenes.h"
#include "single/unlocked_character_controller.h"
#include "staging/roster/character_pool.h"
#include "widgets/shared_roster.h"

void BuildUnlockedCharacterScene() {
  single_parts::EnsureKeptObjects();
  single_parts::Backdrop();
  engine::GameObject::Create("SceneLoaderManager")->AddComponent<SceneLoaderManager>();
  auto* controller = engine::GameObject::Create("UnlockedCharacterController")->AddComponent<UnlockedCharacterController>();
  controller->characterPool = SharedCharacterPool();
  // Long enough to read the heading and the name, under falling confetti.
  controller->showTime = 2;
  controller->winTime = 2;
  controller->confetti = engine::Ref<engine::GameObject>(shell::MakeConfettiTemplate());
  auto* place = engine::GameObject::Create("CharacterDisplayer");
  place->transform.localPosition = {0, -0.05f, 0};
  place->transform.localScale = {1.4f, 1.4f, 1};
  controller->characterDisplayer = place;

  auto* canvas = ui::Canvas("UnlockUI", 10);
  auto* root = &canvas->gameObject()->transform;
  ui::BackButton(root);
  // High enough over the fighter that the ribbon's tails stay clear of the head, and of the
  // tallest hair of the roster.
  auto* plate = ui::Ribbon(root, "Heading", {0.5f, 1}, {0, -30}, {1000, 216});
  controller->unlockedCharacterLabel =
      ui::Label(&plate->gameObject()->transform, "NewChallenger", "A new challenger", 62, {0.5f, 0.5f}, {0, 14},
                {530, 92});
  controller->characterName = ui::Label(root, "CharacterName", "", 110, {0.5f, 0}, {0, 90}, {1200, 150},
                                        JankenColors::white);
}
