// One player's slot in a lobby list or a bracket: avatar, name and the room owner's badge, each
// fading in and out on its own.
#pragma once
#include <optional>
#include <string>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/render/texture.h"
#include "engine/tween.h"

namespace engine {
class Graphic;
class Image;
class Text;
}  // namespace engine

class OnlinePlayerDisplayer : public engine::Component {
 public:
  ENGINE_CLONEABLE(OnlinePlayerDisplayer)
  engine::Ref<engine::Image> avatar;
  engine::Ref<engine::Text> playerName;
  engine::Ref<engine::Image> owner;  ///< the room owner's badge
  float timeToFade = 0.2f;
  engine::Color clearWhite{1, 1, 1, 0};
  engine::TweenHandle avatarTween, nameTween, ownerTween;

  void ChangeName(const std::string& name);
  void ChangeAvatar(const engine::Sprite& sprite);
  /// The same, greyed when `blackWhite`.
  void ChangeAvatar(const engine::Sprite& sprite, bool blackWhite);
  /// Fades name, avatar and badge out.
  void Reset();
  void SetOwner(bool isOwner);

  void FadeInName();
  void FadeOutName();
  void FadeInAvatar();
  void FadeOutAvatar();
  void FadeInOwner();
  void FadeOutOwner();
  void FadeName(engine::Color from, engine::Color to);
  void FadeAvatar(engine::Color from, engine::Color to);
  void FadeOwner(engine::Color from, engine::Color to);
  void RemapReferences(const std::function<engine::GameObject*(engine::GameObject*)>& map) override;

 private:
  /// A fade toward the colour the element's last fade went to is not run again.
  void Fade(engine::Graphic* target, engine::TweenHandle& tween, std::optional<engine::Color>& lastTo,
            const char* key, engine::Color from, engine::Color to);
  std::optional<engine::Color> avatarTo_, nameTo_, ownerTo_;
};
