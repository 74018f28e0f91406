// "PrivateOnlineModeQuestion": host a new room or join one by its code, and the banner that
// shows why the last room was left (a full room, a wrong code, no connection).
#pragma once
#include <string>

#include "engine/sequence.h"
#include "shell/scene_controller.h"

namespace engine {
class Button;
class InputField;
class Text;
}  // namespace engine

class PrivateOnlineModeQuestionController : public SceneController {
 public:
  engine::Ref<engine::InputField> codeInput;
  engine::Ref<engine::Button> joinGameButton;
  engine::Ref<engine::GameObject> errorContainer;  ///< an image with a child "Text"
  float errorAnimationFadeTime = 0.4f;
  float errorAnimationShowTime = 2.f;
  float errorAnimationDistance = 100.f;
  engine::Ref<engine::Text> hostGameLabel, enterCodeLabel, joinGameLabel;

  void Start() override;
  void Update() override;
  void Localize() override;
  /// Joining needs a code that is not only white space.
  void CodeInputChanged();
  void HostGame();
  void JoinRoom();
  engine::Sequence ShowError(std::string message);
  void UIButtonSFX();

 private:
  bool errorChecked_ = false;
};
