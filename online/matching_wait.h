// What the public match shows over its shut doors while the server looks for a rival: how long
// the search has taken, a tip that changes every few seconds, the player's fighter idling, and a
// Cancel button that presses the back key (the exit question, as the key would ask it).
#pragma once
#include <functional>

#include "engine/object.h"

namespace engine {
class Image;
class RectTransform;
class Text;
}

class MatchingWait : public engine::Component {
 public:
  template <class T> using Ref = engine::Ref<T>;

  // Scene settings.
  Ref<engine::GameObject> panel;     ///< everything shown; active while searching
  Ref<engine::Text> waited;          ///< the seconds searched so far
  Ref<engine::Text> tip;             ///< one of the tips, in turn
  Ref<engine::Image> fighter;        ///< the player's fighter, idling (its portrait bobs)
  float tipSeconds = 6;              ///< how long a tip stays before the next
  int tipCount = 5;                  ///< tips "Tip0" .. of the table "Online"
  /// Whether the search goes on now (set by the match controller).
  std::function<bool()> searching;

  bool IsShown() const { return shown_; }
  float Waited() const { return waited_; }
  int TipIndex() const { return tipIndex_; }

  void Awake() override;
  void Update() override;

 private:
  void Show(bool show);
  void Refresh();
  bool shown_ = false;
  float waited_ = 0;
  float tipLeft_ = 0;
  int tipIndex_ = 0;
  int shownSeconds_ = -1;
  float fighterY_ = 0;
};
