// What the fight staging asks of the layers above it. The staging is built below the match
// controllers (single mode, online) and the shell (audio players, localization), so it reaches
// them through these small interfaces, which those classes implement; when nothing implements
// one, the staging skips the request, as it does for any absent kept object.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/object.h"

/// The kind of match controller that owns a fight sequence.
enum class MatchKind { SingleMode, PublicOnline, PrivateOnline };

/// Implemented by `SingleModeController`, `PublicOnlineController` and `PrivateOnlineController`
/// (each also a Component on the fight sequence's object).
class StagingMatchController {
 public:
  virtual ~StagingMatchController() = default;
  virtual MatchKind GetMatchKind() const = 0;
  /// The strong-hit sounds.
  virtual void PlayStrongHit() = 0;
  /// Plays a clip once through the controller's own sound source.
  virtual void PlayOneShot(std::shared_ptr<const engine::AudioClip> /*clip*/) {}
  /// Which of the fight sequence's actors is this device's player: 0 the left one (single mode and
  /// public online always), 1 the right one, −1 neither (a spectator of a private match).
  virtual int PlayersActor() const { return 0; }
  /// Single mode: the player pays to lift the mask over the computer's hand; false refuses.
  virtual bool DestroyIlluminati() { return true; }
};

/// Implemented by the shell's `MasterSFXPlayer`, which registers itself as `instance` while it lives.
class SharedEffectsPlayer {
 public:
  virtual ~SharedEffectsPlayer() = default;
  virtual void PlayOneShot(std::shared_ptr<const engine::AudioClip> clip) = 0;
  static inline SharedEffectsPlayer* instance = nullptr;
};

/// Implemented by the character selection's displayer (`PJDisplayer`): the tap areas step it.
class CharacterSelectionBrowser {
 public:
  virtual ~CharacterSelectionBrowser() = default;
  virtual void Previous() = 0;
  virtual void Next() = 0;
};

namespace staging {

/// The text of `key` in the string table `table`. The shell points this at its localization;
/// until then the English texts of the referee's announcements and the earned-power notices
/// are used.
std::string Translate(const std::string& table, const std::string& key);
/// Replaces the lookup behind Translate (null restores the built-in English texts).
void SetTranslator(std::function<std::string(const std::string&, const std::string&)> translator);

/// The first component of `object` that implements the interface `I`, or null.
template <class I>
I* FindInterface(const engine::GameObject* object) {
  if (!object) return nullptr;
  for (auto& c : object->components())
    if (auto* i = dynamic_cast<I*>(c.get())) return i;
  return nullptr;
}

/// The first live component of the scene that implements `I`, or null.
template <class I>
I* FindInterfaceInScene() {
  for (auto& o : engine::World::Get().objects()) {
    if (o->IsDestroyed() || !o->activeInHierarchy()) continue;
    if (auto* i = FindInterface<I>(o.get())) return i;
  }
  return nullptr;
}

/// Vibrates once when the player allows it.
void VibrateIfAllowed();
/// The stored control side is the right one (the preference reads 1).
bool ControlsOnTheRight();

}  // namespace staging
