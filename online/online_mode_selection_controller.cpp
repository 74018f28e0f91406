/*
 * Gathers an online name and a fighter, then sends the player on to the next online screen. Start
 * fills the field from the save, hands that text to the session and takes any waiting invitation
 * code. CheckBeforeGoOnline then judges the name held by the session, not the text in the field:
 * an empty one ends in the shake and flash, an accepted one is saved before the loader is asked to
 * move.
 */
#include "online/online_mode_selection_controller.h"

#include <cmath>

#include "shell/ui_kit.h"

#include "engine/render/rect_transform.h"

#include "engine/tween.h"

#include "engine/render/input_field.h"
#include "engine/render/text.h"
#include "online/online_mode_session.h"
#include "online/room_invitation.h"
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
  invitedCode_ = room_invitation::TakePending();
}

void OnlineModeSelectionController::Localize() {
  UpdatePlaceholderString("");
  LocalizationHelper::Translate(okLabel.get(), Localization::tables::Online::tableName,
                                Localization::tables::Online::Keys::ok);
}

void OnlineModeSelectionController::Update() {
  SceneController::Update();
  // The flag is raised before the controller is looked up, so the sign-in is tried once, at the
  // first ready frame, even when no controller exists then.
  if (isReady && !isCheckGooglePlayGames) {
    isCheckGooglePlayGames = true;
    if (GooglePlayGamesController::_this) GooglePlayGamesController::_this->FirstTimeSetup();
  }
}

void OnlineModeSelectionController::CheckBeforeGoOnline() {
  auto* session = engine::FindObjectOfType<OnlineModeSession>();
  if (!session) return;
  // Checked ahead of the fighter, so a player lacking both is shown the missing name; white space
  // alone counts as empty because SetName trims it.
  if (session->playerName.empty()) {
    PointAtTheEmptyName();
    return;
  }
  if (!displayer || !displayer->IsCurrentCharacterUnlocked()) return;
  UIButtonSFX();
  GameController::Save(session->playerName);
  auto* loader = engine::FindObjectOfType<SceneLoaderManager>();
  if (!loader) return;
  // Opened from an invitation link: on to the room's code, back to this screen.
  if (invitedCode_ && loader->AcceptsRequest(SceneLoaderManager::SceneNames::PrivateOnlineModeQuestion)) {
    // The code goes back to pending only when the loader would accept the move; otherwise neither
    // branch runs and the code stays here for the next press.
    room_invitation::SetPending(*invitedCode_);
    loader->PrivateOnlineModeQuestionFrom(SceneLoaderManager::SceneNames::OnlineModeSelection);
  } else if (!invitedCode_) {
    loader->OnlineModeSelectionType();
  }
}

// Nothing happens without a name: the name field shakes and its hint flashes, so the player
// sees what is missing.
void OnlineModeSelectionController::PointAtTheEmptyName() {
  if (!placeholderInput) return;
  auto* field = placeholderInput->transform()->parent();
  auto* rt = field ? field->gameObject()->GetComponent<engine::RectTransform>() : nullptr;
  if (!rt) return;
  // The resting place is read once, before the first shake. Read again in mid-shake it would be a
  // displaced spot, and repeated presses would make the field drift.
  if (!fieldHomeKnown_) {
    fieldHome_ = rt->anchoredPosition();
    fieldHomeKnown_ = true;
  }
  engine::Ref<engine::RectTransform> r(rt);
  const engine::Vec2 home = fieldHome_;
  // 18.85 is about six pi, so the field swings three times in 0.45 seconds while (1 - t) shrinks
  // the reach: at t = 0.25 the offset is about -19.5, and at t = 1 it is 0, back home.
  engine::Tween::Float(rt, engine::Tween::Key("NameShake{0}", rt->GetInstanceID()), 0, 1, 0.45f, engine::Ease::Linear,
                       [r, home](float t) {
                         if (auto* x = r.get()) x->SetAnchoredPosition({home.x + std::sin(t * 18.85f) * (1 - t) * 26, home.y});
                       });
  engine::Ref<engine::Text> hint(placeholderInput.get());
  const engine::Color rest = placeholderInput->color;
  engine::Tween::Colour(placeholderInput.get(), engine::Tween::Key("NameFlash{0}", placeholderInput->GetInstanceID()),
                        engine::Color::Hex("#c8322a"), rest, 0.8f, engine::Ease::InQuad, [hint](engine::Color c) {
                          if (auto* t = hint.get()) t->color = c;
                        });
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
