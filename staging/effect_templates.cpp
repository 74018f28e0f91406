/*
 * Builds the models of the arena's effects: particle systems, impact pictures and world text. The
 * effect makers hang a switched-off object under the given parent, set its components and return
 * it; none of them starts a particle system. A user copies the model, switches the copy on and
 * then plays or animates it, as ClashReadout does with the shards and the stamp. MakeWorldText is
 * the exception: it returns an active object, which the stamp and the notice nest inside their own
 * switched-off roots.
 */
#include "staging/effect_templates.h"

#include "engine/render/canvas.h"
#include "engine/render/particle_system.h"
#include "engine/render/rect_transform.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text.h"
#include "staging/particle_effects.h"
#include "staging/roster/fighter_rig.h"

using namespace engine;

namespace staging {
namespace {

// Switched off before any component is added, so the model itself never shows on the stage.
// Whoever copies it has to call SetActive(true) on the copy.
GameObject* Shelf(const char* name, Transform* parent) {
  auto* go = GameObject::Create(name, parent);
  go->SetActive(false);
  return go;
}

ParticleSystem* Burst(GameObject* go, const char* sprite, float duration, int count) {
  auto* ps = go->AddComponent<ParticleSystem>();
  ps->sprite = Sprite::Load(sprite, 100);
  ps->duration = duration;
  ps->looping = false;
  // Switching a copy on is not enough to start it; something must call for the play.
  ps->playOnAwake = false;
  ps->rateOverTime = 0;
  ps->bursts = {{0.f, count}};
  ps->colorOverLifetime = true;
  ps->colorStart = Color::White();
  ps->colorEnd = Color::White().WithAlpha(0);
  // Particles already born stay where they are in the arena when the object that threw them moves
  // on.
  ps->simulationSpace = SimulationSpace::World;
  return ps;
}

}  // namespace

GameObject* MakeDustTemplate(Transform* parent) {
  auto* go = Shelf("FXDust", parent);
  auto* ps = Burst(go, "assets/art/particles/dust.svg", 0.6f, 9);
  ps->shape = ParticleShape::Edge;
  ps->radius = 0.32f;
  ps->shapeRotation = 0;
  ps->spread = 150;
  ps->startSpeed = 1.2f;
  ps->startLifetime = {0.35f, 0.6f};
  ps->startSize = {0.22f, 0.38f};
  ps->startRotation = {0, 360};
  // Drag slows the puffs while they swell: one born at 0.3 grows from 0.21 to 0.39 as it fades.
  ps->drag = 2.5f;
  ps->sizeOverLifetime = true;
  ps->sizeStart = 0.7f;
  ps->sizeEnd = 1.3f;
  go->AddComponent<DustParticle>();
  return go;
}

GameObject* MakeHitDustTemplate(Transform* parent) {
  auto* go = Shelf("FXDustHit", parent);
  auto* ps = Burst(go, "assets/art/particles/hit_dust.svg", 0.7f, 12);
  ps->shape = ParticleShape::Box;
  ps->boxSize = {0.3f, 0.5f};
  ps->shapeOffset = {0.1f, 0.45f};
  // The direction is fixed in the model, so a hit from the other side needs its copy mirrored.
  ps->shapeRotation = -75;  // forwards, a little upwards
  ps->spread = 50;
  ps->startSpeed = {1.8f, 3.2f};
  ps->startLifetime = {0.4f, 0.65f};
  ps->startSize = {0.3f, 0.55f};
  ps->startRotation = {0, 360};
  ps->angularVelocity = {-180, 180};
  ps->drag = 3.f;
  ps->sizeOverLifetime = true;
  ps->sizeStart = 0.6f;
  ps->sizeEnd = 1.4f;
  go->AddComponent<DustParticle>();
  return go;
}

GameObject* MakeExplosionDustTemplate(Transform* parent) {
  auto* go = Shelf("FXExplosionDust", parent);
  auto* ps = Burst(go, "assets/art/particles/hit_dust.svg", 1.f, 34);
  ps->sortingOrder = 30;
  ps->shape = ParticleShape::Circle;
  ps->radius = 0.2f;
  ps->shapeOffset = {0, 0.9f};
  ps->startSpeed = {0.5f, 4.2f};
  ps->startLifetime = {0.55f, 0.95f};
  ps->startSize = {0.55f, 1.f};
  ps->startRotation = {0, 360};
  ps->angularVelocity = {-120, 120};
  ps->drag = 3.5f;
  ps->sizeOverLifetime = true;
  ps->sizeStart = 0.6f;
  ps->sizeEnd = 1.6f;
  // Soft puffs inside the burst of stars, so the cloud reads full rather than as a ring.
  auto* puffs = GameObject::Create("Puffs", &go->transform);
  // A second system on a child, since one system has only one picture. It has neither playOnAwake
  // nor a script of its own, so it waits to be started from elsewhere. Order 29 keeps it just
  // behind the stars at 30.
  auto* pp = Burst(puffs, "assets/art/particles/dust.svg", 1.f, 16);
  pp->sortingOrder = 29;
  pp->shape = ParticleShape::Circle;
  pp->radius = 0.35f;
  pp->shapeOffset = {0, 0.9f};
  pp->startSpeed = {0.3f, 1.6f};
  pp->startLifetime = {0.6f, 1.f};
  pp->startSize = {0.7f, 1.2f};
  pp->drag = 2.f;
  pp->sizeOverLifetime = true;
  pp->sizeStart = 0.7f;
  pp->sizeEnd = 1.5f;
  go->AddComponent<DustParticle>();
  return go;
}

// `centre` is relative to `parent`. This does not use Burst because it also emits over time and
// must follow its object.
GameObject* MakeSpeedLinesTemplate(Transform* parent, Vec2 centre) {
  auto* go = Shelf("FXAnimeSpeedLines", parent);
  go->transform.localPosition = {centre.x, centre.y, 0};
  // Thin lines from a ring around the centre, each laid along its own outward travel.
  auto* ps = go->AddComponent<ParticleSystem>();
  ps->sprite = Sprite::Load("assets/art/particles/speed_line.svg", 100);
  ps->sortingLayerName = "Effects";
  ps->duration = 0.4f;
  ps->looping = false;
  ps->playOnAwake = false;
  ps->simulationSpace = SimulationSpace::Local;
  // The burst fills the ring at once and the rate keeps it full: 40 at the start plus 120 a second
  // for 0.4 s makes about 88 lines a play.
  ps->bursts = {{0.f, 40}};
  ps->rateOverTime = 120;
  ps->shape = ParticleShape::Circle;
  ps->radius = 5.4f;
  ps->emitFromEdge = true;
  // With no drag, a line travels at most 4 × 0.34 = 1.36 units, so from the rim at 5.4 it ends
  // within 6.76 of the centre.
  ps->startSpeed = {2.4f, 4.f};
  ps->startLifetime = {0.22f, 0.34f};
  // Separate length and thickness: 1.6 long by 0.07 thick. A single size would give square
  // particles.
  ps->startSize3D = true;
  ps->startSizeX = 1.6f;
  ps->startSizeY = 0.07f;
  ps->renderMode = ParticleRenderMode::Stretched;
  ps->lengthScale = 1;
  ps->startColor = Color::White().WithAlpha(0.9f);
  ps->colorOverLifetime = true;
  ps->colorStart = Color::White();
  ps->colorEnd = Color::White().WithAlpha(0);
  go->AddComponent<AnimeSpeedParticle>();
  return go;
}

GameObject* MakeChargeTemplate(Transform* parent) {
  auto* go = Shelf("FXCharge", parent);
  auto* ps = go->AddComponent<ParticleSystem>();
  ps->sprite = Sprite::Load("assets/art/particles/charge.svg", 100);
  // One above the accumulation's 36, so the charge draws over the particles being gathered in.
  ps->sortingOrder = 37;
  ps->duration = 1.f;
  ps->looping = false;
  ps->playOnAwake = false;
  ps->rateOverTime = 45;
  ps->shape = ParticleShape::Circle;
  ps->radius = 0.7f;
  ps->startSpeed = {0.6f, 1.6f};
  ps->startLifetime = {0.35f, 0.6f};
  ps->startSize = {0.22f, 0.42f};
  ps->startRotation = {0, 360};
  ps->startColor = ColorRange(Color::White(), Color::White());
  // Negative gravity makes the particles drift upwards.
  ps->gravityModifier = -0.15f;
  ps->colorOverLifetime = true;
  ps->colorEnd = Color::White().WithAlpha(0);
  go->AddComponent<GeneralParticle>();
  return go;
}

GameObject* MakeAccumulationTemplate(Transform* parent) {
  auto* go = Shelf("FXAccumulation", parent);
  auto* ps = go->AddComponent<ParticleSystem>();
  ps->sprite = Sprite::Load("assets/art/particles/accumulation.svg", 100);
  ps->sortingOrder = 36;
  ps->duration = 1.f;
  ps->looping = false;
  ps->playOnAwake = false;
  ps->rateOverTime = 26;
  ps->shape = ParticleShape::Circle;
  ps->radius = 1.3f;
  ps->emitFromEdge = true;
  // Speed and life are tied to the radius: 2.2 × 0.55 = 1.21 units inwards from a rim at 1.3, so a
  // particle dies just short of the centre. A longer life or higher speed would carry it through
  // and out the other side.
  ps->startSpeed = -2.2f;  // gathers towards the fighter
  ps->startLifetime = 0.55f;
  ps->startSize = {0.3f, 0.55f};
  ps->colorOverLifetime = true;
  // The reverse of a burst's fade: faint at the rim and solid at the centre, while shrinking to
  // 0.3 of its size.
  ps->colorStart = Color::White().WithAlpha(0.2f);
  ps->colorEnd = Color::White();
  ps->sizeOverLifetime = true;
  ps->sizeStart = 1.f;
  ps->sizeEnd = 0.3f;
  go->AddComponent<GeneralParticle>();
  return go;
}

GameObject* MakeImpactBurstTemplate(Transform* parent) {
  auto* go = Shelf("FXImpactBurst", parent);
  auto* ps = Burst(go, "assets/art/particles/spark.svg", 0.5f, 22);
  ps->sortingLayerName = "Effects";
  // Orders on the Effects layer are shared with ClashReadout: flash 0, ring and beaten hand 1,
  // sparks and crack 2, shards 3, winning hand 4, stamp 40. Changing one here can put it on the
  // wrong side of a hand.
  ps->sortingOrder = 2;
  ps->shape = ParticleShape::Circle;
  ps->radius = 0.15f;
  ps->startSpeed = {6.f, 12.f};
  ps->startLifetime = {0.3f, 0.5f};
  ps->startSize = {0.3f, 0.62f};
  ps->startRotation = {0, 360};
  ps->angularVelocity = {-360, 360};
  ps->drag = 5.f;
  ps->startColor = ColorRange(Color::White());
  ps->colorStart = Color::White();
  ps->sizeOverLifetime = true;
  ps->sizeStart = 1.f;
  ps->sizeEnd = 0.4f;
  go->AddComponent<GeneralParticle>();
  return go;
}

// Rasterized for the widest it grows to (a strong hit's), as fine as the fight camera shows it
// times `fineness`: a soft glow stretched from a quarter of that looks the same, in a sixteenth
// of the memory (4 MB at 1080p otherwise).
static GameObject* ImpactPicture(const char* name, const char* sprite, int order, float fineness, Transform* parent) {
  constexpr float kWidest = 6.4f;
  auto* go = Shelf(name, parent);
  auto* sr = go->AddComponent<SpriteRenderer>();
  float pixelsPerUnit = roster::kFightPixelsPerUnit * fineness;
  // The raster size is the world size times the same pixelsPerUnit, so the picture spans 6.4 units
  // at any fineness; only its sharpness and memory change.
  sr->sprite = Sprite::Load(sprite, pixelsPerUnit, {0.5f, 0.5f}, Vec2{kWidest, kWidest} * pixelsPerUnit);
  sr->size = {kWidest, kWidest};
  sr->sortingLayerName = "Effects";
  sr->sortingOrder = order;
  return go;
}

// Like the ring, it has no script: growing and fading are left to whoever copies it.
GameObject* MakeImpactFlashTemplate(Transform* parent) {
  return ImpactPicture("FXImpactFlash", "assets/art/particles/flash.svg", 0, 0.25f, parent);
}

GameObject* MakeImpactRingTemplate(Transform* parent) {
  return ImpactPicture("FXImpactRing", "assets/art/particles/ring.svg", 1, 1.f, parent);
}

// Returns the canvas object, not the label, so callers reach the Text through
// GetComponentInChildren.
GameObject* MakeWorldText(Transform* parent, const std::string& text, float fontSize, Vec2 boxSize,
                          const std::string& layer, int order) {
  auto* go = GameObject::Create("Text", parent);
  // Makes font and box sizes hundredths of a world unit: the stamp's 440 by 118 box is 4.4 by 1.18
  // units.
  go->transform.localScale = {0.01f, 0.01f, 1};
  auto* canvas = go->AddComponent<Canvas>();
  canvas->renderMode = RenderMode::WorldSpace;
  canvas->sortingLayerName = layer;
  canvas->sortingOrder = order;
  go->AddComponent<RectTransform>()->sizeDelta = boxSize;
  auto* label = GameObject::Create("Label", &go->transform);
  label->AddComponent<RectTransform>()->Stretch();
  auto* t = label->AddComponent<Text>();
  t->text = text;
  t->fontSize = fontSize;
  t->outlineWidth = fontSize * 0.09f;
  t->outlineColor = Color::Hex("#2b1d2e");
  // Keeps the label from taking clicks meant for what lies behind it, such as a fighter.
  t->raycastTarget = false;
  return go;
}

// No shapeRotation is set, because ClashReadout::Shatter turns each copy to -60 or 60 degrees, the
// way the beaten hand is driven.
GameObject* MakeShardsTemplate(Transform* parent) {
  auto* go = Shelf("FXShards", parent);
  auto* ps = Burst(go, "assets/art/particles/shard.svg", 0.6f, 12);
  ps->sortingLayerName = "Effects";
  ps->sortingOrder = 3;
  ps->shape = ParticleShape::Box;
  ps->boxSize = {0.6f, 0.6f};
  ps->spread = 130;
  ps->startSpeed = {3.f, 6.5f};
  ps->startLifetime = {0.35f, 0.6f};
  ps->startSize = {0.16f, 0.34f};
  ps->startRotation = {0, 360};
  ps->angularVelocity = {-540, 540};
  ps->gravityModifier = 1.2f;
  ps->drag = 1.5f;
  go->AddComponent<GeneralParticle>();
  return go;
}

GameObject* MakeStampTemplate(Transform* parent) {
  auto* go = Shelf("ClashStamp", parent);
  // Over every effect; a heavy outline so it reads on the sky, the wall and a flash alike.
  auto* text = MakeWorldText(&go->transform, "", 92, {440, 118}, "Effects", 40);
  // The search must include inactive objects, since the root is already switched off.
  if (auto* t = text->GetComponentInChildren<Text>(true)) {
    t->outlineWidth = 92 * 0.12f;
    // Translations differ in length: a long word shrinks, down to size 46, and stays on one line
    // instead of wrapping.
    t->bestFit = true;
    t->minSize = 46;
    t->wrap = false;
  }
  return go;
}

GameObject* MakeSuperPowerNoticeTemplate(Transform* parent) {
  auto* go = Shelf("SuperPowerNotice", parent);
  auto* sr = go->AddComponent<SpriteRenderer>();
  sr->sprite = Sprite::Load("assets/art/powers/zandoka.svg", 100);
  sr->size = {0.9f, 0.9f};
  sr->sortingLayerName = "Foreground";
  sr->sortingOrder = 5;
  auto* text = MakeWorldText(&go->transform, "", 44, {360, 70}, "Foreground", 6);
  // The text box reaches up to -0.6 + 0.35 = -0.25 while the picture reaches down to -0.45, so
  // they overlap; order 6 over 5 keeps the words in front.
  text->transform.localPosition = {0, -0.6f, 0};
  return go;
}

}  // namespace staging
