/*
 * Hides a figure's hand parts and flags its controller for display, adding one if needed.
 */
#include "staging/figure_on_show.h"

#include "engine/object.h"
#include "staging/character_in_game_controller.h"

namespace staging {

CharacterInGameController* ShowAsFigure(engine::GameObject* figure) {
  if (!figure) return nullptr;
  // Find gives null for a part this figure lacks, so a partial rig passes through.
  for (const char* part : {"Attack", "PreAttack", "ChangeAttackFillBar"})
    if (auto* t = figure->transform.Find(part)) t->gameObject()->SetActive(false);
  auto* fighter = figure->GetComponent<CharacterInGameController>();
  if (!fighter) fighter = figure->AddComponent<CharacterInGameController>();
  fighter->control = true;
  fighter->onShow = true;
  return fighter;
}

}  // namespace staging
