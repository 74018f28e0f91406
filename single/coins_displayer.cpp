/*
 * Looks up the counter's text child on demand, keeps it, and hands it to the count animation
 * shared with scores.
 */
#include "single/coins_displayer.h"

#include "engine/render/text.h"
#include "single/score_displayer.h"

engine::Text* CoinsDisplayer::Label() {
  if (!label_)
    if (auto* t = transform()->Find("Label")) label_ = t->gameObject()->GetComponent<engine::Text>();
  return label_.get();
}

void CoinsDisplayer::SetLabel(int number) { CountTextTo(this, Label(), number); }
