/*
 * Fills a character's configuration from asset paths built out of its identifier, then draws voice
 * lines from the loaded lists. Unlock state is not held here but asked of UnlockedCharacters by
 * identifier, so the identifier must be set first.
 */
#include "staging/roster/character_configuration.h"

#include "engine/random.h"
#include "rules/unlocked_characters.h"
#include "staging/roster/fighter_rig.h"

namespace {
CharacterConfiguration::Clip Pick(const std::vector<CharacterConfiguration::Clip>& clips) {
  // Checked first, since an empty list has no index to draw.
  if (clips.empty()) return nullptr;
  return clips[engine::Random::Range(0, static_cast<int>(clips.size()))];
}
}  // namespace

CharacterConfiguration::Clip CharacterConfiguration::SFXWin() const { return Pick(win); }
CharacterConfiguration::Clip CharacterConfiguration::SFXLose() const { return Pick(lose); }
bool CharacterConfiguration::IsUnlocked() const { return UnlockedCharacters::IsUnlocked(identifier); }
void CharacterConfiguration::Unlocked() const { UnlockedCharacters::Unlock(identifier); }

bool CharacterConfiguration::LoadShipped(const std::string& id) {
  std::string n = roster::DisplayName(id);
  // Leaves before any field is written, so an unknown id keeps the earlier configuration whole.
  if (n.empty()) return false;
  name = n;
  identifier = id;
  inGame = engine::AnimatorController::Load("assets/anim/" + id + "/controller.json");
  std::string v = "assets/audio/voices/" + id + "_";
  rock = engine::AudioClip::Load(v + "rock.ogg");
  paper = engine::AudioClip::Load(v + "paper.ogg");
  scissors = engine::AudioClip::Load(v + "scissors.ogg");
  // Without clearing, a second load would append to the first and leave six clips per list.
  win.clear();
  lose.clear();
  for (int i = 1; i <= 3; ++i) {
    win.push_back(engine::AudioClip::Load(v + "win_" + std::to_string(i) + ".ogg"));
    lose.push_back(engine::AudioClip::Load(v + "lose_" + std::to_string(i) + ".ogg"));
  }
  avatar = roster::Avatar(id);
  return true;
}

std::string IdentifierOf(const engine::GameObject* figure) {
  if (!figure) return "";
  if (auto* config = figure->GetComponent<CharacterConfiguration>()) return config->GetIdentifier();
  return "";
}
