// The dialog that asks whether to leave an online match: darkens the scene, fades its question
// and buttons in, and on Yes hands the leaving to the scene's match controller (it stays open,
// and a second back press while it is open leaves at once); No fades it out and removes it.
#pragma once
#include "engine/math.h"
#include "engine/object.h"
#include "engine/sequence.h"
#include "engine/tween.h"
#include "staging/janken_colors.h"

namespace engine {
class Image;
class Text;
}  // namespace engine
class PublicOnlineController;
class PrivateOnlineController;

class ExitOnlineMode : public engine::Component {
 public:
  ENGINE_CLONEABLE(ExitOnlineMode)
  engine::Ref<engine::Text> title;                  ///< the question
  engine::Ref<engine::Image> buttonYes, buttonNo;   ///< each with a child "Text"
  engine::Color overlayColor{0, 0, 0, 0.8f};
  engine::Color clearWhite = JankenColors::clearWhite;
  engine::Color yesActiveColor{0, 0, 0, 1}, yesInactiveColor{0, 0, 0, 1};
  engine::Color noActiveColor{0, 0, 0, 1}, noInactiveColor{0, 0, 0, 1};
  float timeToFade = 0.5f;
  engine::Ref<engine::Image> panel;                 ///< the dialog's own background
  engine::Ref<engine::Text> yesText, noText;
  bool isClosing = false;
  /// The scene's match controller, public (puoc) or private (proc): the one that leaves on Confirm.
  engine::Ref<PublicOnlineController> puoc;
  engine::Ref<PrivateOnlineController> proc;

  void Start() override;
  /// Yes: the match controller's Back().
  void Confirm();
  /// No: closes the dialog (once).
  void Cancel();
  engine::Sequence Show();
  engine::Sequence Hide();
  void RemapReferences(const std::function<engine::GameObject*(engine::GameObject*)>& map) override;

 private:
  engine::TweenHandle textFade_;
  void Fade(engine::Color panelTo, engine::Color textFrom, engine::Color textTo, bool show);
};
