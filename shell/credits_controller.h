// The credits: translated headings, the special thanks in a new order at every visit, and one
// slow scroll by itself unless the player touches the list.
#pragma once
#include <string>
#include <vector>

#include "engine/render/text.h"
#include "engine/sequence.h"
#include "shell/scene_controller.h"
#include "shell/scroll_rect.h"

class CreditsController : public SceneController {
 public:
  engine::Ref<ScrollRect> scrollRect;
  float speed = 140;                ///< upward speed the auto-scroll gives the list
  float WaitBeforeAutoScroll = 1;   ///< seconds before the auto-scroll
  engine::Ref<engine::Text> gameDesign, artDesign, programmer, music, voices, sfx;  ///< headings
  engine::Ref<engine::Text> specialThanks;
  /// The lines under the headings that are table entries (the team), with their keys; names of
  /// people and tools are shown as they are.
  std::vector<std::pair<engine::Ref<engine::Text>, std::string>> translatedLines;
  /// Keys of the "Credits" table, one line of thanks each; shown translated.
  std::vector<std::string> specialThanksNames;
  engine::Ref<engine::Text> specialThanksValue;
  float deceleration = 0.135f;      ///< the list's deceleration once touched
  bool userinteract = false;

  void Start() override;
  void Localize() override;
  void OnPointerDownEvent();
  void UIButtonSFX();
  void UpdateCurrentFont();

  /// `names` in a new random order: each position swapped with one drawn over the whole list.
  static std::vector<std::string> Shuffle(std::vector<std::string> names);
  /// Each name followed by a line break.
  static std::string ThanksText(const std::vector<std::string>& names);

 private:
  engine::Sequence AutoScroll();
};
