/*
 * Moves small decorations frame by frame and passes taps on to the character browser. A scroller
 * adds its offset to the TiledSprite on its own object in Update, and CollectDraws turns the
 * accumulated textureOffset into at most four quads. The horn does its work once, in Start, and
 * then destroys its object.
 */
#include "staging/arena_ornaments.h"

#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/random.h"
#include "engine/time.h"
#include "staging/staging_hooks.h"

using namespace engine;

void TiledSprite::CollectDraws(DrawList& list) {
  if (!sprite || color.a <= 0) return;
  const Transform* t = transform();
  // Subtracting the floor also wraps negative offsets into the range from 0 to 1: -0.1 becomes
  // 0.9.
  float ox = textureOffset.x - std::floor(textureOffset.x);
  float oy = textureOffset.y - std::floor(textureOffset.y);
  // Two spans per axis: the texture from the offset to its end, then from its start to the offset.
  struct Span {
    float from, to, uv0, uv1;
  };
  // With o 0.25, lo -2 and len 4 the split falls at 1: -2..1 shows 0.25..1 of the texture and 1..2
  // shows 0..0.25.
  auto spans = [](float o, float lo, float len, Span out[2]) {
    float split = lo + (1 - o) * len;
    out[0] = {lo, split, o, 1};
    out[1] = {split, lo + len, 0, o};
  };
  Span xs[2], ys[2];
  spans(ox, -size.x / 2, size.x, xs);
  spans(oy, -size.y / 2, size.y, ys);
  Rect base = sprite.uv;
  for (auto& sx : xs)
    for (auto& sy : ys) {
      // Offsets of 0 leave the second spans empty, so one quad is drawn instead of four.
      if (sx.to - sx.from <= 1e-5f || sy.to - sy.from <= 1e-5f) continue;
      Vec2 c[4] = {t->TransformPoint({sx.from, sy.from}), t->TransformPoint({sx.to, sy.from}),
                   t->TransformPoint({sx.to, sy.to}), t->TransformPoint({sx.from, sy.to})};
      // Texture v runs down from the top, world y up: the lower span reads the texture's lower part.
      Rect uv{base.x + sx.uv0 * base.w, base.y + (1 - sy.uv1) * base.h, (sx.uv1 - sx.uv0) * base.w,
              (sy.uv1 - sy.uv0) * base.h};
      list.AddQuad(sprite.texture.get(), c, uv, color, sortKey());
    }
}

void MovementBackground::Start() {
  material_ = Ref<TiledSprite>(GetComponent<TiledSprite>());
  offset = OffsetFor(speed);
  lastSpeed = speed;
}

void MovementBackground::Update() {
  if (speed != lastSpeed) {
    offset = OffsetFor(speed);
    lastSpeed = speed;
  }
  if (auto* m = material_.get()) m->textureOffset += offset * Time::deltaTime;
}

void LightSprite::Update() { transform()->localRotation += speed; }

void PartyHorn::Start() {
  auto* src = GetComponent<AudioSource>();
  if (partyHorns.empty()) {
    Destroy(gameObject());
    return;
  }
  auto clip = partyHorns[Random::Range(0, static_cast<int>(partyHorns.size()))];
  if (src && clip) src->PlayOneShot(clip);
  // The delay keeps the object and its source alive until the clip has played.
  Destroy(gameObject(), clip ? clip->length() : 0.f);
}

void SelectionTapArea::Step(bool next) {
  auto* browser = dynamic_cast<CharacterSelectionBrowser*>(pJDisplayer.get());
  if (!browser) return;
  if (next) browser->Next();
  else browser->Previous();
}
