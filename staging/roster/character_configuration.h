// What a character template carries about its character: name, identifier, fight animations,
// voices and portrait.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animation_clip.h"
#include "engine/audio/audio_clip.h"
#include "engine/object.h"
#include "engine/render/texture.h"

class CharacterConfiguration : public engine::Component {
 public:
  ENGINE_CLONEABLE(CharacterConfiguration)
  using Clip = std::shared_ptr<const engine::AudioClip>;

  std::string name;        ///< display name
  std::string identifier;  ///< one of Characters
  std::shared_ptr<const engine::AnimatorController> inGame;  ///< the fight animations
  Clip rock, paper, scissors;                                ///< the voice of each hand
  std::vector<Clip> win, lose;                               ///< one is drawn at random each time
  engine::Sprite avatar;                                     ///< portrait for lists and rankings

  const std::string& GetName() const { return name; }
  const std::string& GetIdentifier() const { return identifier; }
  const std::shared_ptr<const engine::AnimatorController>& GetAnimator() const { return inGame; }
  const engine::Sprite& GetAvatar() const { return avatar; }
  Clip SFXRock() const { return rock; }
  Clip SFXPaper() const { return paper; }
  Clip SFXScissors() const { return scissors; }
  /// A clip of `win` drawn uniformly (each call draws again); null when the list is empty.
  Clip SFXWin() const;
  Clip SFXLose() const;
  bool IsUnlocked() const;
  void Unlocked() const;

  /// Fills the configuration of a shipped character from the assets; false for an unknown one.
  bool LoadShipped(const std::string& identifier);
};

/// The identifier of the character a figure is configured as; empty without a configuration.
std::string IdentifierOf(const engine::GameObject* figure);
