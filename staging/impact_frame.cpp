/*
 * Times and draws the moment of contact. Strike turns the animators into weak references and
 * starts Run, which waits for the contact, freezes the poses, spawns copies of the three templates
 * and waits out the stop. The poses are released by PoseHold's destructor when Run's frame goes,
 * not by a step at its end.
 */
#include "staging/impact_frame.h"

#include "engine/render/particle_system.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween.h"
#include "staging/particle_effects.h"

using namespace engine;

namespace {

// Holds animators' poses while it lives: whatever ends the impact (its end, a stopped
// sequence, the scene going away) lets the fighters move again.
struct PoseHold {
  std::vector<Ref<Animator>> held;
  std::vector<float> speeds;
  void Hold() {
    for (auto& a : held) {
      // Pushes an entry even for a vanished animator, so both lists keep the same index. A speed
      // of 0 left by an overlapping strike is stored as 1; restoring 0 would freeze that fighter
      // for good.
      speeds.push_back(a && a->speed > 0 ? a->speed : 1.f);  // a pose already held moves again after
      if (a) a->speed = 0;
    }
  }
  ~PoseHold() {
    for (size_t i = 0; i < speeds.size() && i < held.size(); ++i)
      if (auto* a = held[i].get()) a->speed = speeds[i];
  }
};

}  // namespace

void ImpactFrame::Strike(Vec2 at, Color colour, bool strong, std::vector<Animator*> held) {
  std::vector<Ref<Animator>> refs;
  for (auto* a : held)
    if (a) refs.emplace_back(a);
  StartSequence(Run(at, colour, strong, std::move(refs)));
}

Sequence ImpactFrame::Run(Vec2 at, Color colour, bool strong, std::vector<Ref<Animator>> held) {
  co_await Wait(contactTime);
  PoseHold hold{std::move(held), {}};
  hold.Hold();
  float size = strong ? 2 * flashSize : flashSize;
  // On a normal hit the flash swells from 1.6 to 3.2 units, and the ring from about 0.58 to 2.88.
  if (auto* model = flashTemplate.get()) Flash(model, at, Color::White(), size, 0.5f);
  if (auto* model = ringTemplate.get()) Flash(model, at, colour, size * 0.9f, 0.2f);
  if (auto* model = burstTemplate.get()) {
    GameObject* fx = Instantiate(model, Vec3{at.x, at.y, 0});
    fx->SetActive(true);
    if (auto* p = fx->GetComponent<GeneralParticle>()) {
      p->SetColor(colour);
      // Changes the copy's bursts, before Play, so the template keeps its normal count.
      if (strong)
        if (auto* ps = p->generalSystem())
          for (auto& b : ps->bursts) b.count *= 2;
      p->Play();
    }
  }
  // `hold` lives across this wait; its end releases the poses.
  co_await Wait(hitStopTime);
}

// A picture that swells from `fromScale` to full `size` while it fades out, then goes.
void ImpactFrame::Flash(GameObject* model, Vec2 at, Color colour, float size, float fromScale) {
  GameObject* fx = Instantiate(model, Vec3{at.x, at.y, 0});
  fx->SetActive(true);
  Ref<GameObject> self(fx);
  Ref<SpriteRenderer> sr(fx->GetComponent<SpriteRenderer>());
  if (!sr) {
    Destroy(fx);
    return;
  }
  sr->size = {size, size};
  fx->transform.localScale = {fromScale, fromScale, 1};
  sr->color = colour;
  const uint64_t id = fx->GetInstanceID();
  // Flash and ring have different instance ids, so their tweens do not share a key.
  Tween::Float(fx, Tween::Key("Impact{0}", id), 0.f, 1.f, flashTime, Ease::OutQuad, [self, sr, colour, fromScale](float k) {
    float s = fromScale + (1 - fromScale) * k;
    if (auto* o = self.get()) o->transform.localScale = {s, s, 1};
    if (auto* r = sr.get()) r->color = colour.WithAlpha(colour.a * (1 - k));
  }).OnComplete([self] { if (auto* o = self.get()) Destroy(o); });
}

void ImpactFrame::RemapReferences(const std::function<GameObject*(GameObject*)>& map) {
  auto remap = [&](Ref<GameObject>& ref) {
    if (GameObject* to = ref ? map(ref.get()) : nullptr) ref = Ref<GameObject>(to);
  };
  remap(burstTemplate);
  remap(flashTemplate);
  remap(ringTemplate);
}
