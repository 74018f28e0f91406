/*
 * Plays the super attack's build-up as a timed sequence: Prepare raises the attacker above a
 * darkening overlay, starts the charge and the camera zoom, then clears the overlay and restores
 * the drawing order. With the default times this takes 0.5 + 1 + 0.5 = 2 seconds. Prepare leaves
 * the object alive, so Finish has to be called separately to destroy it.
 */
#include "staging/super_zandoka.h"

#include "engine/render/camera.h"
#include "engine/render/canvas.h"
#include "engine/render/remap.h"
#include "engine/tween.h"
#include "staging/character_in_game_controller.h"
#include "staging/in_game_sequence.h"

using namespace engine;

Sequence SuperZandoka::Prepare(CharacterInGameController* character, int cameraResizeFactorOverride) {
  // Held as a Ref and tested again after the waits, since the fighter can disappear while the
  // sequence is suspended.
  Ref<CharacterInGameController> attacker(character);
  Canvas* canvas = nullptr;
  if (auto* t = transform()->Find("Overlay")) canvas = t->gameObject()->GetComponent<Canvas>();
  auto* cam = Camera::main();
  if (canvas) {
    canvas->worldCamera = Ref<Camera>(cam);
    // The overlay hangs in front of the arena wherever the camera looks.
    if (cam) {
      Vec3 c = cam->transform()->position();
      canvas->transform()->SetPosition({c.x, c.y, 0});
    }
  }
  Ref<SpriteRenderer> body(attacker ? attacker->body() : nullptr);
  if (auto* b = body.get()) {
    spriteOriginalIndex = b->sortingOrder;
    b->sortingOrder = spriteOverlayIndex;
  }
  Ref<Image> img = overlay;
  // Both fades use this key; the instance id keeps overlays of different copies apart.
  const std::string key = img ? Tween::Key("Toggle{0}", img->GetInstanceID()) : std::string("Toggle");
  if (auto* o = img.get()) {
    o->gameObject()->SetActive(true);
    if (canvas) canvas->gameObject()->SetActive(true);
    Tween::Colour(o, key, Color::Clear(), overlayColor, timeToFadeIn, Ease::InOutQuad, [img](Color c) {
      if (auto* i = img.get()) i->color = c;
    });
  }
  if (attacker) attacker->ChangeState(InGameStates::Charge);
  co_await Wait(timeToFadeIn);
  if (attacker) attacker->PlaySuperZandokaChargeAttack(timeToPrepare);
  if (auto* seq = FindObjectOfType<InGameSequence>()) seq->TransformCamera(1, cameraResizeFactorOverride, 0, timeToPrepare, false);
  co_await Wait(timeToPrepare);
  if (auto* o = img.get()) {
    // Hides the whole canvas if there is one, otherwise just the image, and only once the fade has
    // completed.
    Ref<GameObject> hide(canvas ? canvas->gameObject() : o->gameObject());
    Tween::Colour(o, key, overlayColor, Color::Clear(), timeToFadeIn, Ease::InOutQuad, [img](Color c) {
      if (auto* i = img.get()) i->color = c;
    }).OnComplete([hide] { if (auto* h = hide.get()) h->SetActive(false); });
  }
  co_await Wait(timeToExit);
  if (auto* b = body.get()) b->sortingOrder = spriteOriginalIndex;
}

void SuperZandoka::Finish() { Destroy(gameObject()); }

// Redirects the overlay through the map, so a copy fades its own image.
void SuperZandoka::RemapReferences(const std::function<GameObject*(GameObject*)>& map) { overlay = RemapRef(overlay, map); }
