/*
 * Gathers the fighters afresh each frame, then compares each with the others to choose its outfit,
 * remembering nothing between frames.
 */
#include "staging/mirror_match_colours.h"

#include <string>
#include <vector>

#include "staging/character_in_game_controller.h"
#include "staging/roster/fighter_rig.h"

void MirrorMatchColours::LateUpdate() {
  struct Fighter {
    engine::GameObject* object;
    std::string identifier;
    float x;
  };
  std::vector<Fighter> fighters;
  for (auto* c : engine::FindObjectsOfType<CharacterInGameController>()) {
    auto* go = c->gameObject();
    if (go->IsDestroyed()) continue;
    std::string id = c->GetIdentifier();
    if (!id.empty()) fighters.push_back({go, id, go->transform.position().x});
  }
  for (auto& f : fighters) {
    bool rival = false;
    // Strictly less: twins at x = -2 and x = 3 make only the one at 3 a rival, and at equal x
    // neither is.
    for (auto& other : fighters)
      if (other.object != f.object && other.identifier == f.identifier && other.x < f.x) rival = true;
    roster::WearOutfit(f.object, f.identifier, rival);
  }
}
