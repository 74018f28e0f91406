/*
 * Builds the character picker in code: a parent object with the sound parts and the PJDisplayer,
 * and three tappable figures that each point back to that displayer. The displayer has to exist
 * before the figures, as each one stores a reference to it.
 */
#include "widgets/character_carousel.h"

#include "engine/audio/audio_source.h"
#include "engine/render/key_shortcut.h"
#include "engine/render/sprite_renderer.h"
#include "staging/arena_ornaments.h"
#include "staging/audio_source_sfx.h"
#include "staging/roster/character_pool.h"
#include "widgets/pj_displayer.h"
#include "widgets/shared_roster.h"

namespace widgets {
namespace {
// Tap is the component that answers the click and must have a pJDisplayer member. The click area
// is moved up by 1.1, about half its height of 2.3, so it covers a figure standing on the object's
// origin.
template <class Tap>
engine::GameObject* Place(const char* name, engine::Vec3 at, float scale, PJDisplayer* displayer) {
  auto* go = engine::GameObject::Create(name);
  go->transform.localPosition = at;
  go->transform.localScale = {scale, scale, 1};
  auto* area = go->AddComponent<engine::ClickArea>();
  area->size = {1.6f, 2.3f};
  area->offset = {0, 1.1f};
  go->AddComponent<Tap>()->pJDisplayer = engine::Ref<engine::Component>(displayer);
  return go;
}
}  // namespace

PJDisplayer* BuildCharacterCarousel() {
  auto* carousel = engine::GameObject::Create("PJDisplayer");
  carousel->AddComponent<engine::AudioSource>()->playOnAwake = false;
  carousel->AddComponent<AudioSourceSFX>();
  auto* displayer = carousel->AddComponent<PJDisplayer>();
  displayer->characterPool = SharedCharacterPool();
  // The side figures sit at equal distances of 3.9 and at scale 0.9, while the middle one is
  // larger at 1.25.
  displayer->left = Place<LeftDisplayer>("LeftDisplayer", {-3.9f, 0.3f, 0}, 0.9f, displayer);
  displayer->center = Place<CenterDisplayer>("CenterDisplayer", {0, 0.1f, 0}, 1.25f, displayer);
  displayer->right = Place<RightDisplayer>("RightDisplayer", {3.9f, 0.3f, 0}, 0.9f, displayer);
  // The arrow keys turn it as the side figures do when tapped.
  displayer->left->AddComponent<engine::KeyShortcut>()->keys = {SDLK_LEFT};
  displayer->right->AddComponent<engine::KeyShortcut>()->keys = {SDLK_RIGHT};
  return displayer;
}

}  // namespace widgets
