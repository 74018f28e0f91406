/*
 * Shows one player's avatar and life count: Setup ties it to a player and picture, and ChangeLife
 * then updates the label and the avatar's grey together.
 */
#include "online/player_deathmatch_displayer.h"

#include "engine/render/image.h"
#include "engine/render/remap.h"
#include "engine/render/text.h"

void PlayerDeathmatchDisplayer::RemapReferences(const std::function<engine::GameObject*(engine::GameObject*)>& map) {
  avatar = engine::RemapByType(avatar, map);
  lifesLabel = engine::RemapByType(lifesLabel, map);
}

void PlayerDeathmatchDisplayer::Setup(const std::string& id, const engine::Sprite& sprite) {
  identifier = id;
  if (avatar) avatar->sprite = sprite;
}

void PlayerDeathmatchDisplayer::ChangeLife(int lives) {
  if (lifesLabel) lifesLabel->text = "x" + std::to_string(lives);
  // Recomputed on each change, so an avatar greyed at 0 regains its colours if the count rises
  // again.
  BlackAndWhite(lives == 0);
}

void PlayerDeathmatchDisplayer::BlackAndWhite(bool blackWhite) {
  if (avatar) avatar->SetFloat("_GrayscaleAmount", blackWhite ? 1.f : 0.f);
}
