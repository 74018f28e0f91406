/*
 * Keeps a list of absent players, each with the seconds left of their hold. Server messages and
 * the frame update change that list, and each change ends in Refresh, which works out the panel's
 * visibility and the line from it. Only the front entry is shown; the next one takes its place
 * when it leaves.
 */
#include "online/away_rival_notice.h"

#include <algorithm>
#include <cmath>

#include "engine/log.h"
#include "engine/render/text.h"
#include "engine/time.h"
#include "online/online_payload.h"
#include "online/protocol/online_constants.h"
#include "shell/localization.h"
#include "shell/localization_helper.h"

using Zandoka::Online::Messages;

void AwayRivalNotice::Awake() {
  if (panel) panel->SetActive(false);
}

// All fields are read before the list is touched, so a payload that throws leaves it as it was. A
// repeated id overwrites its entry in place, restarting the countdown without losing its turn.
void AwayRivalNotice::Away(const nlohmann::ordered_json& payload) {
  try {
    std::string id = online_payload::String(payload, "id");
    std::string name = online_payload::String(payload, "name");
    float left = static_cast<float>(online_payload::Int(payload, "seconds", 0, 3600));
    auto it = std::find_if(away_.begin(), away_.end(), [&](const Away_& a) { return a.id == id; });
    if (it != away_.end()) *it = {id, name, left};
    else away_.push_back({id, name, left});
  } catch (const std::exception& e) {
    engine::LogError(std::string("PLAYERAWAY: ") + e.what());
  }
  Refresh();
}

void AwayRivalNotice::Back(const nlohmann::ordered_json& payload) {
  try {
    std::string id = online_payload::String(payload, "id");
    std::erase_if(away_, [&](const Away_& a) { return a.id == id; });
  } catch (const std::exception& e) {
    engine::LogError(std::string("PLAYERBACK: ") + e.what());
  }
  Refresh();
}

void AwayRivalNotice::Clear() {
  away_.clear();
  Refresh();
}

void AwayRivalNotice::Update() {
  if (away_.empty()) return;
  // Real time: the server's hold does not follow the game's time.
  float dt = engine::Time::unscaledDeltaTime;
  // Hidden entries count down too: with 10 s and 30 s held from the same moment, the second
  // appears with about 20 s left.
  for (auto& a : away_) a.left = std::max(0.f, a.left - dt);
  // Past the hold the server ends the wait itself (the leave's own events follow).
  std::erase_if(away_, [](const Away_& a) { return a.left <= 0; });
  Refresh();
}

void AwayRivalNotice::Refresh() {
  if (panel && panel->activeSelf() != !away_.empty()) panel->SetActive(!away_.empty());
  if (away_.empty()) {
    shownSeconds_ = -1;
    shownName_.clear();
    return;
  }
  const Away_& first = away_.front();
  // Rounded up, so 4.2 s left reads 5, and the line is translated again only when the number or
  // name changes, not each frame.
  int seconds = static_cast<int>(std::ceil(first.left));
  if (seconds == shownSeconds_ && first.name == shownName_) return;
  shownSeconds_ = seconds;
  shownName_ = first.name;
  LocalizationHelper::FormatTranslate(line.get(), Localization::tables::Online::tableName,
                                      Messages::General::WAITING_RECONNECT,
                                      {LocalizationArgument("Name", first.name),
                                       LocalizationArgument("Seconds", std::to_string(seconds))});
}
