// The score counter: counts up (or down) to each new score, and fades out during a lesson.
#pragma once
#include "engine/object.h"

namespace engine {
class Text;
}

class ScoreDisplayer : public engine::Component {
 public:
  ENGINE_CLONEABLE(ScoreDisplayer)

  engine::Ref<engine::Text> scoreText;   ///< the number
  engine::Ref<engine::Text> scoreLabel;  ///< the caption

  void Start() override;
  void SetScore(int score);
  void Toggle(bool show);
  /// The caption becomes the entry "Score" of the "InGame" table, in the language's font.
  void UpdateCurrentFont();

  void RemapReferences(const std::function<engine::GameObject*(engine::GameObject*)>& map) override;
};

/// Animates a number shown as text from what it shows now to `to`, keyed "Score{0}" with the
/// displayer `owner`. Shared by the score and coin counters.
void CountTextTo(engine::Component* owner, engine::Text* text, int to);
