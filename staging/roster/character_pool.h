// The roster: the character templates of a scene, in display order, and the secret one.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/render/texture.h"

class CharacterPool : public engine::Component {
 public:
  ENGINE_CLONEABLE(CharacterPool)

  std::vector<engine::Ref<engine::GameObject>> characters;  ///< the ordinary characters, in display order
  engine::Ref<engine::GameObject> secretCharacter;          ///< the "referee" character

  /// The template at `index`; an index outside the list is the caller's error (null here).
  engine::GameObject* Get(int index) const;
  /// "referee" gives the secret character, unlocked or not; otherwise the first template with
  /// that identifier, or null.
  engine::GameObject* Get(const std::string& identifier) const;
  /// A template drawn uniformly from `characters` (the secret one only once it was added).
  engine::GameObject* Surprise() const;
  int Length() const { return static_cast<int>(characters.size()); }
  /// The avatar of what Get(identifier) gives, or nothing.
  std::optional<engine::Sprite> GetAvatar(const std::string& identifier) const;
  const std::vector<engine::Ref<engine::GameObject>>& GetAll() const { return characters; }
  /// Appends the secret character once "referee" is unlocked; again changes nothing.
  void AddSecretCharacter();

  void RemapReferences(const std::function<engine::GameObject*(engine::GameObject*)>& map) override;
};

namespace roster {
/// Builds the shipped templates (inactive, under `host`) and a CharacterPool on `host` that lists
/// them: the ten fighters in display order and the referee apart.
CharacterPool* BuildShippedPool(engine::GameObject* host);
}  // namespace roster
