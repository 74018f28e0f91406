/*
 * Runs one-shot particle effects: the setters adjust the component's own system, and Play() then
 * starts that system with those beneath it and queues the whole object's destruction.
 */
#include "staging/particle_effects.h"

#include <cmath>

using namespace engine;

ParticleSystem* ParticleEffect::System() {
  if (!system_) system_ = Ref<ParticleSystem>(GetComponent<ParticleSystem>());
  return system_.get();
}

void ParticleEffect::Play() {
  auto* own = System();
  if (!gameObject()->activeSelf()) gameObject()->SetActive(true);
  for (auto* ps : gameObject()->GetComponentsInChildren<ParticleSystem>()) ps->Play();
  // Only the object's own system sets the delay: a duration of 0.5 gives 1.5, and without one the
  // delay is 0.
  Destroy(gameObject(), own ? 3.f * own->duration : 0.f);
}

void DustParticle::SetSpeed(float startSpeed) {
  if (auto* s = System()) s->startSpeed = std::fabs(startSpeed);
}

void DustParticle::SetSorting(int sortingOrder) {
  if (auto* s = System()) s->sortingOrder = sortingOrder;
}

void DustParticle::SetXScaleMultiplier(int xScaleMultipler) {
  // Multiplies the current scale, so a second −1 undoes the first.
  if (auto* s = System()) s->shapeScale.x *= static_cast<float>(xScaleMultipler);
}

void GeneralParticle::SetLocalPosition(Transform* parent, Vec2 localPosition) {
  transform()->SetParent(parent);
  transform()->localPosition = {localPosition.x, localPosition.y, 0};
}

void GeneralParticle::SetColor(Color color) {
  auto* s = System();
  if (!s) return;
  if (s->startColor.randomBetweenTwo) s->startColor = ColorRange(color, Color::White());
  else s->startColor = ColorRange(color);
}
