// The tournament bracket: quarterfinals, semifinals and the final in two halves, players still
// in contention in colour and those knocked out in grey.
#pragma once
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/object.h"
#include "online/online_player.h"

class CharacterPool;
class OnlinePlayerDisplayer;

class OnlineTournamentDisplayer : public engine::Component {
 public:
  ENGINE_CLONEABLE(OnlineTournamentDisplayer)
  /// Each group holds OnlinePlayerDisplayer slots among its descendants, in order.
  engine::Ref<engine::GameObject> quarterFinalsA, quarterFinalsB, semiFinalsA, semiFinalsB, finalA, finalB;
  engine::Ref<CharacterPool> characterPool;

  void Start() override;
  /// `matches`: one entry per round, first round first; a round not drawn yet is null.
  void UpdateDisplayer(const std::vector<OnlinePlayer>& onlinePlayers, const nlohmann::ordered_json& matches);

 private:
  void Fill(OnlinePlayerDisplayer* slot, const std::vector<OnlinePlayer>& players, const std::string& id, bool inColour);
};
