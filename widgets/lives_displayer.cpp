/*
 * Shows lives as coloured hearts and a streak as coloured dots. SetLives stores the count and
 * animates the hearts whose colour disagrees with it; SetCharge fits the number of dots to the
 * target and colours them at once. LifeUp joins the two: it updates the hearts, plays the sound
 * and then waits for FullCharge to flash the dots out. A heart's own colour serves as its state,
 * so the comparisons need the exact active and inactive values.
 */
#include "widgets/lives_displayer.h"

#include <memory>

#include "engine/render/image.h"
#include "engine/time.h"
#include "engine/tween.h"
#include "widgets/screen_deps.h"

using engine::Color;
using engine::Ease;
using engine::Ref;
using engine::Tween::Key;

namespace {
engine::Image* UpOf(engine::GameObject* go) {
  auto* t = go ? go->transform.Find("Up") : nullptr;
  return t ? t->gameObject()->GetComponent<engine::Image>() : nullptr;
}
}  // namespace

void LivesDisplayer::RemapReferences(const std::function<engine::GameObject*(engine::GameObject*)>& map) {
  hearts = map(hearts.get());
  chargeContainer = map(chargeContainer.get());
}

engine::GameObject* LivesDisplayer::Charge() {
  // Found by name on first need and kept, so a container assigned beforehand wins over the child.
  if (!chargeContainer)
    if (auto* t = transform()->Find("Charge")) chargeContainer = t->gameObject();
  return chargeContainer.get();
}

void LivesDisplayer::SetLives(int number) {
  // The count starts at 0, so a first call with 0 animates nothing.
  if (number == lives) return;
  lives = number;
  StartSequence(UpdateHearts());
}

// Hearts still animating are neither the full nor the empty colour, and are left to finish.
engine::Sequence LivesDisplayer::UpdateHearts() {
  if (hearts) {
    int i = 0;
    for (auto* t : hearts->transform.children()) {
      auto* heart = t->gameObject()->GetComponent<engine::Image>();
      if (heart) {
        // With lives at 2, hearts 0 and 1 light up if they are inactive, and heart 2 goes out if
        // it is active.
        if (i < lives && heart->color == heartInactiveColor) LightUp(heart);
        else if (i >= lives && heart->color == heartActiveColor) GoOut(heart);
      }
      ++i;
    }
  }
  co_await engine::Wait(timeFirstStep);
}

// The child "Up" fades in to white over the first step, the heart takes its active colour when
// "Up" is at its brightest, and "Up" then fades out over the second step and is switched off. A
// heart without "Up" just changes colour.
void LivesDisplayer::LightUp(engine::Image* heart) {
  auto* up = UpOf(heart->gameObject());
  Ref<engine::Image> h(heart);
  Color active = heartActiveColor;
  if (!up) {
    heart->color = active;
    return;
  }
  up->gameObject()->SetActive(true);
  Ref<engine::Image> u(up);
  float second = timeTwoStep;
  engine::Tween::Colour(up, Key("IconFadeIn{0}", up->GetInstanceID()), Color{1, 1, 1, 0}, Color::White(), timeFirstStep,
                        Ease::OutQuad, [u](Color c) { if (u) u->color = c; })
      .OnComplete([h, active] { if (h) h->color = active; })
      .Then([u, second] {
        return engine::Tween::Colour(u.get(), Key("IconFadeIn{0}", u ? u->GetInstanceID() : 0), Color::White(),
                                     Color{1, 1, 1, 0}, second, Ease::OutQuad, [u](Color c) { if (u) u->color = c; })
            .OnComplete([u] { if (u) u->gameObject()->SetActive(false); });
      });
}

void LivesDisplayer::GoOut(engine::Image* heart) {
  Ref<engine::Image> h(heart);
  engine::Tween::Colour(heart, Key("IconFadeOut{0}", heart->GetInstanceID()), heartActiveColor, heartInactiveColor,
                        timeFirstStep, Ease::OutQuad, [h](Color c) { if (h) h->color = c; });
}

int LivesDisplayer::DotCount() {
  auto* c = Charge();
  return c ? c->transform.childCount() : 0;
}

void LivesDisplayer::SetCharge(int full, int charge) {
  streak = charge;
  auto* container = Charge();
  if (!container) return;
  int n = container->transform.childCount();
  if (full > n && dotTemplate) {
    // New dots continue the row: growing from 3 to 5 puts them at x = 150 and 200 with the default
    // spacing of 50.
    for (int k = n; k < full; ++k) {
      auto* dot = engine::Instantiate(dotTemplate.get(), &container->transform);
      dot->name = "Dot";
      dot->SetActive(true);
      dot->transform.localPosition = {static_cast<float>(deltaBetweenDots * k), 0, 0};
    }
  } else if (full < n) {
    // Destruction waits for the end of the frame: take the dots off the container now so the
    // count is right at once.
    for (int k = n - 1; k >= full; --k) {
      // Going from the last index down keeps the remaining indices valid as dots leave the
      // container.
      auto* dot = container->transform.GetChild(k)->gameObject();
      dot->transform.SetParent(nullptr);
      engine::Destroy(dot);
    }
  }
  int k = 0;
  // With 5 dots, full at 5 and charge at 2, dots 0 and 1 are active and dots 2 to 4 inactive.
  for (auto* t : container->transform.children()) {
    if (k >= full) break;
    if (auto* img = t->gameObject()->GetComponent<engine::Image>()) img->color = k < charge ? dotActiveColor : dotInactiveColor;
    ++k;
  }
}

engine::Sequence LivesDisplayer::LifeUp(int newLife) {
  SetLives(newLife);
  if (MasterSFXPlayer::_player) MasterSFXPlayer::_player->LifeUp();
  co_await FullCharge();
}

engine::Sequence LivesDisplayer::FullCharge() {
  auto* container = Charge();
  if (!container || container->transform.childCount() == 0) co_return;
  // Shared with the callbacks because the wait below can give up and end this sequence while a
  // tween still holds the counter.
  auto pending = std::make_shared<int>(0);
  int k = 0;
  Color inactive = dotInactiveColor;
  float second = timeTwoStep;
  for (auto* t : container->transform.children()) {
    auto* dot = t->gameObject()->GetComponent<engine::Image>();
    auto* up = UpOf(t->gameObject());
    // A dot without "Up" is dimmed at once and is not counted as pending.
    if (!up) {
      if (dot) dot->color = inactive;
      ++k;
      continue;
    }
    ++*pending;
    up->gameObject()->SetActive(true);
    Ref<engine::Image> u(up), d(dot);
    std::string key = Key("FadeOut{0}{1}", up->GetInstanceID(), k);
    engine::Tween::Colour(up, key, Color{1, 1, 1, 0}, Color::White(), timeFirstStep, Ease::OutQuad,
                          [u](Color c) { if (u) u->color = c; })
        .OnComplete([d, inactive] { if (d) d->color = inactive; })
        .Then([u, key, second, pending] {
          return engine::Tween::Colour(u.get(), key, Color::White(), Color{1, 1, 1, 0}, second, Ease::OutQuad,
                                       [u](Color c) { if (u) u->color = c; })
              .OnComplete([pending] { --*pending; });
        });
    ++k;
  }
  // A dot removed mid-animation never reports back; give up on it after the two steps.
  float left = timeFirstStep + timeTwoStep + 0.5f;
  // With the defaults the limit is 0.4 + 0.1 + 0.5 = 1 s, while the two steps themselves take
  // about 0.5 s.
  while (*pending > 0 && left > 0) {
    co_await engine::NextFrame();
    left -= engine::Time::deltaTime;
  }
}
