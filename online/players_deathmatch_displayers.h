// The row of avatars of an all-vs-all room, each with its lives, alternating right and left of
// the centre.
#pragma once
#include <vector>

#include "engine/object.h"
#include "online/online_player.h"

class CharacterPool;
class PlayerDeathmatchDisplayer;

class PlayersDeathmatchDisplayers : public engine::Component {
 public:
  ENGINE_CLONEABLE(PlayersDeathmatchDisplayers)
  engine::Ref<CharacterPool> characterPool;
  int distance = 120;                                       ///< spacing of the avatars
  engine::Ref<engine::GameObject> playerDeathmatchDisplayerTemplate;
  std::vector<engine::Ref<PlayerDeathmatchDisplayer>> playersDisplayers;

  void Start() override;
  void SetPlayers(const std::vector<OnlinePlayer>& players);
  void SetLifes(const std::vector<OnlinePlayer>& players);
  void ResetDisplayer();
  bool IsClear() const { return playersDisplayers.empty(); }
  /// Where avatar `k` of `count` stands: 0, 120, −120, 240… for an odd count, 60, −60, 180… for an even one.
  static float Position(int k, int count, int distance);
};
