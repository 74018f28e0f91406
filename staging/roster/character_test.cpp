#include "staging/roster/character_test.h"

#include "engine/anim/animator.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene.h"
#include "rules/attacks.h"
#include "staging/roster/character_configuration.h"
#include "staging/roster/fighter_rig.h"

void CharacterTestAnimation::OnPointerClick() {
  state = (state + 1) % (static_cast<int>(InGameStates::Draw) + 1);
  if (changeState) {
    changeState(state);
  } else if (auto* a = GetComponent<engine::Animator>()) {
    a->SetInteger("State", state);
  }
}

void TestCharactersController::Start() {}

namespace roster {

void BuildCharacterTestScene() {
  auto* cam = engine::GameObject::Create("Main Camera");
  cam->tag = "MainCamera";
  auto* camera = cam->AddComponent<engine::Camera>();
  camera->orthographicSize = 3.2f;
  camera->backgroundColor = engine::Color::Hex("#8fd3ff");
  cam->transform.localPosition = {0, 2.2f, -10};
  auto* floor = engine::GameObject::Create("Floor");
  floor->transform.localPosition = {0, 0.05f, 0};
  auto* fsr = floor->AddComponent<engine::SpriteRenderer>();
  fsr->sprite = engine::Sprite::Load("assets/art/arena/floor.svg", 100, {0.5f, 0.5f});
  fsr->sortingOrder = -10;
  engine::GameObject::Create("TestCharactersController")->AddComponent<TestCharactersController>();
  auto ids = CharacterIds();
  float step = 1.05f;
  float x0 = -step * (static_cast<float>(ids.size()) - 1) / 2;
  for (size_t i = 0; i < ids.size(); ++i) {
    auto* f = BuildFighter(ids[i]);
    if (!f) continue;
    f->transform.localPosition = {x0 + step * static_cast<float>(i), 0.3f, 0};
    f->transform.localScale = {0.8f, 0.8f, 1};
    f->GetComponent<engine::SpriteRenderer>()->sortingOrder = static_cast<int>(i) * 30;
    f->AddComponent<CharacterConfiguration>()->LoadShipped(ids[i]);
    f->AddComponent<CharacterTestAnimation>();
    for (const char* child : {"Attack", "PreAttack"})
      if (auto* t = f->transform.Find(child)) t->gameObject()->SetActive(false);
  }
}

void RegisterCharacterTestScene() { engine::SceneManager::Register("CharacterTest", BuildCharacterTestScene); }

}  // namespace roster
