/*
 * Drives the status and players lines with a single colour tween, keyed per owner and sharing that
 * key between showing and hiding.
 */
#include "online/game_messages_fade.h"

#include "engine/render/text.h"
#include "engine/tween.h"
#include "staging/janken_colors.h"

namespace online {

void FadeGameMessages(engine::Object* owner, engine::Ref<engine::Text> status, engine::Ref<engine::Text> players,
                      bool show, engine::Color fadeColor, float timeToFadeIn, float timeToFadeOut) {
  if (show) {
    if (status) status->gameObject()->SetActive(true);
    if (players) players->gameObject()->SetActive(true);
  }
  engine::Color from = show ? fadeColor : JankenColors::white, to = show ? JankenColors::white : fadeColor;
  engine::Tween::Colour(owner, engine::Tween::Key("FadeIn{0}", owner->GetInstanceID()), from, to,
                        show ? timeToFadeIn : timeToFadeOut, engine::Ease::OutQuad,
                        [status, players, show](engine::Color c) {
                          if (status) status->color = c;
                          // When hiding, the players line keeps its colour and stays active; only
                          // the status line fades.
                          if (show && players) players->color = c;
                        })
      .OnComplete([status, players, show] {
        // Hiding deactivates the line only here, after the tween, so the fade-out can be seen.
        if (status) status->gameObject()->SetActive(show);
        if (show && players) players->gameObject()->SetActive(true);
      });
}

}  // namespace online
