/*
 * Puts the finished climb's numbers on screen, reports them, then waits for one of two buttons.
 * Start does the whole pass: it finds the session, lets FillFigures copy the figures and decide
 * whether the score is a record, and only then places the fighter, whose pose depends on that
 * answer. The session is the shared state behind every step, and each use of it is guarded, so
 * without one the figures keep the text they were built with. Retry resets that session for
 * another climb, while Home destroys it.
 */
#include "single/single_mode_results.h"

#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/tween.h"
#include "rules/game_service_ids.h"
#include "rules/game_service_reports.h"
#include "rules/single_mode_session.h"
#include "shell/analytics.h"
#include "shell/online_game_service.h"
#include "widgets/results_fighter.h"

using engine::Color;
using engine::Ref;

void SingleModeResults::Start() {
  SceneController::Start();
  singleModeSession = engine::FindObjectOfType<SingleModeSession>();
  FillFigures();
  // Has to follow FillFigures, which sets newRecord_; called earlier, it would pass the initial
  // false and the fighter would not cheer.
  ShowFighter(newRecord_);
  // Without a session nothing is reported. The last argument of ClimbFinished is the sum of the
  // three outcome counts: 7 victories, 2 defeats and 3 ties send 12.
  if (auto* s = singleModeSession.get()) {
    GameServiceReports::ReportScore(s->GetLevel(), Leaderboards::FLOORMASTER);
    GameServiceReports::ReportScore(s->GetScore(), Leaderboards::MAXSCORE);
    GameServiceReports::ReportScore(s->GetLevel(), Leaderboards::INTRATERRESTIAL);
    GameServiceReports::ReportScore(s->GetMaxCombo(), Leaderboards::MAXCOMBO);
    // The global boards take the climb from the server, which checks it against the rules.
    OnlineGameService::ClimbFinished(s->GetLevel(), s->GetScore(), s->GetMaxCombo(),
                                     s->GetVictories() + s->GetDefeats() + s->GetTies());
  }
  UpdateCurrentFont();
  if (auto* s = singleModeSession.get())
    Analytics::CustomEvent("SingleResults", {{"floor", static_cast<long long>(s->GetLevel())},
                                             {"score", static_cast<long long>(s->GetScore())}});
}

// Does more than fill texts: it also books the climb and settles newRecord_. With no session it
// returns at once, leaving newRecord_ false and the record mark hidden.
void SingleModeResults::FillFigures() {
  auto* s = singleModeSession.get();
  if (!s) return;
  auto set = [](Ref<engine::Text>& t, const std::string& v) {
    if (t) t->text = v;
  };
  set(levelValue, std::to_string(s->GetLevel()));
  set(victoriesValue, std::to_string(s->GetVictories()));
  set(defeatsValue, std::to_string(s->GetDefeats()));
  set(tiesValue, std::to_string(s->GetTies()));
  // Only a gain needs a sign added: 25 becomes "+25", 0 stays "0", and -5 already carries its
  // minus from to_string.
  int won = s->GetSessionCoins();
  set(coinsValue, won > 0 ? "+" + std::to_string(won) : std::to_string(won));
  set(scoreValue, std::to_string(s->GetScore()));
  set(maxComboValue, std::to_string(s->GetMaxCombo()));
  // The climb was booked when it ended; booking again only makes sure of it.
  s->BookClimb();
  // Kept in a member because Start needs the answer again for the fighter after this method has
  // returned.
  newRecord_ = s->BeatScoreRecord();
  if (newRecord_) BlinkRecord();
}

// The climb's fighter stands beside the board: cheering over a new record, else at ease.
void SingleModeResults::ShowFighter(bool cheering) {
  auto* s = singleModeSession.get();
  ShowResultsFighter(s ? s->GetPlayer() : nullptr, fighterPlace.get(), cheering);
}

// Fades the mark in, out and in again, so it ends fully visible. The scene builds it inactive and
// with alpha 0, so it takes both the activation and the colour change to show it.
void SingleModeResults::BlinkRecord() {
  if (!scoreNewRecord) return;
  // The image and text are looked up only while their references are empty, so ones assigned
  // beforehand are kept.
  if (!newRecordIndicator) newRecordIndicator = scoreNewRecord->GetComponent<engine::Image>();
  if (!newRecordText)
    if (auto* t = scoreNewRecord->transform.Find("Text")) newRecordText = t->gameObject()->GetComponent<engine::Text>();
  // The image is required, since it owns the tween and its id goes into the key; the text is
  // optional. Leaving before SetActive keeps a mark without an image hidden.
  if (!newRecordIndicator) return;
  scoreNewRecord->SetActive(true);
  // Local copies let paint run after this method has returned without going through the
  // controller. Each is tested again at every step.
  Ref<engine::Image> img = newRecordIndicator;
  Ref<engine::Text> txt = newRecordText;
  auto paint = [img, txt](Color c) {
    if (img) img->color = c;
    if (txt) txt->color = c;
  };
  // Both colours are white and differ in alpha alone, so the fade does not pass through grey.
  const Color clear{1, 1, 1, 0}, white{1, 1, 1, 1};
  float d = showNewRecordTime;
  engine::Object* owner = img.get();
  std::string key = engine::Tween::Key("FadeInMove{0}", img->GetInstanceID());
  // Each Then starts the next leg when the previous one ends, so the three can share one key
  // without overlapping. Alpha goes 0 to 1, 1 to 0, 0 to 1; at the default 0.4 per leg the whole
  // blink lasts 1.2 seconds.
  engine::Tween::Colour(owner, key, clear, white, d, engine::Ease::OutQuad, paint).Then([=] {
    return engine::Tween::Colour(owner, key, white, clear, d, engine::Ease::OutQuad, paint).Then([=] {
      return engine::Tween::Colour(owner, key, clear, white, d, engine::Ease::OutQuad, paint);
    });
  });
}

// The record mark's caption is found through its child's name and not through newRecordText, which
// is filled only once BlinkRecord runs.
void SingleModeResults::Localize() {
  LocalizationHelper::Translate(levelLabel.get(), "InGame", InGameKeys::floor);
  LocalizationHelper::Translate(victoriesLabel.get(), "InGame", InGameKeys::victories);
  LocalizationHelper::Translate(defeatsLabel.get(), "InGame", InGameKeys::defeats);
  LocalizationHelper::Translate(tiesLabel.get(), "InGame", InGameKeys::ties);
  LocalizationHelper::Translate(coinsLabel.get(), "InGame", InGameKeys::coins);
  LocalizationHelper::Translate(scoreLabel.get(), "InGame", InGameKeys::score);
  LocalizationHelper::Translate(maxComboLabel.get(), "InGame", InGameKeys::maxCombo);
  LocalizationHelper::Translate(retryLabel.get(), "InGame", "Retry");
  LocalizationHelper::Translate(homeLabel.get(), "InGame", "Home");
  LocalizationHelper::Translate(titleLabel.get(), "InGame", InGameKeys::results);
  if (scoreNewRecord)
    if (auto* t = scoreNewRecord->transform.Find("Text"))
      LocalizationHelper::Translate(t->gameObject()->GetComponent<engine::Text>(), "InGame", InGameKeys::newRecord);
  if (scoreNewRecord)
    if (auto* t = scoreNewRecord->transform.Find("Text"))
      LocalizationHelper::Translate(t->gameObject()->GetComponent<engine::Text>(), "InGame", "New record");
}

// Covers the seven captions and the title; the figures keep the font they were built with.
// Unassigned labels are skipped.
void SingleModeResults::UpdateCurrentFont() {
  for (auto* t : {levelLabel.get(), victoriesLabel.get(), defeatsLabel.get(), tiesLabel.get(), coinsLabel.get(),
                  scoreLabel.get(), maxComboLabel.get(), titleLabel.get()})
    if (t) t->font = FontManager::GetCPFont();
}

// Both buttons change the session only once the loader has accepted their navigation: a
// second button pressed while the first one's doors run must leave the session as it was.
void SingleModeResults::Retry() {
  auto* loader = engine::FindObjectOfType<SceneLoaderManager>();
  if (!loader || !loader->AcceptsRequest(SceneLoaderManager::SceneNames::SingleMode)) return;
  // The session object itself is kept, so the next climb goes on with the same one. A missing
  // session does not stop the navigation.
  if (singleModeSession) singleModeSession->Reset();
  loader->SingleMode();
}

void SingleModeResults::Home() {
  auto* loader = engine::FindObjectOfType<SceneLoaderManager>();
  if (!loader || !loader->AcceptsRequest(SceneLoaderManager::SceneNames::Menu)) return;
  // Removes the whole object that carries the session; the selection scene creates a new one for
  // the next climb.
  if (singleModeSession) engine::Destroy(singleModeSession->gameObject());
  loader->Menu();
}

void SingleModeResults::UIButtonSFX() {
  if (MasterSFXPlayer::_player) MasterSFXPlayer::_player->UISFX();
}
