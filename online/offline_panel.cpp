/*
 * Tracks a wait for the server through three flags: shown, given up and lost. ShowWaiting starts
 * or continues the wait, and Update advances its clock and spinner until the limit, where it stops
 * and offers the buttons. Retrying goes back through ShowWaiting; ShowLost is final, because
 * nothing here clears its flag. Notices run on their own timer, independent of these states.
 */
#include "online/offline_panel.h"

#include <cmath>

#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/time.h"
#include "online/protocol/online_constants.h"
#include "shell/localization.h"
#include "shell/localization_helper.h"

using Zandoka::Online::Messages;

namespace {
constexpr const char* kOnline = Localization::tables::Online::tableName;
}

void OfflinePanel::Awake() {
  if (shade) shade->SetActive(false);
  if (notice) notice->gameObject()->SetActive(false);
}

void OfflinePanel::ShowWaiting(bool reconnecting) {
  if (lost_) return;  // nothing to wait for any more
  // A repeated call for the same wait keeps its clock: at 12 s it continues towards the limit of
  // 20. A new wait, one after giving up, or a changed reason starts from 0.
  if (!shown_ || gaveUp_ || reconnecting != reconnecting_) waited_ = 0;
  shown_ = true;
  gaveUp_ = false;
  reconnecting_ = reconnecting;
  // No real count is -1, so Refresh must write the text again even if the second is unchanged.
  shownSeconds_ = -1;
  if (shade) shade->SetActive(waited_ >= appearAfter || shade->activeSelf());  // a Retry keeps it up
  if (spinner) spinner->SetActive(true);
  if (waited) waited->gameObject()->SetActive(true);
  ShowButtons(false, false);
  LocalizationHelper::Translate(title.get(), kOnline,
                                reconnecting ? Messages::General::RECONNECTING : Messages::General::CONNECTING);
  Refresh();
}

void OfflinePanel::ShowLost(const std::string& messageKey) {
  shown_ = true;
  lost_ = true;
  // Stops the clock in Update and lets LeaveOffline work.
  gaveUp_ = true;
  if (shade) shade->SetActive(true);
  if (spinner) spinner->SetActive(false);
  if (waited) waited->gameObject()->SetActive(false);
  LocalizationHelper::Translate(title.get(), kOnline, messageKey);
  ShowButtons(false, true);
}

void OfflinePanel::Hide() {
  if (lost_) return;  // a lost session stays on screen until the player leaves
  shown_ = false;
  gaveUp_ = false;
  waited_ = 0;
  if (shade) shade->SetActive(false);
}

void OfflinePanel::Notify(const std::string& messageKey) {
  if (!notice) return;
  LocalizationHelper::Translate(notice.get(), kOnline, messageKey);
  notice->gameObject()->SetActive(true);
  // A second notice replaces the first and gets the full time.
  noticeLeft_ = noticeSeconds;
}

void OfflinePanel::RetryConnection() {
  if (!gaveUp_ || lost_) return;
  ShowWaiting(reconnecting_);
  waited_ = 0;
  // Called last, so whatever the callback shows stands. The local copy stays valid even if the
  // callback replaces onRetry.
  if (auto retry = onRetry) retry();
}

void OfflinePanel::LeaveOffline() {
  if (!gaveUp_) return;
  if (auto back = onBack) back();
}

void OfflinePanel::ShowButtons(bool retry, bool back) {
  if (retryButton) retryButton->SetActive(retry);
  if (backButton) backButton->SetActive(back);
}

void OfflinePanel::Refresh() {
  int seconds = static_cast<int>(waited_);
  if (seconds == shownSeconds_) return;
  shownSeconds_ = seconds;
  LocalizationHelper::FormatTranslate(waited.get(), kOnline, Messages::General::WAITED,
                                      {LocalizationArgument("Seconds", std::to_string(seconds))});
}

void OfflinePanel::Update() {
  // Real time: the wait is the player's, whatever the game's time does.
  float dt = engine::Time::unscaledDeltaTime;
  // Comes before the early return so that a notice also expires while the panel is hidden or has
  // given up.
  if (noticeLeft_ > 0) {
    noticeLeft_ -= dt;
    if (noticeLeft_ <= 0 && notice) notice->gameObject()->SetActive(false);
  }
  if (!shown_ || gaveUp_) return;
  waited_ += dt;
  if (shade && waited_ >= appearAfter && !shade->activeSelf()) shade->SetActive(true);
  spin_ = std::fmod(spin_ + spinTurnsPerSecond * dt, 1.f);
  const size_t count = spinnerDots.size();
  for (size_t i = 0; i < count; ++i) {
    if (!spinnerDots[i]) continue;
    // The lit dot goes round; the ones behind it fade out.
    float behind = std::fmod(spin_ * count - static_cast<float>(i) + count, static_cast<float>(count));
    // With 8 dots and spin_ at 0.25, dot 2 is lit at alpha 1, dot 1 just behind it has about 0.91,
    // and dot 3, the furthest behind, about 0.34.
    spinnerDots[i]->color.a = 0.25f + 0.75f * (1 - behind / count);
  }
  Refresh();
  if (waited_ >= giveUpAfter) {
    gaveUp_ = true;
    if (spinner) spinner->SetActive(false);
    LocalizationHelper::Translate(title.get(), kOnline, Messages::General::NO_SERVER);
    ShowButtons(true, true);
  }
}
