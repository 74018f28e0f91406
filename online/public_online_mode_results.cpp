/*
 * Fills the results board of a finished public session from the OnlineModeSession object that
 * outlives the match scene. Start looks that session up once, shows its counters, stages the
 * fighter and reports two scores; Localize puts the captions in the current language. The two
 * exits treat the session differently: Retry keeps the object and resets it, while Home destroys
 * it. The session, the loader, the score service and the sound player are each looked up and
 * tested before use, so a scene opened without them still runs.
 */
#include "online/public_online_mode_results.h"

#include <string>

#include "engine/render/text.h"
#include "online/online_mode_session.h"
#include "rules/game_service_ids.h"
#include "shell/font_manager.h"
#include "shell/google_play_games_controller.h"
#include "shell/localization.h"
#include "shell/localization_helper.h"
#include "shell/master_sfx_player.h"
#include "shell/scene_loader_manager.h"
#include "widgets/results_fighter.h"

void PublicOnlineModeResults::Start() {
  SceneController::Start();
  // This may find nothing, for example when the scene is opened on its own. The board then shows
  // zeros, no fighter is staged and no score is reported.
  onlineModeSession = engine::Ref<OnlineModeSession>(engine::FindObjectOfType<OnlineModeSession>());
  auto* s = onlineModeSession.get();
  auto show = [](const engine::Ref<engine::Text>& label, int value) {
    if (label) label->text = std::to_string(value);
  };
  show(levelResults, s ? s->level : 0);
  show(victoriesResults, s ? s->victories : 0);
  show(defeatsResults, s ? s->defeats : 0);
  show(tiesResults, s ? s->ties : 0);
  show(kosResults, s ? s->kos : 0);
  // The last argument is a strict comparison: 3 victories against 2 defeats passes true, while 3
  // against 3 passes false.
  if (s) ShowResultsFighter(s->GetPlayer(), fighterPlace.get(), s->GetVictories() > s->GetDefeats());
  if (s) {
    // The scores go out each time this screen starts. The floor reached goes to one board and the
    // KO count to the other; victories, defeats and ties are only shown.
    if (auto* services = GooglePlayGamesController::_this) {
      services->ReportScore(s->level, Leaderboards::WORLDCLASS);
      services->ReportScore(s->kos, Leaderboards::GRIMREAPER);
    }
  }
  std::string font = FontManager::GetCPFont();
  for (auto* label :
       {levelLabel.get(), victoriesLabel.get(), defeatsLabel.get(), tiesLabel.get(), kosLabel.get(), titleLabel.get()})
    if (label) label->font = font;
}

void PublicOnlineModeResults::Localize() {
  using InGame = Localization::tables::InGame;
  using Online = Localization::tables::Online;
  LocalizationHelper::Translate(levelLabel.get(), InGame::tableName, InGame::Keys::floor);
  LocalizationHelper::Translate(victoriesLabel.get(), InGame::tableName, InGame::Keys::victories);
  LocalizationHelper::Translate(defeatsLabel.get(), InGame::tableName, InGame::Keys::defeats);
  LocalizationHelper::Translate(tiesLabel.get(), InGame::tableName, InGame::Keys::ties);
  // The KO caption comes from the Online table, unlike the other captions here, which come from
  // the InGame table.
  LocalizationHelper::Translate(kosLabel.get(), Online::tableName, Online::Keys::kos);
  LocalizationHelper::Translate(retryLabel.get(), InGame::tableName, InGame::Keys::retry);
  LocalizationHelper::Translate(homeLabel.get(), InGame::tableName, InGame::Keys::home);
  LocalizationHelper::Translate(titleLabel.get(), InGame::tableName, InGame::Keys::results);
}

void PublicOnlineModeResults::Retry() {
  // The reset comes before the scene change, so the next match scene does not start from this
  // session's totals.
  if (auto* s = engine::FindObjectOfType<OnlineModeSession>()) s->Reset();
  if (auto* loader = engine::FindObjectOfType<SceneLoaderManager>()) loader->PublicOnlineMode();
}

void PublicOnlineModeResults::Home() {
  // Destroys the whole object that carries the session, not just the component.
  // BuildOnlineModeSelectionScene creates a new one on the next way into online play.
  if (auto* s = engine::FindObjectOfType<OnlineModeSession>()) engine::Destroy(s->gameObject());
  if (auto* loader = engine::FindObjectOfType<SceneLoaderManager>()) loader->Menu();
}

void PublicOnlineModeResults::UIButtonSFX() {
  if (MasterSFXPlayer::_player) MasterSFXPlayer::_player->UISFX();
}
