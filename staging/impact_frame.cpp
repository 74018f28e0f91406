#include "staging/impact_frame.h"

#include "engine/render/camera.h"
#include "engine/render/particle_system.h"
#include "engine/render/remap.h"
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
      speeds.push_back(a && a->speed > 0 ? a->speed : 1.f);  // a pose already held moves again after
      if (a) a->speed = 0;
    }
  }
  void Release() {
    for (size_t i = 0; i < speeds.size() && i < held.size(); ++i)
      if (auto* a = held[i].get()) a->speed = speeds[i];
    speeds.clear();
  }
  ~PoseHold() { Release(); }
};

}  // namespace

void ImpactFrame::Strike(Vec2 at, Color colour, Weight weight, std::vector<Animator*> held, Animator* winner) {
  std::vector<Ref<Animator>> refs;
  for (auto* a : held)
    if (a && a != winner) refs.emplace_back(a);
  StartSequence(Run(at, colour, weight, std::move(refs), Ref<Animator>(winner)));
}

Sequence ImpactFrame::Run(Vec2 at, Color colour, Weight weight, std::vector<Ref<Animator>> held, Ref<Animator> winner) {
  co_await Wait(contactTime);
  PoseHold hold{std::move(held), {}};
  hold.Hold();
  PoseHold winnerHold{{winner}, {}};
  if (winner) winnerHold.Hold();
  const bool strong = weight != Weight::Normal;
  if (strong) PunchIn(weight == Weight::Super ? punchZoom + 0.08f : punchZoom);
  float size = strong ? 2 * flashSize : flashSize;
  if (auto* model = flashTemplate.get()) Flash(model, at, Color::White(), size, 0.5f);
  if (auto* model = ringTemplate.get()) {
    Flash(model, at, colour, size * 0.9f, 0.2f);
    if (weight == Weight::Super) Flash(model, at, Color::White(), size, 0.05f);
  }
  if (auto* model = burstTemplate.get()) {
    GameObject* fx = Instantiate(model, Vec3{at.x, at.y, 0});
    fx->SetActive(true);
    if (auto* p = fx->GetComponent<GeneralParticle>()) {
      p->SetColor(colour);
      // Sparks sized to the blow: more of them, bigger and flying further.
      const float k = weight == Weight::Super ? 1.8f : weight == Weight::Strong ? 1.4f : 1.f;
      const int n = weight == Weight::Super ? 3 : weight == Weight::Strong ? 2 : 1;
      if (auto* ps = p->generalSystem()) {
        for (auto& b : ps->bursts) b.count *= n;
        ps->startSize = {ps->startSize.min * k, ps->startSize.max * k};
        ps->startSpeed = {ps->startSpeed.min * k, ps->startSpeed.max * k};
      }
      p->Play();
    }
  }
  co_await Wait(hitStopTime);
  hold.Release();
  co_await Wait(winnerHoldTime);
}

// The camera jumps in at the contact, stays through the hit-stop and eases back. It works on
// the camera's zoom, apart from its size, which the fight sequence's zooms animate.
void ImpactFrame::PunchIn(float zoom) {
  Camera* cam = Camera::main();
  if (!cam) return;
  Ref<Camera> target(cam);
  GameObject* go = cam->gameObject();
  const std::string key = Tween::Key("Punch{0}", go->GetInstanceID());
  // On top of whatever zoom the scene frames its fight with; a punch cut short by the next one
  // comes back to the same rest.
  if (!Tween::IsRunning(key)) restZoom_ = cam->zoom;
  const float rest = restZoom_, peak = rest * zoom;
  Tween::Float(go, key, cam->zoom, peak, 0.04f, Ease::OutQuad, [target](float v) { if (auto* c = target.get()) c->zoom = v; })
      .Then([target, key, rest, peak, hold = hitStopTime - 0.04f, out = punchOutTime] {
        GameObject* o = target ? target->gameObject() : nullptr;
        if (!o) return TweenHandle();
        return Tween::Float(o, key, peak, rest, out, Ease::InOutQuad, [target](float v) { if (auto* c = target.get()) c->zoom = v; })
            .SetDelay(hold);
      });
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
  burstTemplate = RemapObject(burstTemplate, map);
  flashTemplate = RemapObject(flashTemplate, map);
  ringTemplate = RemapObject(ringTemplate, map);
}
