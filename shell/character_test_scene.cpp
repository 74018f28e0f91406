// The character test scene: the roster in a row, each fighter fully equipped, so that its clips,
// voices, hand copies and landing dust play as they do in a fight.
#include <string>

#include "engine/physics/physics2d.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "rules/attacks.h"
#include "shell/kept_objects.h"
#include "shell/scene_loader_manager.h"
#include "shell/shell_scene_builders.h"
#include "shell/test_characters_controller.h"
#include "staging/character_in_game_controller.h"
#include "staging/fighter_setup.h"
#include "staging/roster/character_configuration.h"
#include "staging/roster/character_test.h"
#include "staging/roster/fighter_rig.h"

namespace shell {

void BuildCharacterTestScene() {
  EnsureKeptObjects();

  auto* cam = engine::GameObject::Create("Main Camera");
  cam->tag = "MainCamera";
  auto* camera = cam->AddComponent<engine::Camera>();
  // The whole row with room for a winner's raised arm at either end, on the front of the floor.
  camera->orthographicSize = 3.4f;
  camera->backgroundColor = engine::Color::Hex("#8fd3ff");
  cam->transform.localPosition = {0, 1.4f, -10};

  engine::GameObject::Create("SceneLoaderManager")->AddComponent<SceneLoaderManager>();
  engine::GameObject::Create("TestCharactersController")->AddComponent<TestCharactersController>();

  constexpr float kFloorTop = 0.3f;
  auto* floor = engine::GameObject::Create("Floor");
  // Placed as in the arena: the fighters' line runs across the ring's top surface.
  floor->transform.localPosition = {0, kFloorTop - 0.9f, 0};
  auto* fsr = floor->AddComponent<engine::SpriteRenderer>();
  fsr->sprite = engine::Sprite::Load("assets/art/arena/floor.svg", 100, {0.5f, 0.5f});
  fsr->size = {19, 19.f * 300 / 1920};
  fsr->sortingOrder = -10;
  // The fighters stand on a body of their own, as in the arena, so they land with their dust.
  auto* ground = engine::GameObject::Create("FightersFloor");
  ground->transform.localPosition = {0, kFloorTop, 0};
  auto* box = ground->AddComponent<engine::BoxCollider2D>();
  box->size = {60, 1};
  box->offset = {0, -0.5f};
  box->friction = 0.6f;
  box->categoryBits = staging::layers::kFightersFloor;

  auto ids = roster::CharacterIds();
  const float step = 1.f;
  const float x0 = -step * (static_cast<float>(ids.size()) - 1) / 2;
  for (size_t i = 0; i < ids.size(); ++i) {
    auto* f = roster::BuildFighter(ids[i]);
    if (!f) continue;
    f->name = "NextState:" + ids[i];
    f->transform.localPosition = {x0 + step * static_cast<float>(i), kFloorTop, 0};
    f->transform.localScale = {0.8f, 0.8f, 1};
    // Far enough apart that a neighbour's parts (up to ten orders above its body) never cross.
    f->GetComponent<engine::SpriteRenderer>()->sortingOrder = static_cast<int>(i) * 30;
    f->AddComponent<CharacterConfiguration>()->LoadShipped(ids[i]);
    auto* fighter = staging::EquipFighter(f);
    // No computer's preview over the heads; the row shows the three hands in turn.
    fighter->SetControl(true);
    fighter->ChangeCurrentAttack(static_cast<Attacks>(i % 3));
    // Its Awake comes after this build, too late for the preview to be hidden by the control flag.
    if (auto* preview = f->transform.Find("PreAttack")) preview->gameObject()->SetActive(false);
    f->AddComponent<CharacterTestAnimation>();
  }
}

}  // namespace shell
