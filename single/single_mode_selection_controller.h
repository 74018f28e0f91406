// The character selection scene's controller: Play starts a climb with an unlocked fighter.
#pragma once
#include "widgets/screen_deps.h"

class PJDisplayer;
namespace engine {
class Text;
}

class SingleModeSelectionController : public SceneController {
 public:
  SingleModeSelectionController() { currentMusic = Music::Menu; }
  engine::Ref<PJDisplayer> displayer;
  bool isCheckGooglePlayGames = false;

  void Update() override;
  void CanPlay();
  void UIButtonSFX();
  void Localize() override;
  engine::Ref<engine::Text> playLabel;  ///< the Play button's caption
};
