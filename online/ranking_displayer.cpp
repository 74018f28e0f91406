/*
 * Animates the ranking widget's numbers and its fading. SetPosition starts one count per label,
 * and each count begins at the number the label shows, so the label text itself is the only record
 * of the current value. Toggle keeps shown_ in step with the last request, and ToggleShown relies
 * on it to choose the opposite.
 */
#include "online/ranking_displayer.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/render/text.h"
#include "engine/tween.h"
#include "shell/localization.h"
#include "shell/localization_helper.h"
#include "staging/janken_colors.h"

namespace {
// A label that does not hold a number counts from 0.
float Shown(const engine::Text* label) { return label ? std::strtof(label->text.c_str(), nullptr) : 0.f; }

// The tween is keyed by the label's instance ID, so the position and the total have separate
// counts. The callback holds a Ref and tests it, since the label may be gone before the half
// second ends.
void CountTo(engine::Text* label, int value) {
  if (!label) return;
  engine::Ref<engine::Text> target(label);
  engine::Tween::Float(label, engine::Tween::Key("Score{0}", label->GetInstanceID()), Shown(label),
                       static_cast<float>(value), 0.5f, engine::Ease::OutQuad, [target](float v) {
                         // Fractions are cut, not rounded: counting from 12 down to 5, a value of
                         // 7.8 is shown as 7.
                         if (target) target->text = std::to_string(static_cast<int>(std::trunc(v)));
                       });
}
}  // namespace

void RankingDisplayer::Start() { UpdateCurrentFont(); }

void RankingDisplayer::UpdateCurrentFont() {
  LocalizationHelper::Translate(rankingLabel.get(), Localization::tables::Online::tableName,
                                Localization::tables::Online::Keys::ranking);
}

void RankingDisplayer::SetPosition(int position, int total) {
  CountTo(positionValue.get(), position);
  CountTo(totalValue.get(), total);
}

void RankingDisplayer::ToggleShown() { Toggle(!shown_); }

void RankingDisplayer::Toggle(bool show) {
  shown_ = show;
  // The object must be active before a fade in can be seen. Fading out leaves it active at alpha
  // 0, so a tap area on the same object can still bring the ranking back.
  if (show) gameObject()->SetActive(true);
  engine::Color clear{1, 1, 1, 0};
  engine::Color from = show ? clear : JankenColors::white, to = show ? JankenColors::white : clear;
  engine::Ref<engine::Text> position(positionValue), caption(rankingLabel);
  engine::Tween::Colour(this, engine::Tween::Key("Toggle{0}", GetInstanceID()), from, to, 0.4f, engine::Ease::InOutQuad,
                        [position, caption](engine::Color c) {
                          if (position) position->color = c;
                          if (caption) caption->color = c;
                        });
}
