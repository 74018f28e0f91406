#include "online/online_mode_selection_controller.h"

#include "engine/render/input_field.h"
#include "engine/render/text.h"
#include "online/online_mode_session.h"
#include "rules/game_controller.h"
#include "shell/google_play_games_controller.h"
#include "shell/localization.h"
#include "shell/localization_helper.h"
#include "shell/master_sfx_player.h"
#include "shell/scene_loader_manager.h"
#include "widgets/pj_displayer.h"

void OnlineModeSelectionController::Start() {
  SceneController::Start();
  // Showing the saved name is a change of the field, so the session takes it too.
  UpdateNameInput(GameController::Load().name);
  if (auto* session = engine::FindObjectOfType<OnlineModeSession>()) session->SetName(nameInput ? nameInput->text : "");
}

void OnlineModeSelectionController::Localize() {
  UpdatePlaceholderString("");
  LocalizationHelper::Translate(okLabel.get(), Localization::tables::Online::tableName,
                                Localization::tables::Online::Keys::ok);
}

void OnlineModeSelectionController::Update() {
  SceneController::Update();
  if (isReady && !isCheckGooglePlayGames) {
    isCheckGooglePlayGames = true;
    if (GooglePlayGamesController::_this) GooglePlayGamesController::_this->FirstTimeSetup();
  }
}

void OnlineModeSelectionController::CheckBeforeGoOnline() {
  auto* session = engine::FindObjectOfType<OnlineModeSession>();
  if (!session || session->playerName.empty()) return;
  if (!displayer || !displayer->IsCurrentCharacterUnlocked()) return;
  UIButtonSFX();
  GameController::Save(session->playerName);
  if (auto* loader = engine::FindObjectOfType<SceneLoaderManager>()) loader->OnlineModeSelectionType();
}

void OnlineModeSelectionController::UpdateNameInput(const std::string& name) {
  if (nameInput) nameInput->text = name;
}

void OnlineModeSelectionController::UpdatePlaceholderString(const std::string& text) {
  if (!placeholderInput) return;
  if (text.empty())
    LocalizationHelper::Translate(placeholderInput.get(), Localization::tables::Online::tableName,
                                  Localization::tables::Online::Keys::yourName);
  else
    placeholderInput->text = text;
}

void OnlineModeSelectionController::UIButtonSFX() {
  if (MasterSFXPlayer::_player) MasterSFXPlayer::_player->UISFX();
}
