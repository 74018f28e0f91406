// The lobby's list of players, in the server's order, one slot each.
#pragma once
#include <vector>

#include "engine/object.h"
#include "online/online_player.h"

class CharacterPool;
class OnlinePlayerDisplayer;

class OnlinePlayersDisplayer : public engine::Component {
 public:
  ENGINE_CLONEABLE(OnlinePlayersDisplayer)
  engine::Ref<CharacterPool> characterPool;
  std::vector<engine::Ref<OnlinePlayerDisplayer>> playersDisplayers;  ///< as many as the largest room

  void Start() override;
  /// Fills a slot per player and clears the slots left over.
  void SetPlayers(const std::vector<OnlinePlayer>& players);
};
