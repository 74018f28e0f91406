/*
 * Runs the number animation used by the score and coin counters, and fades the score with its
 * caption. The tweens are keyed by the displayer's instance id, so two counters do not share a
 * key.
 */
#include "single/score_displayer.h"

#include <cstdlib>

#include "engine/render/text.h"
#include "engine/tween.h"
#include "widgets/screen_deps.h"

using engine::Color;
using engine::Ease;
using engine::Ref;

// Starts from the number parsed out of the visible text, so a call made in mid-count goes on from
// what the player sees. "120" with `to` 150 runs from 120 to 150 in half a second; a text with no
// leading number counts from 0.
void CountTextTo(engine::Component* owner, engine::Text* text, int to) {
  if (!text) return;
  float from = static_cast<float>(std::atoi(text->text.c_str()));
  Ref<engine::Text> t(text);
  engine::Tween::Float(owner, engine::Tween::Key("Score{0}", owner->GetInstanceID()), from, static_cast<float>(to), 0.5f,
                       Ease::OutQuad, [t](float v) {
                         if (t) t->text = std::to_string(static_cast<int>(v));
                       });
}

void ScoreDisplayer::RemapReferences(const std::function<engine::GameObject*(engine::GameObject*)>& map) {
  if (scoreText) scoreText = map(scoreText->gameObject())->GetComponent<engine::Text>();
  if (scoreLabel) scoreLabel = map(scoreLabel->gameObject())->GetComponent<engine::Text>();
}

void ScoreDisplayer::Start() { UpdateCurrentFont(); }

void ScoreDisplayer::SetScore(int score) { CountTextTo(this, scoreText.get(), score); }

// Hiding only takes the alpha to zero and leaves the object active, so scores set meanwhile still
// reach the text.
void ScoreDisplayer::Toggle(bool show) {
  if (show) gameObject()->SetActive(true);
  Color from = show ? JankenColors::clearWhite : JankenColors::white;
  Color to = show ? JankenColors::white : JankenColors::clearWhite;
  Ref<engine::Text> a = scoreText, b = scoreLabel;
  engine::Tween::Colour(this, engine::Tween::Key("Toggle{0}", GetInstanceID()), from, to, 0.4f, Ease::InOutQuad,
                        [a, b](Color c) {
                          if (a) a->color = c;
                          if (b) b->color = c;
                        });
}

void ScoreDisplayer::UpdateCurrentFont() {
  if (!scoreLabel) return;
  LocalizationHelper::Translate(scoreLabel.get(), "InGame", InGameKeys::score);
  scoreLabel->font = FontManager::GetCPFont();
}
