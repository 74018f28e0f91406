/*
 * Drives the floor panel: callers set the number, sprite and tint through UpdateDisplayer and move
 * the panel with Show and Hide. These calls run Start first, so they work before the engine has
 * called it; only the form that takes a name goes straight to the label. The slide runs as a
 * sequence over frames, while the record badge blinks through a chain of tweens.
 */
#include "widgets/level_displayer.h"

#include "engine/render/image.h"
#include "engine/render/rect_transform.h"
#include "engine/render/text.h"
#include "engine/sequence.h"
#include "engine/time.h"
#include "engine/tween.h"

using engine::Color;
using engine::Ease;
using engine::Ref;

void LevelDisplayer::Start() {
  // Start can come from the engine or from the calls below, so only the first one counts. The x
  // and both y values are captured then, so yHide and yShow must be set before it.
  if (started_) return;
  started_ = true;
  image_ = GetComponent<engine::Image>();
  rect_ = GetComponent<engine::RectTransform>();
  if (!newRecordIndicator)
    if (auto* t = transform()->Find("NewRecord")) newRecordIndicator = t->gameObject();
  float x = rect_ ? rect_->anchoredPosition().x : 0;
  vectorHide = {x, yHide};
  vectorShow = {x, yShow};
}

void LevelDisplayer::UpdateDisplayer(int level, bool isGoingUp, bool noneState, bool newRecord) {
  Start();
  if (levelLabel) levelLabel->text = std::to_string(level);
  // The none state swaps only the sprite: tints from an earlier move stay on the label and the
  // panel.
  if (noneState) {
    if (image_ && spriteNone) image_->sprite = spriteNone;
  } else {
    Color c = isGoingUp ? colorUp : colorDown;
    if (levelLabel) levelLabel->color = c;
    if (image_) {
      image_->color = c;
      const auto& s = isGoingUp ? spriteUp : spriteDown;
      if (s) image_->sprite = s;
    }
  }
  if (newRecord) BlinkRecord();
}

void LevelDisplayer::UpdateDisplayer(const std::string& name) {
  if (levelLabel) levelLabel->text = name;
}

void LevelDisplayer::Show() { Slide(true); }
void LevelDisplayer::Hide() { Slide(false); }

void LevelDisplayer::Slide(bool show) {
  Start();
  // Without this, a Hide soon after a Show would leave two loops pulling the panel opposite ways.
  StopAllSequences();
  StartSequence(SlideTo(show));
}

// The slide covers the remaining distance over `timeToShow` at every frame, so it slows as it
// nears its end, and snaps once within `minDistance`.
engine::Sequence LevelDisplayer::SlideTo(bool show) {
  while (rect_) {
    engine::Vec2 target = show ? vectorShow : vectorHide;
    engine::Vec2 at = rect_->anchoredPosition();
    distance = engine::Vec2::Distance(at, target);
    if (distance <= minDistance) {
      rect_->SetAnchoredPosition({at.x, show ? yShow : yHide});
      break;
    }
    // From 20 to -215 the distance is 235; with timeToShow 0.1 and frames of 0.016 s the first
    // step is 37.6 and the next about 31.6.
    float step = distance / timeToShow * engine::Time::deltaTime;
    rect_->SetAnchoredPosition(engine::Vec2::MoveTowards(at, target, step));
    co_await engine::NextFrame();
  }
}

void LevelDisplayer::BlinkRecord() {
  // Looks again, since the badge may have been added after Start; with no badge there is nothing
  // to blink.
  if (!newRecordIndicator)
    if (auto* t = transform()->Find("NewRecord")) newRecordIndicator = t->gameObject();
  if (!newRecordIndicator) return;
  auto* badge = newRecordIndicator->GetComponent<engine::Image>();
  engine::Text* text = nullptr;
  if (auto* t = newRecordIndicator->transform.Find("Text")) text = t->gameObject()->GetComponent<engine::Text>();
  newRecordIndicator->SetActive(true);
  Ref<engine::Image> b(badge);
  Ref<engine::Text> tx(text);
  Ref<engine::GameObject> go(newRecordIndicator.get());
  auto paint = [b, tx](Color c) {
    if (b) b->color = c;
    if (tx) tx->color = c;
  };
  const Color clear{1, 1, 1, 0}, white = Color::White();
  float d = showNewRecordTime;
  uint64_t id = newRecordIndicator->GetInstanceID();
  engine::Object* owner = newRecordIndicator.get();
  // Clear to white to clear, twice: four steps of d, 1.6 s at the default 0.4, each started when
  // the one before ends. The badge is switched off after the last.
  engine::Tween::Colour(owner, engine::Tween::Key("FadeInMove{0}", id), clear, white, d, Ease::OutQuad, paint)
      .Then([=] {
        return engine::Tween::Colour(owner, engine::Tween::Key("FadeInMove{0}", id), white, clear, d, Ease::OutQuad, paint)
            .Then([=] {
              return engine::Tween::Colour(owner, engine::Tween::Key("FadeInMove{0}", id), clear, white, d, Ease::OutQuad,
                                           paint)
                  .Then([=] {
                    return engine::Tween::Colour(owner, engine::Tween::Key("FadeInMove{0}", id), white, clear, d,
                                                 Ease::OutQuad, paint)
                        .OnComplete([go] {
                          if (go) go->SetActive(false);
                        });
                  });
            });
      });
}
