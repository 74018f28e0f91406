/*
 * Builds effects as inactive trees, a root with one child emitter per sprite, and plays them by
 * copying. The emitters neither start by themselves nor loop, so particles appear only when
 * PlayEffect has switched a copy on and called Play on its systems. The template itself is never
 * played, so one can serve many times, even while earlier copies are still running.
 */
#include "shell/particles.h"

#include <algorithm>
#include <string>

#include "engine/render/particle_system.h"

namespace shell {
namespace {

// Sets what both effects share; callers fill in the rest and may override it, as the notes do with
// their sorting order.
engine::ParticleSystem* Emitter(engine::GameObject* parent, const std::string& sprite) {
  auto* go = engine::GameObject::Create("Emitter", &parent->transform);
  auto* ps = go->AddComponent<engine::ParticleSystem>();
  ps->sprite = engine::Sprite::Load(sprite);
  ps->playOnAwake = false;
  ps->looping = false;
  ps->sortingLayerName = "Default";
  ps->sortingOrder = 50;
  return ps;
}

}  // namespace

engine::GameObject* MakeConfettiTemplate(engine::Transform* parent) {
  auto* root = engine::GameObject::Create("Confetti", parent);
  const engine::Color colours[] = {engine::Color::Hex("#ffd23f"), engine::Color::Hex("#ff6b5a"),
                                   engine::Color::Hex("#3fc1ff"), engine::Color::Hex("#7be07b")};
  for (int i = 0; i < 4; ++i) {
    auto* ps = Emitter(root, "assets/art/particles/confetti" + std::to_string(i) + ".svg");
    ps->duration = 2.5f;
    ps->rateOverTime = 0;
    // All pieces come from bursts, as the rate is zero: 40 at once and 25 more after 0.15 s, so 65
    // per emitter and 260 over the four.
    ps->bursts = {{0, 40}, {0.15f, 25}};
    ps->shape = engine::ParticleShape::Edge;
    ps->radius = 9.6f;
    ps->shapeRotation = 180;  // falling from the top edge
    ps->spread = 40;
    ps->startSpeed = {1.f, 4.f};
    ps->startLifetime = {2.f, 3.5f};
    ps->startSize = {0.18f, 0.34f};
    ps->startRotation = {0, 360};
    ps->angularVelocity = {-360, 360};
    ps->gravityModifier = 0.12f;
    ps->drag = 0.4f;
    ps->startColor = engine::ColorRange(colours[i], engine::Color::White());
    ps->colorOverLifetime = true;
    ps->colorStart = engine::Color::White();
    ps->colorEnd = engine::Color::White().WithAlpha(0);
    ps->simulationSpace = engine::SimulationSpace::World;
  }
  root->SetActive(false);
  return root;
}

engine::GameObject* MakeNotesTemplate(engine::Transform* parent) {
  auto* root = engine::GameObject::Create("Notes", parent);
  for (int i = 0; i < 2; ++i) {
    auto* ps = Emitter(root, "assets/art/particles/note" + std::to_string(i) + ".svg");
    ps->duration = 1.2f;
    ps->rateOverTime = 0;
    ps->bursts = {{0, 3}};
    ps->shape = engine::ParticleShape::Point;
    ps->spread = 70;
    ps->startSpeed = {1.5f, 3.f};
    ps->startLifetime = {0.8f, 1.2f};
    ps->startSize = {0.45f, 0.7f};
    ps->startRotation = {-25, 25};
    // Negative gravity makes the notes drift upwards.
    ps->gravityModifier = -0.05f;
    ps->colorOverLifetime = true;
    ps->colorStart = engine::Color::White();
    ps->colorEnd = engine::Color::White().WithAlpha(0);
    ps->sortingOrder = 60;
  }
  root->SetActive(false);
  return root;
}

engine::GameObject* PlayEffect(engine::GameObject* effect, engine::Vec3 position) {
  if (!effect) return nullptr;
  auto* copy = engine::Instantiate(effect, position);
  copy->SetActive(true);
  float longest = 0;
  for (auto* ps : copy->GetComponentsInChildren<engine::ParticleSystem>()) {
    ps->Play();
    longest = std::max(longest, ps->duration);
  }
  // Confetti lasts 2.5, so its copy goes after 7.5 s, well past the last piece at 0.15 + 3.5 =
  // 3.65 s. With no particle system the delay is zero.
  engine::Destroy(copy, 3 * longest);
  return copy;
}

}  // namespace shell
