/*
 * Clones a fighter model into a results scene, then poses the copy through the controller that
 * ShowAsFigure returns.
 */
#include "widgets/results_fighter.h"

#include "engine/object.h"
#include "engine/render/sprite_renderer.h"
#include "staging/character_in_game_controller.h"
#include "staging/figure_on_show.h"

engine::GameObject* ShowResultsFighter(engine::GameObject* model, engine::GameObject* place, bool cheering) {
  if (!model || !place) return nullptr;
  auto* go = engine::Instantiate(model, place->transform.position(), place->transform.parent());
  go->name = "ResultsFighter";
  // The copy is a sibling of place, not its child, so it needs the same local scale to match under
  // their shared parent.
  go->transform.localScale = place->transform.localScale;
  go->SetActive(true);
  if (auto* sr = go->GetComponent<engine::SpriteRenderer>()) sr->sortingLayerName = "Default";
  auto* fighter = staging::ShowAsFigure(go);
  fighter->ChangeState(cheering ? InGameStates::Win : InGameStates::Stand);
  return go;
}
