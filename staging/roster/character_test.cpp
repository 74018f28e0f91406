/*
 * Moves a fighter on by taking its state's number plus one modulo Draw's plus one, so Draw must
 * stay last.
 */
#include "staging/roster/character_test.h"

#include "rules/attacks.h"
#include "staging/character_in_game_controller.h"

void CharacterTestAnimation::NextState() {
  auto* fighter = GetComponent<CharacterInGameController>();
  if (!fighter) return;
  constexpr int kStates = static_cast<int>(InGameStates::Draw) + 1;
  fighter->ChangeState(static_cast<InGameStates>((static_cast<int>(fighter->GetState()) + 1) % kStates));
}
