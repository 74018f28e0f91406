// "PublicOnlineModeResults": the totals of the public session as the server counted them, sent
// to the online leaderboards, beside the session's fighter (cheering after more victories than
// defeats); retry starts a fresh public visit, home leaves online play.
#pragma once
#include "shell/scene_controller.h"

namespace engine {
class Text;
}
class OnlineModeSession;

class PublicOnlineModeResults : public SceneController {
 public:
  engine::Ref<engine::Text> levelResults, victoriesResults, defeatsResults, tiesResults, kosResults;
  engine::Ref<engine::Text> levelLabel, victoriesLabel, defeatsLabel, tiesLabel, kosLabel;
  engine::Ref<engine::Text> retryLabel, homeLabel;
  engine::Ref<engine::Text> titleLabel;  ///< the board's title
  /// Where the player's fighter stands beside the board (world units; none without a session).
  engine::Ref<engine::GameObject> fighterPlace;
  engine::Ref<OnlineModeSession> onlineModeSession;

  void Start() override;
  void Localize() override;
  void Retry();
  void Home();
  void UIButtonSFX();
};
