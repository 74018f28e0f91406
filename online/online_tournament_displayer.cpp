/*
 * Draws a knockout bracket from the server's list of rounds. UpdateDisplayer shows the groups that
 * the number of rounds calls for, resets their slots, and then fills each round by matching player
 * ids against the player list. Players beaten in the quarter or semi-finals are greyed, while
 * finalists stay in colour. The whole bracket is redrawn on each call, with no state carried over
 * except what the slots keep.
 */
#include "online/online_tournament_displayer.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "online/online_payload.h"
#include "online/online_player_displayer.h"
#include "staging/roster/character_pool.h"

namespace {
using Json = nlohmann::ordered_json;

std::vector<OnlinePlayerDisplayer*> Slots(const engine::Ref<engine::GameObject>& group) {
  if (!group) return {};
  return group->GetComponentsInChildren<OnlinePlayerDisplayer>(true);
}

void Show(const engine::Ref<engine::GameObject>& group, bool show) {
  if (group) group->SetActive(show);
}

std::vector<std::string> MatchIds(const Json& match) {
  std::vector<std::string> ids;
  // A match without players, or a player without a text id, throws; UpdateDisplayer does not catch
  // it, so its caller must.
  for (const auto& p : online_payload::At(match, "players")) ids.push_back(online_payload::String(p, "id"));
  return ids;
}
}  // namespace

void OnlineTournamentDisplayer::Start() {
  if (characterPool) characterPool->AddSecretCharacter();
}

void OnlineTournamentDisplayer::Fill(OnlinePlayerDisplayer* slot, const std::vector<OnlinePlayer>& players,
                                     const std::string& id, bool inColour) {
  if (!slot) return;
  // A player whose own id is none matches nothing here. An id missing from the list leaves the
  // slot as the reset left it, faded out.
  auto it = std::find_if(players.begin(), players.end(), [&](const OnlinePlayer& p) { return p.id == id; });
  if (it == players.end()) return;
  slot->ChangeName(it->name.value_or(""));
  auto avatar = characterPool ? characterPool->GetAvatar(it->identifier.value_or("")) : std::nullopt;
  // Without an avatar an empty sprite is set, so the fighter of an earlier player does not stay
  // beside the new name.
  slot->ChangeAvatar(avatar.value_or(engine::Sprite{}), !inColour);
}

void OnlineTournamentDisplayer::UpdateDisplayer(const std::vector<OnlinePlayer>& onlinePlayers, const Json& matches) {
  size_t rounds = matches.is_array() ? matches.size() : 0;
  bool quarters = rounds > 2, semis = rounds > 1, final = rounds > 0;
  Show(quarterFinalsA, quarters);
  Show(quarterFinalsB, quarters);
  Show(semiFinalsA, semis);
  Show(semiFinalsB, semis);
  Show(finalA, final);
  Show(finalB, final);
  for (auto* group : {&quarterFinalsA, &quarterFinalsB, &semiFinalsA, &semiFinalsB, &finalA, &finalB}) {
    if (!*group || !(*group)->activeSelf()) continue;
    // Resetting first also makes the slots forget that they were shown, so the fills below fade in
    // again and unfilled slots stay hidden.
    for (auto* slot : Slots(*group)) slot->Reset();
  }
  // Rounds are counted back from the final: three give q = 0, s = 1, f = 2; two give s = 0, f = 1;
  // one gives f = 0. A round that is not played gets -1.
  int q = quarters ? 0 : -1, s = quarters ? 1 : semis ? 0 : -1, f = quarters ? 2 : semis ? 1 : 0;
  auto round = [&](int index) -> const Json* {
    // Indexing a constant JSON array past its end is undefined, so the bounds come first; a null
    // round is skipped like an absent one.
    if (index < 0 || static_cast<size_t>(index) >= rounds || matches[index].is_null()) return nullptr;
    return &matches[index];
  };

  if (const Json* r = round(q)) {
    std::vector<std::string> sequence, contenders;
    for (const auto& match : *r) {
      auto ids = MatchIds(match);
      sequence.insert(sequence.end(), ids.begin(), ids.end());
      // A decided match adds only its winner, an open one both players. With a-b won by b and c-d
      // open, the contenders are b, c and d, so a alone is greyed.
      if (auto winner = online_payload::OptionalString(match, "winner"))
        contenders.push_back(*winner);
      else
        contenders.insert(contenders.end(), ids.begin(), ids.end());
    }
    std::vector<OnlinePlayerDisplayer*> slots = Slots(quarterFinalsA);
    auto b = Slots(quarterFinalsB);
    slots.insert(slots.end(), b.begin(), b.end());
    for (size_t i = 0; i < slots.size() && i < sequence.size(); ++i) {
      bool inColour = std::find(contenders.begin(), contenders.end(), sequence[i]) != contenders.end();
      Fill(slots[i], onlinePlayers, sequence[i], inColour);
    }
  }
  if (const Json* r = round(s)) {
    const engine::Ref<engine::GameObject>* groups[2] = {&semiFinalsA, &semiFinalsB};
    for (size_t m = 0; m < 2 && m < r->size(); ++m) {
      const Json& match = (*r)[m];
      auto ids = MatchIds(match);
      auto winner = online_payload::OptionalString(match, "winner");
      auto slots = Slots(*groups[m]);
      // While the match has no winner both sides stay in colour; afterwards only the winner does.
      for (size_t i = 0; i < slots.size() && i < ids.size(); ++i)
        Fill(slots[i], onlinePlayers, ids[i], !winner || *winner == ids[i]);
    }
  }
  // The emptiness test guards the [0] below, for a final that is listed but holds no match yet.
  if (const Json* r = round(f); r && !r->empty()) {
    auto ids = MatchIds((*r)[0]);
    if (ids.size() > 0)
      for (auto* slot : Slots(finalA)) Fill(slot, onlinePlayers, ids[0], true);
    if (ids.size() > 1)
      for (auto* slot : Slots(finalB)) Fill(slot, onlinePlayers, ids[1], true);
  }
}
