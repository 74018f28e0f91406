/*
 * Sorts the arena's scenery into drawing order, then recolours it and rearranges the crowd, once
 * at the start and again on each Config. Jump throws the active spectators upward, and when one
 * lands, its CrowdDetailed copies the dust template at its feet. Colours and places are drawn at
 * random, so successive levels look different.
 */
#include "staging/arena_controller.h"

#include <utility>

#include "engine/random.h"
#include "engine/render/sprite_renderer.h"
#include "staging/arena_ornaments.h"
#include "staging/particle_effects.h"

using namespace engine;

void ArenaController::Start() {
  // Handles both plain and tiled sprites, as walls and clouds differ. With a base order of 0 the
  // sky lies at -3, the clouds at -2, and wall and floor at 0.
  auto setLayer = [this](GameObject* go, int order) {
    if (!go) return;
    if (auto* sr = go->GetComponent<SpriteRenderer>()) {
      sr->sortingLayerName = backgroundSortingLayerName;
      sr->sortingOrder = order;
    }
    if (auto* tiled = go->GetComponent<TiledSprite>()) {
      tiled->sortingLayerName = backgroundSortingLayerName;
      tiled->sortingOrder = order;
    }
  };
  if (auto* sky = background.get()) {
    sky->sortingLayerName = backgroundSortingLayerName;
    sky->sortingOrder = backgroundSortingOrder - 3;
  }
  setLayer(cloudsFront.get(), backgroundSortingOrder - 2);
  setLayer(cloudsBack.get(), backgroundSortingOrder - 2);
  setLayer(wall.get(), backgroundSortingOrder);
  setLayer(floor.get(), backgroundSortingOrder);
  if (!backgroundImage && background) backgroundImage = Ref<Image>(background->gameObject()->GetComponentInChildren<Image>(true));
  if (cloudsFront) cloudsFrontRenderer_ = Ref<TiledSprite>(cloudsFront->GetComponent<TiledSprite>());
  if (cloudsBack) cloudsBackRenderer_ = Ref<TiledSprite>(cloudsBack->GetComponent<TiledSprite>());
  // Must follow the lookups above: ChangeColor tints the clouds through the cached renderers and
  // skips those that are null.
  ChangeColor();
  ShuffleCrowd();
}

void ArenaController::Config() {
  ChangeColor();
  ShuffleCrowd();
}

void ArenaController::ChangeColor() {
  if (backgroundColor.empty()) return;
  int a = Random::Range(0, static_cast<int>(backgroundColor.size()));
  colorIndex_ = a;
  if (auto* img = backgroundImage.get()) img->color = backgroundColor[a];
  // The cloud list may be shorter than the sky's; the clouds then keep their previous tint.
  if (a < static_cast<int>(cloudsColors.size())) {
    if (auto* c = cloudsFrontRenderer_.get()) c->color = cloudsColors[a];
    if (auto* c = cloudsBackRenderer_.get()) c->color = cloudsColors[a];
  }
}

void ArenaController::ShuffleCrowd() {
  const int L = static_cast<int>(crowd.size());
  if (L == 0) return;
  int n = Random::Range(minActives, L);
  for (int idx = 0; idx < L; ++idx) {
    int j = Random::Range(0, L);
    std::swap(crowd[idx], crowd[j]);
    if (auto* s = crowd[j].get()) s->SetActive(n > 0);
    n = n - 1;
  }
  int a = 1;
  for (int i = 0; i < L; ++i) {
    int b = Random::Range(1, maxDistance);
    auto* s = crowd[i].get();
    // The +2 keeps the middle clear. With b at 1 the places run 3, -3, 3, -4, 4, -5, 5, in the
    // crowd parent's units. Only x is written, so a spectator in mid-jump keeps its height.
    float x = static_cast<float>(a * b + 2);
    if (s) s->transform.localPosition.x = i % 2 == 0 ? x : -x;
    if (i % 2 == 0 && i != 0) a = a + 1;
  }
}

// Velocity is replaced, not added, so repeated blows don't pile up. Jump(2) gives 3 to 5 with the
// default range.
void ArenaController::Jump(int multiplier) {
  const float m = static_cast<float>(multiplier);
  for (auto& body : crowdRigidBoy)
    if (auto* rb = body.get(); rb && rb->gameObject()->activeInHierarchy())
      rb->SetVelocity({0, Random::Range(punchMinForce * m, punchMaxForce * m)});
}

void CrowdDetailed::Start() {
  if (auto* sr = GetComponent<SpriteRenderer>()) sortingOrder = sr->sortingOrder + 1;
}

void CrowdDetailed::OnCollisionEnter2D(const Collision2D& collision) {
  if (!dust) return;
  GameObject* fx = Instantiate(dust.get(), transform()->position());
  fx->transform.localRotation = 0;
  fx->SetActive(true);
  if (auto* d = fx->GetComponent<DustParticle>()) {
    // Speed, order and layer are set before Play, so the burst starts with the landing's speed and
    // is drawn just in front of its own spectator.
    d->SetSpeed(collision.velocity.y);
    d->SetSorting(sortingOrder);
    if (auto* own = GetComponent<SpriteRenderer>())
      if (auto* s = d->dustSystem()) s->sortingLayerName = own->sortingLayerName;
    d->Play();
  }
}
