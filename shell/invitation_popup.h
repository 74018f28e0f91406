// The look and fade shared by the two invitation pop-ups: they fade in when they appear, and
// fade out and remove themselves once the player has answered. While one shows, the back key
// answers it with its cancel.
#pragma once
#include "engine/object.h"
#include "engine/render/image.h"
#include "engine/render/text.h"

class InvitationPopup : public engine::Component {
 public:
  engine::Ref<engine::GameObject> background, logo, description, textButtonJoin, textButtonCancel, buttonJoin,
      buttonCancel;
  engine::Color backgroundInitialColor{0, 0, 0, 0}, backgroundFinalColor{0, 0, 0, 0.7f};
  engine::Color logoInitialColor{1, 1, 1, 0}, logoFinalColor{1, 1, 1, 1};
  engine::Color buttonJoinInitialColor{0.22f, 0.89f, 0.5f, 0}, buttonJoinFinalColor{0.22f, 0.89f, 0.5f, 1};
  engine::Color buttonCancelInitialColor{1, 0.33f, 0.13f, 0}, buttonCancelFinalColor{1, 0.33f, 0.13f, 1};

  void Start() override { Fade(true); }
  /// Fades every part in (shown) or out; after a fade-out the pop-up removes itself.
  void Fade(bool show);
  void Cancel() { Fade(false); }
  /// Fades finished since the last Fade (seven make a whole fade).
  int finishedFades() const { return finished_; }
  /// Answered: fading out; its buttons take no more answers.
  bool closing() const { return closing_; }

 private:
  bool closing_ = false;
  int finished_ = 0;
  int generation_ = 0;
};
