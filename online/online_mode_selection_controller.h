// "OnlineModeSelection": the player's online name and fighter. Going on saves the name and
// leads to the choice between public and private play (straight to the room's code when the game
// was opened by an invitation link).
#pragma once
#include <optional>
#include <string>

#include "shell/scene_controller.h"

namespace engine {
class InputField;
class Text;
}  // namespace engine
class PJDisplayer;

class OnlineModeSelectionController : public SceneController {
 public:
  engine::Ref<engine::InputField> nameInput;
  engine::Ref<engine::Text> placeholderInput;
  engine::Ref<engine::Text> okLabel;  ///< the caption of the button that goes on
  engine::Ref<PJDisplayer> displayer;      ///< the fighter carousel, which writes the session's fighter
  bool isCheckGooglePlayGames = false;     ///< the quiet sign-in has been tried

  void Start() override;
  void Update() override;
  void Localize() override;
  /// With a session, a name and an unlocked fighter: saves the name and goes on; without a
  /// name, points at the empty field.
  void CheckBeforeGoOnline();
  /// Shakes the name field and flashes its hint.
  void PointAtTheEmptyName();
  void UpdateNameInput(const std::string& name);
  /// An empty text shows the "Your name" hint.
  void UpdatePlaceholderString(const std::string& text);
  void UIButtonSFX();

 private:
  engine::Vec2 fieldHome_{0, 0};  ///< where the name field rests between shakes
  bool fieldHomeKnown_ = false;
  /// The room code of the invitation link the game was opened with; it leads on to the
  /// question screen, and is dropped when the player leaves this screen another way.
  std::optional<std::string> invitedCode_;
};
