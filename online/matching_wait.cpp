/*
 * Polls the `searching` callback every frame and opens or closes the panel when the answer
 * changes. While the panel is up, Update advances the clock, bobs the portrait and turns the tips.
 * Awake has to run first, because it records the resting height from which the hop is measured.
 */
#include "online/matching_wait.h"

#include <string>

#include <cmath>

#include "engine/random.h"
#include "engine/render/image.h"
#include "engine/render/rect_transform.h"
#include "engine/render/text.h"
#include "online/online_mode_session.h"
#include "staging/roster/fighter_rig.h"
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
  if (fighter) fighterY_ = fighter->rectTransform()->anchoredPosition().y;
}

void MatchingWait::Show(bool show) {
  shown_ = show;
  if (panel) panel->SetActive(show);
  if (!show) return;
  // A new search: its own clock, and a tip picked at random so a long stay sees them all.
  waited_ = 0;
  // No wait counts as -1 seconds, so the Refresh below writes the text even if the last search
  // also ended at 0.
  shownSeconds_ = -1;
  tipIndex_ = tipCount > 0 ? engine::Random::Range(0, tipCount) : 0;
  tipLeft_ = tipSeconds;
  if (fighter) {
    auto* session = engine::FindObjectOfType<OnlineModeSession>();
    std::string id = session ? session->CharacterIdentifier() : "";
    auto ids = roster::CharacterIds();
    // Without a session or a chosen fighter the first of the roster stands in; with an empty
    // roster the sprite stays as it was.
    if (id.empty() && !ids.empty()) id = ids.front();
    if (!id.empty()) fighter->sprite = roster::Avatar(id);
  }
  if (tip && tipCount > 0) LocalizationHelper::Translate(tip.get(), kOnline, "Tip" + std::to_string(tipIndex_));
  Refresh();
}

void MatchingWait::Refresh() {
  int seconds = static_cast<int>(waited_);
  // Waits of 3.2 and 3.9 both give 3, so the text is translated once a second, not every frame.
  if (seconds == shownSeconds_) return;
  shownSeconds_ = seconds;
  LocalizationHelper::FormatTranslate(waited.get(), kOnline, Messages::General::WAITED,
                                      {LocalizationArgument("Seconds", std::to_string(seconds))});
}

void MatchingWait::Update() {
  // An unset callback counts as not searching.
  bool now = searching && searching();
  if (now != shown_) Show(now);
  if (!shown_) return;
  // Real time: the wait is the player's, whatever the game's time does.
  float dt = engine::Time::unscaledDeltaTime;
  waited_ += dt;
  Refresh();
  if (fighter) {
    // A slow hop with a squash at its foot, once a second.
    float phase = std::fmod(waited_, 1.f) * 6.2831853f;
    auto* r = fighter->rectTransform();
    // Half the phase runs from 0 to pi, giving one hop a second: 14 units up at 0.5 s, back at
    // rest at 1 s.
    r->SetAnchoredPosition({r->anchoredPosition().x, fighterY_ + 14 * std::fabs(std::sin(phase / 2))});
    // The cosine is 1 at the foot (1.03 wide, 0.97 high) and -1 at the top, where the stretch is
    // reversed.
    r->transform()->localScale = {1 + 0.03f * std::cos(phase), 1 - 0.03f * std::cos(phase), 1};
  }
  tipLeft_ -= dt;
  if (tipLeft_ <= 0 && tipCount > 1) {
    tipLeft_ = tipSeconds;
    // With five tips, index 4 is followed by 0.
    tipIndex_ = (tipIndex_ + 1) % tipCount;
    if (tip) LocalizationHelper::Translate(tip.get(), kOnline, "Tip" + std::to_string(tipIndex_));
  }
}
