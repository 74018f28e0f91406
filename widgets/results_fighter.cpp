/*
 * Puts a copy of a fighter on a results screen. The copy becomes a sibling of the place, so taking
 * over its local scale gives the same size. Each call adds another copy and removes none.
 */
#include "widgets/results_fighter.h"

#include "engine/object.h"
#include "engine/render/sprite_renderer.h"
#include "staging/character_in_game_controller.h"

engine::GameObject* ShowResultsFighter(engine::GameObject* model, engine::GameObject* place, bool cheering) {
  if (!model || !place) return nullptr;
  auto* go = engine::Instantiate(model, place->transform.position(), place->transform.parent());
  go->name = "ResultsFighter";
  go->transform.localScale = place->transform.localScale;
  go->SetActive(true);
  // A figure on show: no hand pictures, no fill bar.
  for (const char* part : {"Attack", "PreAttack", "ChangeAttackFillBar"})
    if (auto* t = go->transform.Find(part)) t->gameObject()->SetActive(false);
  if (auto* sr = go->GetComponent<engine::SpriteRenderer>()) sr->sortingLayerName = "Default";
  auto* fighter = go->GetComponent<CharacterInGameController>();
  // A model without the controller gets one here, since the pose is set through its ChangeState.
  if (!fighter) fighter = go->AddComponent<CharacterInGameController>();
  fighter->control = true;
  fighter->ChangeState(cheering ? InGameStates::Win : InGameStates::Stand);
  return go;
}
