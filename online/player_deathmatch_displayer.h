// One avatar of the all-vs-all row: the player's character and "x<lives>", greyed at 0 lives.
#pragma once
#include <string>

#include "engine/object.h"
#include "engine/render/texture.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

class PlayerDeathmatchDisplayer : public engine::Component {
 public:
  ENGINE_CLONEABLE(PlayerDeathmatchDisplayer)
  engine::Ref<engine::Image> avatar;
  engine::Ref<engine::Text> lifesLabel;
  float timeToFade = 0.2f;
  std::string identifier;  ///< the player's id

  void Setup(const std::string& id, const engine::Sprite& sprite);
  void ChangeLife(int lives);
  void BlackAndWhite(bool blackWhite);
  const std::string& GetIdentifier() const { return identifier; }
  void RemapReferences(const std::function<engine::GameObject*(engine::GameObject*)>& map) override;
};
