#include "single/unlocked_character_controller.h"

#include <vector>

#include "engine/render/sprite_renderer.h"
#include "engine/render/text.h"
#include "shell/game_service_screens.h"
#include "shell/particles.h"
#include "staging/figure_on_show.h"
#include "staging/roster/character_configuration.h"
#include "staging/roster/character_pool.h"

void UnlockedCharacterController::Start() {
  // The presentation opens and shuts the doors itself, once per character.
  openDoor = false;
  SceneController::Start();
  // Skipping the base's first-frame step skips its music request too: ask for it here, or the
  // climb's in-game loop would play on under the presentation.
  PlayMusic();
  // A sign-in prompt asked for meanwhile (the referee's reward) comes after the presentation.
  GameServiceScreens::HoldPrompts(true);
  if (characterPool) characterPool->AddSecretCharacter();
  StartSequence(Presentation());
  LocalizationHelper::Translate(unlockedCharacterLabel.get(), "InGame", InGameKeys::newChallenger);
  UpdateCurrentFont();
}

void UnlockedCharacterController::OnDestroy() { GameServiceScreens::HoldPrompts(false); }

void UnlockedCharacterController::UpdateCurrentFont() {
  if (unlockedCharacterLabel) unlockedCharacterLabel->font = FontManager::GetCPFont();
}

engine::Sequence UnlockedCharacterController::Presentation() {
  auto* doors = TransitionDoors::_this;
  std::vector<std::string> waiting = GetNewUnlockedCharacters();
  for (const auto& id : waiting) {
    auto* entry = characterPool ? characterPool->Get(id) : nullptr;
    if (entry && characterDisplayer) {
      auto* old = characterDisplayer.get();
      auto* go = engine::Instantiate(entry, old->transform.position(), old->transform.parent());
      go->SetActive(true);
      go->transform.localScale = old->transform.localScale;
      engine::Destroy(old);
      characterDisplayer = go;
      if (auto* cfg = go->GetComponent<CharacterConfiguration>(); cfg && characterName) characterName->text = cfg->name;
      characterInGameController = staging::ShowAsFigure(go);
      characterInGameController->ChangeState(InGameStates::Stand);
      if (auto* sr = go->GetComponent<engine::SpriteRenderer>()) sr->sortingLayerName = "Default";
    }
    if (confetti) shell::PlayEffect(confetti.get(), confettiPosition);
    if (doors) co_await doors->Open();
    co_await engine::Wait(showTime);
    if (characterInGameController) characterInGameController->ChangeState(InGameStates::Win);
    co_await engine::Wait(winTime);
    if (doors) co_await doors->Close();
  }
  ClearNewUnlockedCharacters();
  GameServiceScreens::HoldPrompts(false);
  if (auto* loader = engine::FindObjectOfType<SceneLoaderManager>()) {
    // The doors are shut: the loader may take the request at once.
    SceneLoaderManager::TransitionReady();
    loader->Back();
  }
}
