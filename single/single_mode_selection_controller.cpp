/*
 * Drives the selection screen: Play loads the single mode while the carousel stands on an unlocked
 * character, and the first ready frame runs the Google Play Games setup once.
 */
#include "single/single_mode_selection_controller.h"

#include "widgets/pj_displayer.h"

void SingleModeSelectionController::Update() {
  SceneController::Update();
  if (isReady && !isCheckGooglePlayGames) {
    isCheckGooglePlayGames = true;
    if (GooglePlayGamesController::_this) GooglePlayGamesController::_this->FirstTimeSetup();
  }
}

void SingleModeSelectionController::CanPlay() {
  // A locked character returns before the click sound, so the refused press is silent.
  if (!displayer || !displayer->IsCurrentCharacterUnlocked()) return;
  UIButtonSFX();
  if (auto* loader = engine::FindObjectOfType<SceneLoaderManager>()) loader->SingleMode();
}

void SingleModeSelectionController::Localize() {
  LocalizationHelper::Translate(playLabel.get(), "InGame", "Play");
}

void SingleModeSelectionController::UIButtonSFX() {
  if (MasterSFXPlayer::_player) MasterSFXPlayer::_player->UISFX();
}
