// What an online match scene shows while it has no connection to the server: a shade over the
// screen, a turning spinner, "Connecting…" or "Reconnecting…" with the seconds waited, and after
// `giveUpAfter` seconds a clear message with Retry and Back. It also carries the one-line notices
// of the connection (the session could not be resumed, a message was not sent).
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/object.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

class OfflinePanel : public engine::Component {
 public:
  template <class T> using Ref = engine::Ref<T>;

  // Scene settings.
  Ref<engine::GameObject> shade;          ///< everything below; active while shown
  Ref<engine::GameObject> spinner;        ///< a ring of dots, lit in turn while waiting
  std::vector<Ref<engine::Image>> spinnerDots;
  Ref<engine::Text> title;                ///< "Connecting…" / "Reconnecting…" / the give-up message
  Ref<engine::Text> waited;               ///< the seconds waited so far
  Ref<engine::Text> notice;               ///< a one-line notice over the scene (shown on its own)
  Ref<engine::GameObject> retryButton;    ///< "RetryConnection"; only after giving up
  Ref<engine::GameObject> backButton;     ///< "LeaveOffline"; only after giving up or a lost session
  float giveUpAfter = 20;                 ///< seconds without a server before Retry and Back appear
  float appearAfter = 0.5f;               ///< a wait shorter than this shows nothing (no flash)
  float spinTurnsPerSecond = 1;
  float noticeSeconds = 4;                ///< how long a notice stays up

  /// Called by the buttons.
  std::function<void()> onRetry, onBack;

  /// Starts (or goes on) waiting for the server; `reconnecting` after a connection was lost.
  void ShowWaiting(bool reconnecting);
  /// The session is gone for good: `messageKey` (table "Online") and only Back.
  void ShowLost(const std::string& messageKey);
  void Hide();
  /// A notice of `messageKey` (table "Online") for `noticeSeconds`, whether or not the panel shows.
  void Notify(const std::string& messageKey);

  bool IsShown() const { return shown_; }
  bool GaveUp() const { return gaveUp_; }
  float Waited() const { return waited_; }

  /// The buttons.
  void RetryConnection();
  void LeaveOffline();

  void Awake() override;
  void Update() override;

 private:
  void ShowButtons(bool retry, bool back);
  void Refresh();
  bool shown_ = false;
  bool reconnecting_ = false;
  bool gaveUp_ = false;
  bool lost_ = false;
  float waited_ = 0;
  float spin_ = 0;
  float noticeLeft_ = 0;
  int shownSeconds_ = -1;
};
