// "OnlineModeSelectionType": public play, private play, or the community invitation.
#pragma once
#include "shell/scene_controller.h"

namespace engine {
class Text;
}

class OnlineModeSelectionControllerType : public SceneController {
 public:
  // Each label is wired to the button whose caption it shows: `privateText` captions the public
  // button and `publicText` the private one.
  engine::Ref<engine::Text> privateText, publicText;

  void Localize() override;
  /// Opens the community invitation link (`DiscordInvitation::discordLink`), without its pop-up.
  void JoinDiscord();
  void UIButtonSFX();
};
