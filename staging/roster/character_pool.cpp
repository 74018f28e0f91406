/*
 * Holds the fighter templates that scenes instantiate and finds them by index, identifier or
 * chance. BuildShippedPool() builds them under an inactive shelf and keeps the referee apart from
 * the list; AddSecretCharacter() appends him once he is unlocked, and from then on index and
 * random picks can reach him too.
 */
#include "staging/roster/character_pool.h"

#include "engine/random.h"
#include "rules/characters.h"
#include "rules/unlocked_characters.h"
#include "staging/roster/character_configuration.h"
#include "staging/roster/fighter_rig.h"

namespace {
const CharacterConfiguration* Config(engine::GameObject* t) {
  return t ? t->GetComponent<CharacterConfiguration>() : nullptr;
}
}  // namespace

engine::GameObject* CharacterPool::Get(int index) const {
  // Both ends are checked, so −1 or Length() gives null.
  if (index < 0 || index >= Length()) return nullptr;
  return characters[index].get();
}

engine::GameObject* CharacterPool::Get(const std::string& identifier) const {
  // Answered from the separate slot, so the referee is found even while he is locked and missing
  // from the list.
  if (identifier == Characters::REFEREE) return secretCharacter.get();
  for (auto& t : characters)
    if (auto* c = Config(t.get()); c && c->identifier == identifier) return t.get();
  return nullptr;
}

engine::GameObject* CharacterPool::Surprise() const {
  if (characters.empty()) return nullptr;
  return characters[engine::Random::Range(0, Length())].get();
}

std::optional<engine::Sprite> CharacterPool::GetAvatar(const std::string& identifier) const {
  if (auto* c = Config(Get(identifier))) return c->GetAvatar();
  return std::nullopt;
}

void CharacterPool::AddSecretCharacter() {
  auto* secret = Config(secretCharacter.get());
  if (!secret || !UnlockedCharacters::IsUnlocked(Characters::REFEREE)) return;
  // A second call finds him by identifier and leaves the list alone, so he is not listed twice.
  for (auto& t : characters)
    if (auto* c = Config(t.get()); c && c->identifier == secret->identifier) return;
  characters.push_back(secretCharacter);
}

void CharacterPool::RemapReferences(const std::function<engine::GameObject*(engine::GameObject*)>& map) {
  for (auto& t : characters) t = engine::Ref<engine::GameObject>(map(t.get()));
  secretCharacter = engine::Ref<engine::GameObject>(map(secretCharacter.get()));
}

namespace roster {

CharacterPool* BuildShippedPool(engine::GameObject* host) {
  auto* pool = host->AddComponent<CharacterPool>();
  auto* shelf = engine::GameObject::Create("CharacterTemplates", &host->transform);
  // Templates are never drawn or updated themselves; scenes instantiate them.
  shelf->SetActive(false);
  for (const auto& id : CharacterIds()) {
    auto* t = BuildFighter(id, &shelf->transform);
    // An id without a fighter is skipped, so later indices move up.
    if (!t) continue;
    t->AddComponent<CharacterConfiguration>()->LoadShipped(id);
    if (id == Characters::REFEREE) pool->secretCharacter = engine::Ref<engine::GameObject>(t);
    else pool->characters.push_back(engine::Ref<engine::GameObject>(t));
  }
  return pool;
}

}  // namespace roster
