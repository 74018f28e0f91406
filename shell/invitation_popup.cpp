/*
 * Fades the seven parts of a pop-up side by side and counts the fades as they finish, so that the
 * last one of a fade-out can destroy the pop-up.
 */
#include "shell/invitation_popup.h"

#include "engine/tween.h"
#include "shell/popups.h"

void InvitationPopup::Fade(bool show) {
  engine::GameObject* targets[] = {background.get(), logo.get(), description.get(), textButtonJoin.get(),
                                   textButtonCancel.get(), buttonJoin.get(), buttonCancel.get()};
  if (show) gameObject()->SetActive(true);
  engine::Ref<InvitationPopup> self(this);
  closing_ = !show;
  if (show)
    Popups::Opened(gameObject(), [self] {
      if (self) self->Cancel();
    });
  else
    Popups::Closed(gameObject());
  finished_ = 0;
  // Cancel can come halfway through the fade-in. Completions of the older fade then carry an
  // outdated number and are ignored, so they can't bring the new count to seven early.
  int generation = ++generation_;
  constexpr int count = 7;
  for (int i = 0; i < count; ++i) {
    engine::GameObject* target = targets[i];
    engine::Color from, to;
    // Follows the order of targets: 0 is the background, 1 to 4 share the logo's colours, 5 and 6
    // are the buttons.
    if (i == 0) {
      from = backgroundInitialColor, to = backgroundFinalColor;
    } else if (i <= 4) {
      from = logoInitialColor, to = logoFinalColor;
    } else if (i == 5) {
      from = buttonJoinInitialColor, to = buttonJoinFinalColor;
    } else {
      from = buttonCancelInitialColor, to = buttonCancelFinalColor;
    }
    if (!show) std::swap(from, to);
    auto done = [self, generation, show] {
      if (!self || self->generation_ != generation) return;
      if (++self->finished_ == count && !show) engine::Destroy(self->gameObject());
    };
    // A missing part counts as finished at once; otherwise the count would stop at six and a
    // faded-out pop-up would stay.
    if (!target) {
      done();
      continue;
    }
    engine::Ref<engine::Image> image(target->GetComponent<engine::Image>());
    engine::Ref<engine::Text> text(target->GetComponent<engine::Text>());
    std::string key = std::string("Fade") + (show ? "fadeIn" : "fadeOut") + std::to_string(target->GetInstanceID());
    engine::Tween::Colour(target, key, from, to, 0.5f, engine::Ease::OutQuad,
                          [image, text](engine::Color c) {
                            if (image) image->color = c;
                            if (text) text->color = c;
                          })
        .OnComplete(done);
  }
}
