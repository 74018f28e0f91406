#include "staging/clash_readout.h"

#include <cmath>

#include "engine/render/camera.h"
#include "engine/render/particle_system.h"
#include "engine/render/remap.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text.h"
#include "engine/tween.h"
#include "staging/particle_effects.h"
#include "staging/staging_hooks.h"

using namespace engine;

namespace {

// Drawing orders on the effects layer: under the sparks (2) the beaten hand, over them the winner.
constexpr int kBeatenOrder = 1, kWinnerOrder = 4, kCrackOrder = 2;

void Place(GameObject* go, Vec2 at) { go->transform.SetPosition({at.x, at.y, 0}); }

void ScaleTo(GameObject* go, float s) { go->transform.localScale = {s, s, 1}; }

// Moves and scales a picture over `time`; the tween belongs to the object, so it ends with it.
void Glide(GameObject* go, const char* key, Vec2 from, Vec2 to, float fromScale, float toScale, float time, Ease ease) {
  Ref<GameObject> self(go);
  Tween::Float(go, Tween::Key(key, go->GetInstanceID()), 0.f, 1.f, time, ease, [self, from, to, fromScale, toScale](float k) {
    if (auto* o = self.get()) {
      Place(o, from + (to - from) * k);
      ScaleTo(o, fromScale + (toScale - fromScale) * k);
    }
  });
}

void FadeAndGo(GameObject* go, float delay, float time) {
  Ref<GameObject> self(go);
  std::vector<Ref<SpriteRenderer>> pictures;
  for (auto* sr : go->GetComponentsInChildren<SpriteRenderer>(true)) pictures.emplace_back(sr);
  std::vector<Ref<Text>> texts;
  for (auto* t : go->GetComponentsInChildren<Text>(true)) texts.emplace_back(t);
  std::vector<Color> from;
  for (auto& p : pictures) from.push_back(p->color);
  std::vector<Color> textFrom, outlineFrom;
  for (auto& t : texts) {
    textFrom.push_back(t->color);
    outlineFrom.push_back(t->outlineColor);
  }
  Tween::Float(go, Tween::Key("Fade{0}", go->GetInstanceID()), 1.f, 0.f, time, Ease::InQuad,
               [pictures, from, texts, textFrom, outlineFrom](float a) {
                 for (size_t i = 0; i < pictures.size(); ++i)
                   if (auto* p = pictures[i].get()) p->color = from[i].WithAlpha(from[i].a * a);
                 for (size_t i = 0; i < texts.size(); ++i)
                   if (auto* t = texts[i].get()) {
                     t->color = textFrom[i].WithAlpha(textFrom[i].a * a);
                     t->outlineColor = outlineFrom[i].WithAlpha(outlineFrom[i].a * a);
                   }
               })
      .SetDelay(delay)
      .OnComplete([self] { if (auto* o = self.get()) Destroy(o); });
}

}  // namespace

std::string ClashReadout::StampKey(InGameStates result, Viewer viewer) {
  if (result == InGameStates::Draw) return "ClashDraw";
  if (viewer == Viewer::Nobody) return "ClashWin";  // a spectator sees the winner's stamp
  bool leftWon = result == InGameStates::Win;
  return leftWon == (viewer == Viewer::Left) ? "ClashWin" : "ClashLose";
}

const Sprite* ClashReadout::PictureOf(Attacks attack) const {
  switch (attack) {
    case Attacks::Rock: return &rockSpr;
    case Attacks::Paper: return &paperSpr;
    case Attacks::Scissors: return &scissorsSpr;
    case Attacks::MagicWand: return &magicWandSpr;
    case Attacks::Zandoka: return &zandokaSpr;
  }
  return &rockSpr;
}

GameObject* ClashReadout::Hand(const Sprite* picture, Vec2 at, int order) {
  auto* go = GameObject::Create("ClashHand", transform());
  Place(go, at);
  auto* sr = go->AddComponent<SpriteRenderer>();
  sr->sprite = *picture;
  sr->size = {pickSize, pickSize};
  sr->sortingLayerName = "Effects";
  sr->sortingOrder = order;
  return go;
}

void ClashReadout::Show(Vec2 at, Attacks left, Attacks right, InGameStates result, Viewer viewer) {
  StartSequence(Run(at, left, right, result));
  Stamp(at, result, viewer, false);
  WashBeatenSide(at, result, viewer);
}

void ClashReadout::ShowSuper(Vec2 at, InGameStates result, Viewer viewer) {
  StartSequence(RunSuper(at, result));
  // The stamp leans in from the beaten fighter towards the middle, so it stays whole on screen.
  Stamp({at.x * 0.4f, at.y}, result, viewer, true);
  WashBeatenSide({0, at.y}, result, viewer);
}

// The hands fly in from the fists, meet and stand still through the hit-stop; then the winner
// drives on through the place of the beaten hand, which cracks and tumbles away. A draw knocks
// both back to where they can be read side by side.
Sequence ClashReadout::Run(Vec2 at, Attacks left, Attacks right, InGameStates result) {
  const bool draw = result == InGameStates::Draw;
  const bool leftWon = result == InGameStates::Win;
  Vec2 leftAt{at.x - gap, at.y}, rightAt{at.x + gap, at.y};
  Ref<GameObject> l(Hand(PictureOf(left), {at.x - 2.2f * gap, at.y}, draw || leftWon ? kWinnerOrder : kBeatenOrder));
  Ref<GameObject> r(Hand(PictureOf(right), {at.x + 2.2f * gap, at.y}, draw || !leftWon ? kWinnerOrder : kBeatenOrder));
  Glide(l.get(), "ClashIn{0}", {at.x - 2.2f * gap, at.y}, leftAt, 0.55f, 1.f, contactTime, Ease::OutQuad);
  Glide(r.get(), "ClashIn{0}", {at.x + 2.2f * gap, at.y}, rightAt, 0.55f, 1.f, contactTime, Ease::OutQuad);
  co_await Wait(contactTime);
  if (!l || !r) co_return;
  GameObject* beaten = draw ? nullptr : leftWon ? r.get() : l.get();
  GameObject* winner = draw ? nullptr : leftWon ? l.get() : r.get();
  if (beaten) {
    // The blow lands: a crack across the beaten hand, which goes dull.
    if (auto* sr = beaten->GetComponent<SpriteRenderer>()) sr->color = beatenTint;
    auto* crack = GameObject::Create("Crack", &beaten->transform);
    auto* csr = crack->AddComponent<SpriteRenderer>();
    csr->sprite = crackSpr;
    csr->size = {pickSize, pickSize};
    csr->sortingLayerName = "Effects";
    csr->sortingOrder = kCrackOrder;
    if (winner) ScaleTo(winner, 1.12f);
  }
  co_await Wait(holdTime);
  if (!l || !r) co_return;
  const float rest = showTime - contactTime - holdTime;
  if (draw) {
    // Neither gives way: both bounce back and stay whole, side by side.
    Glide(l.get(), "ClashOut{0}", leftAt, {at.x - 1.5f * gap, at.y}, 1.f, 0.92f, 0.12f, Ease::OutQuad);
    Glide(r.get(), "ClashOut{0}", rightAt, {at.x + 1.5f * gap, at.y}, 1.f, 0.92f, 0.12f, Ease::OutQuad);
    FadeAndGo(l.get(), rest, 0.2f);
    FadeAndGo(r.get(), rest, 0.2f);
    co_return;
  }
  const float outwards = leftWon ? 1.f : -1.f;  // the way the beaten hand is driven
  Vec2 winnerFrom = leftWon ? leftAt : rightAt;
  Glide(winner, "ClashOut{0}", winnerFrom, {at.x + outwards * 0.35f * gap, at.y + 0.05f}, 1.12f, 1.18f, 0.1f, Ease::OutQuad);
  FadeAndGo(winner, rest, 0.2f);
  Shatter(beaten, outwards);
}

// The beaten hand breaks: its pieces fly out of it and the dull, cracked coin tumbles away
// down and outwards, spinning, as it fades.
void ClashReadout::Shatter(GameObject* hand, float outwards) {
  Vec3 p = hand->transform.position();
  if (auto* model = shardsTemplate.get()) {
    GameObject* fx = Instantiate(model, p);
    fx->SetActive(true);
    if (auto* ps = fx->GetComponent<ParticleSystem>()) ps->shapeRotation = outwards > 0 ? -60.f : 60.f;  // outwards, a little upwards
    if (auto* g = fx->GetComponent<GeneralParticle>()) g->Play();
  }
  Ref<GameObject> self(hand);
  const Vec2 from{p.x, p.y};
  const float spin = -outwards * 140.f;
  Tween::Float(hand, Tween::Key("Tumble{0}", hand->GetInstanceID()), 0.f, 1.f, 0.45f, Ease::InQuad,
               [self, from, outwards, spin](float k) {
                 if (auto* o = self.get()) {
                   Place(o, {from.x + outwards * 0.9f * k, from.y + 0.35f * k - 1.6f * k * k});
                   o->transform.localRotation = spin * k;
                   ScaleTo(o, 1.f - 0.3f * k);
                 }
               });
  FadeAndGo(hand, 0.15f, 0.3f);
}

// The super attack's emblem slams down on the beaten fighter (or, when both attacked, two of them
// meet in the middle and neither breaks).
Sequence ClashReadout::RunSuper(Vec2 at, InGameStates result) {
  if (result == InGameStates::Draw) {
    co_await Run(at, Attacks::Zandoka, Attacks::Zandoka, InGameStates::Draw);
    co_return;
  }
  Ref<GameObject> e(Hand(&zandokaSpr, at, kWinnerOrder));
  Glide(e.get(), "ClashIn{0}", at + Vec2{0, 0.6f}, at, 2.4f, 1.35f, contactTime, Ease::InQuad);
  co_await Wait(contactTime + holdTime);
  if (!e) co_return;
  Glide(e.get(), "ClashOut{0}", at, at + Vec2{0, 0.15f}, 1.35f, 1.5f, 0.5f, Ease::OutQuad);
  FadeAndGo(e.get(), 0.45f, 0.25f);
}

// WIN, LOSE or DRAW, slammed on above the meeting point: it lands big and settles, tilted like
// a rubber stamp, in the result's colour.
void ClashReadout::Stamp(Vec2 at, InGameStates result, Viewer viewer, bool super) {
  GameObject* model = stampTemplate.get();
  if (!model) return;
  const std::string key = StampKey(result, viewer);
  GameObject* stamp = Instantiate(model, Vec3{at.x, at.y + stampHeight, 0}, transform());
  stamp->name = "ClashStamp";
  stamp->SetActive(true);
  Color colour = key == "ClashWin" ? winColour : key == "ClashLose" ? loseColour : drawColour;
  if (auto* t = stamp->GetComponentInChildren<Text>(true)) {
    t->text = staging::Translate("InGame", key);
    t->color = colour;
  }
  const float tilt = result == InGameStates::Draw ? 0.f : -7.f;
  stamp->transform.localRotation = tilt;
  Vec3 base = stamp->transform.localScale;
  const float settle = super ? 1.1f : 1.f;
  Ref<GameObject> self(stamp);
  // Lands at the contact, after a short wait in which it is not yet there.
  ScaleTo(stamp, 0.f);
  Tween::Float(stamp, Tween::Key("StampIn{0}", stamp->GetInstanceID()), 1.7f * settle, settle, 0.12f, Ease::OutQuad,
               [self, base](float k) { if (auto* o = self.get()) o->transform.localScale = {base.x * k, base.y * k, 1}; })
      .SetDelay(contactTime);
  FadeAndGo(stamp, stampTime, 0.2f);
}

// The stamp's colour over the beaten fighter's half of the arena, behind the fighters: it comes
// with the blow and fades with the stamp. A draw beats nobody.
void ClashReadout::WashBeatenSide(Vec2 at, InGameStates result, Viewer viewer) {
  if (result == InGameStates::Draw) return;
  Camera* cam = Camera::main();
  if (!cam) return;
  const bool leftBeaten = result == InGameStates::Lose;
  // A spectator sees the loss; a player the colour of their own stamp.
  const std::string key = viewer == Viewer::Nobody ? "ClashLose" : StampKey(result, viewer);
  Color colour = key == "ClashWin" ? winColour : loseColour;
  const float height = 2 * cam->orthographicSize * 1.5f, width = height * 16 / 9;
  auto* wash = GameObject::Create("ClashWash", transform());
  Place(wash, {at.x + (leftBeaten ? -width / 2 : width / 2), cam->transform()->position().y});
  auto* sr = wash->AddComponent<SpriteRenderer>();
  sr->sprite = Sprite::Load("assets/art/ui/white.svg", 16);
  sr->size = {width, height};
  sr->sortingLayerName = "Arena";
  sr->sortingOrder = 45;  // over the wall, the crowd and the floor; under every actor
  sr->color = colour.WithAlpha(0);
  Ref<SpriteRenderer> self(sr);
  const float peak = washAlpha;
  Tween::Float(wash, Tween::Key("WashIn{0}", wash->GetInstanceID()), 0.f, peak, 0.1f, Ease::OutQuad,
               [self, colour](float a) { if (auto* p = self.get()) p->color = colour.WithAlpha(a); })
      .SetDelay(contactTime)
      .OnComplete([wash = Ref<GameObject>(wash), fade = stampTime - contactTime - 0.1f] {
        if (auto* o = wash.get()) FadeAndGo(o, fade, 0.2f);
      });
}

void ClashReadout::RemapReferences(const std::function<GameObject*(GameObject*)>& map) {
  shardsTemplate = RemapObject(shardsTemplate, map);
  stampTemplate = RemapObject(stampTemplate, map);
}
