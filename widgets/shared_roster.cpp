/*
 * Builds the roster once, on a host object that scene loads leave alone, and hands out that pool.
 */
#include "widgets/shared_roster.h"

#include "engine/object.h"
#include "staging/roster/character_pool.h"

namespace {
engine::Ref<CharacterPool> kept;
}

CharacterPool* SharedCharacterPool() {
  if (!kept) {
    auto* host = engine::GameObject::Create("SharedRoster");
    engine::DontDestroyOnLoad(host);
    kept = roster::BuildShippedPool(host);
  }
  return kept.get();
}
