/*
 * Builds a centred row with one avatar per player. SetPlayers discards the old row, clones the
 * template and places each copy with Position; SetLifes later finds the copies again by player id,
 * so it has an effect only after SetPlayers.
 */
#include "online/players_deathmatch_displayers.h"

#include "engine/render/image.h"
#include "engine/render/rect_transform.h"
#include "online/player_deathmatch_displayer.h"
#include "staging/roster/character_pool.h"

void PlayersDeathmatchDisplayers::Start() {
  if (characterPool) characterPool->AddSecretCharacter();
}

float PlayersDeathmatchDisplayers::Position(int k, int count, int d) {
  // Odd counts put k 0 at the centre and pair the rest: k 3 gives step 2 and side +1, so 240 at a
  // spacing of 120.
  int step = (k + 1) / 2;
  float side = k % 2 == 1 ? 1.f : -1.f;
  if (count % 2 == 1) return k == 0 ? 0.f : side * static_cast<float>(step * d);
  // Even counts: k 0 and 1 at ±d/2, then ±(d/2 + d)...
  float half = static_cast<float>(d) / 2;
  // k 3 of 4 gives pair 1 and the left side: -(60 + 120) = -180.
  int pair = k / 2;
  return (k % 2 == 0 ? 1.f : -1.f) * (half + static_cast<float>(pair * d));
}

void PlayersDeathmatchDisplayers::SetPlayers(const std::vector<OnlinePlayer>& players) {
  ResetDisplayer();
  if (!playerDeathmatchDisplayerTemplate) return;
  int count = static_cast<int>(players.size());
  for (int k = 0; k < count; ++k) {
    auto* go = engine::Instantiate(playerDeathmatchDisplayerTemplate.get(), &gameObject()->transform);
    go->SetActive(true);
    go->name = "PlayerDeathmatchDisplayer" + std::to_string(k);
    float x = Position(k, count, distance);
    if (auto* r = go->GetComponent<engine::RectTransform>())
      r->SetAnchoredPosition({x, 0});
    else
      go->transform.localPosition = {x, 0, 0};
    auto* d = go->GetComponent<PlayerDeathmatchDisplayer>();
    if (!d) continue;
    // Without a pool or a matching avatar the player still gets a place in the row, with an empty
    // sprite.
    auto avatar = characterPool ? characterPool->GetAvatar(players[k].identifier.value_or("")) : std::nullopt;
    d->Setup(players[k].id.value_or(""), avatar.value_or(engine::Sprite{}));
    playersDisplayers.emplace_back(d);
  }
}

void PlayersDeathmatchDisplayers::SetLifes(const std::vector<OnlinePlayer>& players) {
  for (const auto& player : players)
    for (auto& d : playersDisplayers)
      if (d && player.id && d->GetIdentifier() == *player.id) d->ChangeLife(player.lives);
}

void PlayersDeathmatchDisplayers::ResetDisplayer() {
  for (auto& d : playersDisplayers)
    if (d) engine::Destroy(d->gameObject());
  playersDisplayers.clear();
}
