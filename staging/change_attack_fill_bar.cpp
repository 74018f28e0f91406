#include "staging/change_attack_fill_bar.h"

#include <cmath>

#include "engine/render/camera.h"
#include "engine/render/canvas.h"
#include "engine/time.h"
#include "engine/tween.h"
#include "staging/staging_hooks.h"

using namespace engine;

void ChangeAttackFillBar::Start() {
  // With the controls on the right the computer stands on the left: the bar mirrors with the
  // preview so it fills towards the fighter's front. (Mirrored here rather than turned, as our
  // bar is a straight one.)
  if (staging::ControlsOnTheRight() && !flipped_) {
    flipped_ = true;
    auto& t = *transform();
    t.localPosition.x = -t.localPosition.x;
    t.localScale.x = -t.localScale.x;
  }
}

void ChangeAttackFillBar::AssignCamera() {
  if (auto* c = GetComponent<Canvas>()) c->worldCamera = Ref<Camera>(Camera::main());
}

Sequence ChangeAttackFillBar::Fill(float time) {
  gameObject()->SetActive(true);
  auto handle = StartSequence(FillRoutine(time));
  // Ends on the fill's own last frame (awaiting the handle would end a frame later), or as soon
  // as StopFilling cuts the fill short.
  const double until = Time::time + time;
  // Named first: GCC 12 destroys a capturing lambda written inside a co_await twice.
  auto filled = WaitUntil([handle, until] { return !handle.IsRunning() || Time::time + 1e-5 >= until; });
  co_await filled;
}

Sequence ChangeAttackFillBar::FillRoutine(float time) {
  if (!fillImage) {
    if (auto* t = transform()->Find("Fill")) {
      fillObject = Ref<GameObject>(t->gameObject());
      fillImage = Ref<Image>(t->gameObject()->GetComponent<Image>());
    }
  }
  if (auto* img = fillImage.get()) {
    img->fillAmount = 0;
    Ref<Image> target = fillImage;
    Tween::Float(this, Tween::Key("Score{0}", GetInstanceID()), 0.f, 1.f, time, Ease::Linear, [target](float v) {
      if (auto* i = target.get()) i->fillAmount = v;
    });
  }
  co_await Wait(time);
}

void ChangeAttackFillBar::StopFilling() {
  StopAllSequences();
  Tween::Stop(Tween::Key("Score{0}", GetInstanceID()));
  gameObject()->SetActive(false);
}
