#include "online/online_players_displayer.h"

#include "online/online_player_displayer.h"
#include "staging/roster/character_pool.h"

void OnlinePlayersDisplayer::Start() {
  if (characterPool) characterPool->AddSecretCharacter();
}

void OnlinePlayersDisplayer::SetPlayers(const std::vector<OnlinePlayer>& players) {
  size_t n = 0;
  for (const auto& player : players) {
    if (n >= playersDisplayers.size()) break;
    if (auto* slot = playersDisplayers[n].get()) {
      slot->ChangeName(player.name.value_or(""));
      if (characterPool)
        if (auto avatar = characterPool->GetAvatar(player.identifier.value_or(""))) slot->ChangeAvatar(*avatar);
      slot->SetOwner(player.owner);
    }
    ++n;
  }
  // Every slot past the players is cleared, the last one too: a player who left a full room
  // must not stay listed.
  for (size_t i = n; i < playersDisplayers.size(); ++i)
    if (auto* slot = playersDisplayers[i].get()) slot->Reset();
}
