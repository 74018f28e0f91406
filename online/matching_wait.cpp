#include "online/matching_wait.h"

#include <string>

#include "engine/random.h"
#include "engine/render/text.h"
#include "engine/time.h"
#include "online/protocol/online_constants.h"
#include "shell/localization.h"
#include "shell/localization_helper.h"

using Zandoka::Online::Messages;

namespace {
const std::string kOnline = Localization::tables::Online::tableName;
}

void MatchingWait::Awake() {
  if (panel) panel->SetActive(false);
}

void MatchingWait::Show(bool show) {
  shown_ = show;
  if (panel) panel->SetActive(show);
  if (!show) return;
  // A new search: its own clock, and a tip picked at random so a long stay sees them all.
  waited_ = 0;
  shownSeconds_ = -1;
  tipIndex_ = tipCount > 0 ? engine::Random::Range(0, tipCount) : 0;
  tipLeft_ = tipSeconds;
  if (tip && tipCount > 0) LocalizationHelper::Translate(tip.get(), kOnline, "Tip" + std::to_string(tipIndex_));
  Refresh();
}

void MatchingWait::Refresh() {
  int seconds = static_cast<int>(waited_);
  if (seconds == shownSeconds_) return;
  shownSeconds_ = seconds;
  LocalizationHelper::FormatTranslate(waited.get(), kOnline, Messages::General::WAITED,
                                      {LocalizationArgument("Seconds", std::to_string(seconds))});
}

void MatchingWait::Update() {
  bool now = searching && searching();
  if (now != shown_) Show(now);
  if (!shown_) return;
  // Real time: the wait is the player's, whatever the game's time does.
  float dt = engine::Time::unscaledDeltaTime;
  waited_ += dt;
  Refresh();
  tipLeft_ -= dt;
  if (tipLeft_ <= 0 && tipCount > 1) {
    tipLeft_ = tipSeconds;
    tipIndex_ = (tipIndex_ + 1) % tipCount;
    if (tip) LocalizationHelper::Translate(tip.get(), kOnline, "Tip" + std::to_string(tipIndex_));
  }
}
