#include "staging/fighter_setup.h"

#include "engine/anim/animator.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/physics/physics2d.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text.h"
#include "staging/audio_source_sfx.h"
#include "staging/change_attack_fill_bar.h"
#include "staging/character_in_game_controller.h"
#include "staging/effect_templates.h"
#include "staging/referee.h"
#include "staging/roster/character_configuration.h"
#include "staging/roster/fighter_rig.h"

using namespace engine;

namespace staging {
namespace {

// The circle has radius 0.25 and its centre 0.25 up, so its lowest point is the object's origin
// and the figure stands on its feet. The mask holds just the one floor bit, which is why a body
// passes through other actors and their floors.
void StandOnFloor(GameObject* go, uint16_t category, uint16_t floor) {
  auto* body = go->AddComponent<Rigidbody2D>();
  // The collider is a circle, so without this the figure would roll over when pushed sideways.
  body->freezeRotation = true;
  body->gravityScale = 1.f;
  auto* feet = go->AddComponent<CircleCollider2D>();
  feet->radius = 0.25f;
  feet->offset = {0, 0.25f};
  feet->friction = 0.6f;
  feet->categoryBits = category;
  feet->maskBits = floor;
}

// A missing path or a part without a renderer gives an empty Ref instead of an error, so a
// misspelt path shows up only as a hand that does not appear.
Ref<SpriteRenderer> Part(GameObject* root, const char* path) {
  auto* t = root->transform.Find(path);
  return Ref<SpriteRenderer>(t ? t->gameObject()->GetComponent<SpriteRenderer>() : nullptr);
}

std::shared_ptr<const AudioClip> Sound(const char* path) { return AudioClip::Load(path); }

}  // namespace

CharacterInGameController* EquipFighter(GameObject* fighter) {
  if (!fighter) return nullptr;
  if (auto* c = fighter->GetComponent<CharacterInGameController>()) return c;
  if (!fighter->GetComponent<AudioSource>()) fighter->AddComponent<AudioSource>()->playOnAwake = false;
  // The voices follow the effect volume (and the time master's pitch, which finds sources by this).
  if (!fighter->GetComponent<AudioSourceSFX>()) fighter->AddComponent<AudioSourceSFX>();
  if (!fighter->GetComponent<Rigidbody2D>()) StandOnFloor(fighter, layers::kFighters, layers::kFightersFloor);
  if (auto* bar = fighter->transform.Find("ChangeAttackFillBar"))
    if (!bar->gameObject()->GetComponent<ChangeAttackFillBar>()) bar->gameObject()->AddComponent<ChangeAttackFillBar>();

  // Effect templates ride along with the fighter, so a copy of it carries its own.
  auto* shelf = GameObject::Create("Templates", &fighter->transform);
  shelf->SetActive(false);

  auto* c = fighter->AddComponent<CharacterInGameController>();
  // Rasterized for the largest they show at: the computer's next hand over its head.
  const Vec2 kHandPicture{1.1f, 1.1f};
  c->guuSpr = roster::FightPicture(roster::assets::kRock, kHandPicture);
  c->paaSpr = roster::FightPicture(roster::assets::kPaper, kHandPicture);
  c->chookiSpr = roster::FightPicture(roster::assets::kScissors, kHandPicture);
  c->magicWandSpr = roster::FightPicture(roster::assets::kMagicWand, kHandPicture);
  c->illuminatiSpr = roster::FightPicture(roster::assets::kIlluminati, {1.1f, 1.1f});
  c->timeMaster = Sprite::Load(roster::assets::kTimeMasterPower, 100);
  c->magicWand = Sprite::Load(roster::assets::kMagicWandPower, 100);
  c->zandoka = Sprite::Load(roster::assets::kZandokaPower, 100);
  c->superAttackTemplate = Ref<GameObject>(MakeSuperPowerNoticeTemplate(&shelf->transform));
  c->dust = Ref<GameObject>(MakeDustTemplate(&shelf->transform));
  c->dustHit = Ref<GameObject>(MakeHitDustTemplate(&shelf->transform));
  c->fxCharge = Ref<GameObject>(MakeChargeTemplate(&shelf->transform));
  c->fxAccumulation = Ref<GameObject>(MakeAccumulationTemplate(&shelf->transform));
  c->sfxSuperShoutOne = Sound("assets/audio/voices/super_shout_1.ogg");
  c->sfxSuperShoutTwo = Sound("assets/audio/voices/super_shout_2.ogg");
  c->sfxSuperShoutThree = Sound("assets/audio/voices/super_shout_3.ogg");
  c->guuSpriteRenderer = Part(fighter, "Torso/ArmFront/HandRock");
  c->paaSpriteRenderer = Part(fighter, "Torso/ArmFront/HandPaper");
  c->chokiSpriteRenderer = Part(fighter, "Torso/ArmFront/HandScissors");
  c->superZandokaColor = Color::Hex("#ffd166");
  std::string id = c->GetIdentifier().empty() ? fighter->name : c->GetIdentifier();
  float h = roster::FigureHeight(id);
  // Over the head and whatever it wears (a tall hat would otherwise cut through the picture).
  c->superAttackPosition = {0, roster::HeadTop(id) + 0.55f, 0};
  c->superZandokaFXPosition = {0, h * 0.45f};
  return c;
}

// The configuration is added and loaded before EquipFighter, so it is already on the figure when
// the controller arrives and its identifier is asked for.
GameObject* BuildEquippedFighter(const std::string& identifier, Transform* parent) {
  auto* f = roster::BuildFighter(identifier, parent);
  if (!f) return nullptr;
  f->AddComponent<CharacterConfiguration>()->LoadShipped(identifier);
  EquipFighter(f);
  return f;
}

// Works on a copy and leaves the template as it was. The copy is activated first because a
// template may be kept inactive.
GameObject* PlaceFighter(GameObject* characterTemplate, bool standsOnLeft, Transform* parent) {
  if (!characterTemplate) return nullptr;
  GameObject* f = Instantiate(characterTemplate, parent);
  f->SetActive(true);
  EquipFighter(f);
  // The sides mirror each other about x = 0, at -1.9 and 1.9, which puts the clash in the middle
  // of the arena.
  f->transform.localPosition = {standsOnLeft ? -kFighterX : kFighterX, 0, 0};
  f->transform.localRotation = 0;
  // A negative x scale turns the right fighter to face left. Keep it at exactly 1 or -1:
  // DissapearCharacter cuts it to an int for the dust's direction, where 0.9 would become 0, and
  // FinishZandokaOneSide passes it on to the referee.
  f->transform.localScale = {standsOnLeft ? 1.f : -1.f, 1, 1};
  return f;
}

Referee* BuildReferee(Transform* parent, Transform* stage) {
  auto* judge = roster::BuildFighter("referee", parent, {.judge = true});
  if (!judge) return nullptr;
  judge->name = "Referee";
  judge->transform.localPosition = {0, 0.3f, 0};
  judge->transform.localScale = {0.85f, 0.85f, 1};
  // Behind the fighters, whose parts reach ten orders above their body.
  constexpr int kRefereeOrder = -14;
  judge->GetComponent<SpriteRenderer>()->sortingOrder = kRefereeOrder;
  judge->AddComponent<AudioSource>()->playOnAwake = false;
  judge->AddComponent<AudioSourceSFX>();
  StandOnFloor(judge, layers::kReferee, layers::kRefereeFloor);

  // The backup figure stands just behind, invisible until the referee character fights. Not a
  // child of the referee: the referee's rig would draw its parts too.
  auto* backup = roster::BuildFighter("referee", parent, {.judge = true});
  backup->name = "Backup";
  backup->transform.localPosition = {-0.75f, 0.55f, 0};
  backup->transform.localScale = {0.85f, 0.85f, 1};
  auto* backupBody = backup->GetComponent<SpriteRenderer>();
  backupBody->sortingOrder = kRefereeOrder - 12;
  backupBody->color = Color::White().WithAlpha(0);

  auto* templates = GameObject::Create("Templates", &judge->transform);
  templates->SetActive(false);

  auto* r = judge->AddComponent<Referee>();
  r->timeStep = AudioClip::Load("assets/audio/sfx/referee_tick.ogg");
  r->jankenSFX = AudioClip::Load("assets/audio/voices/referee_janken.ogg");
  r->resultSFX = AudioClip::Load("assets/audio/sfx/referee_verdict.ogg");
  r->dust = Ref<GameObject>(MakeDustTemplate(&templates->transform));
  r->dustHit = Ref<GameObject>(MakeExplosionDustTemplate(&templates->transform));
  r->backup = Ref<GameObject>(backup);
  // The countdown's numbers land on the beat and rock only a little, on the spot.
  r->timeToFadeIn = 0.08f;
  r->rotationBase = 8.f;

  // The countdown number's model, high above the referee's head (clear of every face) at the
  // same place every second; hidden, it is only copied.
  auto* bubble = GameObject::Create("DialogBubble", stage);
  bubble->transform.localPosition = {0, 3.45f, 0};
  auto* bsr = bubble->AddComponent<SpriteRenderer>();
  bsr->sprite = Sprite::Load("assets/art/referee/bubble.svg", 160, {0.5f, 0.5f}, {320, 320});
  bsr->size = {1.25f, 1.25f};
  bsr->sortingLayerName = "Foreground";
  bsr->sortingOrder = 0;
  // A big dark digit on the white: readable at a glance even tilted.
  auto* num = MakeWorldText(&bubble->transform, "3", 84, {118, 112}, "Foreground", 0);
  num->transform.localPosition = {-0.02f, 0.06f, 0};
  bubble->SetActive(false);
  r->dialogBubble = Ref<GameObject>(bubble);

  // The announcement banner across the top of the ring.
  auto* banner = GameObject::Create("Announcement", stage);
  banner->transform.localPosition = {0, 3.45f, 0};
  auto* bnr = banner->AddComponent<SpriteRenderer>();
  bnr->sprite = roster::FightPicture("assets/art/referee/banner.svg", {4.1f, 1.09f});
  bnr->size = {4.1f, 1.09f};
  bnr->sortingLayerName = "Foreground";
  bnr->sortingOrder = 20;
  auto* label = MakeWorldText(&banner->transform, "", 44, {350, 76}, "Foreground", 21);
  label->transform.localPosition = {0, 0.02f, 0};
  banner->SetActive(false);
  r->announcement = Ref<GameObject>(banner);
  r->announcementText = Ref<Text>(label->GetComponentInChildren<Text>(true));
  return r;
}

}  // namespace staging
