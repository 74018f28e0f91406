/*
 * Shows a fighter's name and, when Config asks for them, the hearts. Config also picks the name's
 * height, while the life changes go straight to the LivesDisplayer, which holds the count.
 */
#include "online/player_lives_displayer.h"

#include "engine/render/rect_transform.h"
#include "engine/render/text.h"
#include "widgets/lives_displayer.h"

void PlayerLivesDisplayer::Config(bool showLives) {
  auto* label = playerName.get();
  auto* rect = label ? label->GetComponent<engine::RectTransform>() : nullptr;
  // The label's x is read once and shared by both targets, so toggling moves only the height: y 0
  // with hearts, -20 without, by default.
  if (!vectorsReady && rect) {
    vectorsReady = true;
    float x = rect->anchoredPosition().x;
    withLivesVector = {x, withLivesNameY};
    withoutLivesVector = {x, withoutLivesNameY};
  }
  if (livesDisplayer) livesDisplayer->gameObject()->SetActive(showLives);
  if (rect && vectorsReady) rect->SetAnchoredPosition(showLives ? withLivesVector : withoutLivesVector);
}

void PlayerLivesDisplayer::SetName(const std::string& name) {
  if (playerName) playerName->text = name;
}

void PlayerLivesDisplayer::SetLives(int lives) {
  if (livesDisplayer) livesDisplayer->SetLives(lives);
}

void PlayerLivesDisplayer::LifeUp() {
  if (livesDisplayer) livesDisplayer->SetLives(livesDisplayer->GetLives() + 1);
}

void PlayerLivesDisplayer::LifeDown() {
  if (livesDisplayer) livesDisplayer->SetLives(livesDisplayer->GetLives() - 1);
}
