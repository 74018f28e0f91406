// The public ranking: the player's position among the ranked players, counted up or down to
// each new value.
#pragma once
#include "engine/object.h"

namespace engine {
class Text;
}

class RankingDisplayer : public engine::Component {
 public:
  ENGINE_CLONEABLE(RankingDisplayer)
  engine::Ref<engine::Text> positionValue;  ///< must hold a number: the count starts from it
  engine::Ref<engine::Text> totalValue;     ///< the same
  engine::Ref<engine::Text> rankingLabel;   ///< the caption

  void Start() override;
  /// Counts both labels from the numbers they show to the new ones over 0.5 s.
  void SetPosition(int position, int total);
  /// Fades the position and the caption in or out (the total keeps its colour).
  void Toggle(bool show);
  /// The widget's own tap: hides the position and caption when shown, shows them when hidden.
  void ToggleShown();
  bool IsShown() const { return shown_; }
  /// The caption in the selected language.
  void UpdateCurrentFont();

 private:
  bool shown_ = true;
};
