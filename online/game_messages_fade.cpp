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
  // Each line's fade belongs to the line it fades (keyed by `owner` as ever), so that whoever
  // looks at the line can tell a passing frame of the fade from the line as it stays.
  engine::Object* statusOwner = status ? static_cast<engine::Object*>(status.get()) : owner;
  engine::Tween::Colour(statusOwner, engine::Tween::Key("FadeIn{0}", owner->GetInstanceID()), from, to,
                        show ? timeToFadeIn : timeToFadeOut, engine::Ease::OutQuad,
                        [status](engine::Color c) {
                          if (status) status->color = c;
                        })
      .OnComplete([status, players, show] {
        if (status) status->gameObject()->SetActive(show);
        if (show && players) players->gameObject()->SetActive(true);
      });
  if (show && players)
    engine::Tween::Colour(players.get(), engine::Tween::Key("FadeInPlayers{0}", owner->GetInstanceID()), from, to,
                          timeToFadeIn, engine::Ease::OutQuad, [players](engine::Color c) {
                            if (players) players->color = c;
                          });
}

}  // namespace online
