/*
 * Shows the hands played as a row of child images, with each image's colour doubling as the slot's
 * state: opaque white means filled. ChangeAttack fades an icon in grey while it rises,
 * ActiveAttack then brings its colour back, and Reset fades the filled slots out so that they can
 * be used again. Start must run first, because the rise ends at the height it reads.
 */
#include "widgets/attack_stack.h"

#include <cmath>

#include "engine/render/image.h"
#include "engine/render/rect_transform.h"
#include "engine/tween.h"

using engine::Color;
using engine::Ease;
using engine::Ref;
using engine::Tween::Key;

namespace {
// Compares with a tolerance of 0.001 per channel, so a colour that a tween has brought almost to
// white still counts.
bool IsOpaqueWhite(const Color& c) {
  constexpr float eps = 1e-3f;
  return std::fabs(c.r - 1) < eps && std::fabs(c.g - 1) < eps && std::fabs(c.b - 1) < eps && std::fabs(c.a - 1) < eps;
}
}  // namespace

// The slots are UI elements: their height is kept in canvas units along their anchored
// position, which does not depend on the canvas having been laid out yet.
namespace {
// Must read the same coordinate that SetSlotY writes, or the rise would end at the wrong height.
// Objects without a RectTransform use their local position in both.
float SlotY(engine::Transform* t) {
  auto* r = t->gameObject()->GetComponent<engine::RectTransform>();
  return r ? r->anchoredPosition().y : t->localPosition.y;
}
void SetSlotY(engine::Transform* t, float y) {
  if (auto* r = t->gameObject()->GetComponent<engine::RectTransform>()) {
    r->SetAnchoredPosition({r->anchoredPosition().x, y});
  } else {
    t->localPosition.y = y;
  }
}
}  // namespace

void AttackStack::Start() {
  // Our images carry their own grey amount, so every slot is already independent; only the row
  // height is needed.
  for (auto* child : transform()->children()) showY = SlotY(child);
}

// Gives null for an index outside the row and for a child without an Image, so callers can pass
// any index.
engine::Image* AttackStack::Slot(int index) const {
  if (index < 0 || index >= transform()->childCount()) return nullptr;
  return transform()->GetChild(index)->gameObject()->GetComponent<engine::Image>();
}

bool AttackStack::IsFilled(int index) const {
  auto* img = Slot(index);
  return img && IsOpaqueWhite(img->color);
}

void AttackStack::ChangeAttack(int index, Attacks attack) {
  auto* img = Slot(index);
  // A slot still fading in is not yet white, so it can be given another hand until the fade is
  // nearly done.
  if (!img || IsOpaqueWhite(img->color)) return;
  switch (attack) {
    case Attacks::Rock: img->sprite = guu; break;
    case Attacks::Paper: img->sprite = paa; break;
    case Attacks::Scissors: img->sprite = choki; break;
    case Attacks::MagicWand: img->sprite = magicWand; break;
    default: break;
  }
  // Set at once so the new icon doesn't show in the old colour before the first tween step.
  img->color = fadeColor;
  img->SetFloat("_GrayscaleAmount", 1);
  Ref<engine::Image> ref(img);
  engine::Tween::Colour(img, Key("FadeIn{0}{1}", GetInstanceID(), index), fadeColor, Color::White(), 0.5f, Ease::OutQuad,
                        [ref](Color c) {
                          if (ref) ref->color = c;
                        });
  // With showY at 100 and the default delta of 40, the icon starts at 60 and climbs to 100 during
  // the fade.
  float y0 = showY - showYDelta;
  SetSlotY(img->transform(), y0);
  engine::Tween::Float(img, Key("FadeInMove{0}{1}", GetInstanceID(), index), y0, showY, 0.5f, Ease::OutQuad,
                       [ref](float y) {
                         if (ref) SetSlotY(ref->transform(), y);
                       });
}

void AttackStack::ActiveAttack(int index) {
  auto* img = Slot(index);
  if (!img) return;
  // Jumps to full white, so a slot whose fade-in was still under way counts as filled from here
  // on.
  img->color = Color::White();
  img->SetFloat("_GrayscaleAmount", 1);
  Ref<engine::Image> ref(img);
  engine::Tween::Float(img, Key("Activate{0}{1}", GetInstanceID(), index), 1, 0, 0.5f, Ease::OutQuad, [ref](float g) {
    if (ref) ref->SetFloat("_GrayscaleAmount", g);
  });
}

void AttackStack::Reset() {
  int c = 0;
  for (int i = 0; i < transform()->childCount(); ++i) {
    auto* img = Slot(i);
    // Empty slots are skipped; fading them would start from white and make them flash.
    if (!img || !IsOpaqueWhite(img->color)) continue;
    Ref<engine::Image> ref(img);
    engine::Tween::Colour(img, Key("FadeOut{0}{1}", GetInstanceID(), c), Color::White(), fadeColor, 0.2f, Ease::OutQuad,
                          [ref](Color col) {
                            if (ref) ref->color = col;
                          });
    ++c;
  }
}
