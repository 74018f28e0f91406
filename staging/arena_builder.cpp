/*
 * Builds the whole fighting stage in code and drives it in a test scene. BuildStage creates the
 * camera, arena, referee, optional fighters and effect templates under one root, then hands them
 * to an InGameSequence and its companion components, which sit on one host object. Effect
 * templates are kept inactive and serve as models to copy. StagingDirector shares the host with
 * the sequence, finds it through GetComponent, and plays scripted rounds by awaiting the
 * sequence's steps one after another. BuildStagingTestScene therefore creates the host first and
 * passes it in through the options.
 */
#include "staging/arena_builder.h"

#include "staging/mirror_match_colours.h"

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/assets.h"
#include "engine/audio/audio_source.h"
#include "engine/physics/physics2d.h"
#include "engine/render/camera.h"
#include "engine/render/canvas.h"
#include "engine/render/image.h"
#include "engine/render/rect_transform.h"
#include "engine/render/sprite_renderer.h"
#include "staging/arena_controller.h"
#include "staging/arena_ornaments.h"
#include "staging/character_in_game_controller.h"
#include "staging/clash_readout.h"
#include "staging/crowd_tempo.h"
#include "staging/effect_templates.h"
#include "staging/mirror_match_colours.h"
#include "staging/fighter_setup.h"
#include "staging/impact_frame.h"
#include "staging/in_game_sequence.h"
#include "staging/referee.h"
#include "staging/roster/fighter_rig.h"
#include "staging/shake.h"
#include "staging/super_zandoka.h"

using namespace engine;

namespace staging {
namespace {

// The layer list outlives a single stage, so the name is looked up first and a second BuildStage
// adds no duplicate. Being below "Default", the layer draws behind the actors.
void EnsureArenaLayer() {
  for (auto& n : SortingLayers::Names())
    if (n == "Arena") return;
  SortingLayers::InsertBelow("Arena", "Default");
}

GameObject* Picture(Transform* parent, const char* name, const char* path, Vec3 at, Vec2 size) {
  auto* go = GameObject::Create(name, parent);
  go->transform.localPosition = at;
  auto* sr = go->AddComponent<SpriteRenderer>();
  // Rasterized for the width it is drawn at, at the fight's density (the picture's own size is a
  // little coarser): the wall's banners and the floor fill the screen in the camera's zooms.
  sr->sprite = roster::FightPicture(path, {size.x, 0});
  sr->size = size;
  return go;
}

// `top` is the height of the walking surface: the box is 1 high and its centre is shifted down by
// 0.5, so a floor with top 0.3 fills -0.7 to 0.3. The category decides which bodies can land on
// it, which lets several floors overlap at different heights.
GameObject* Ground(Transform* parent, const char* name, float top, uint16_t category) {
  auto* go = GameObject::Create(name, parent);
  go->transform.localPosition = {0, top, 0};
  auto* box = go->AddComponent<BoxCollider2D>();
  box->size = {60, 1};
  box->offset = {0, -0.5f};
  box->friction = 0.6f;
  box->categoryBits = category;
  return go;
}

void ArenaColours(ArenaController* arena) {
  std::ifstream in(engine::AssetPath("assets/art/arena/colors.json"));
  // Parsing with exceptions off turns a missing or malformed file into a discarded value, which is
  // not an object, so the fallback below takes over.
  auto j = nlohmann::json::parse(in, nullptr, false);
  if (j.is_object()) {
    for (auto& c : j.value("sky", nlohmann::json::array())) arena->backgroundColor.push_back(Color::Hex(c.get<std::string>().c_str()));
    for (auto& c : j.value("clouds", nlohmann::json::array())) arena->cloudsColors.push_back(Color::Hex(c.get<std::string>().c_str()));
  }
  // Only the sky list is tested. When it is empty both lists are replaced, even if cloud colours
  // were read, so that one sky colour is matched by one cloud colour.
  if (arena->backgroundColor.empty()) {
    arena->backgroundColor = {Color::Hex("#8fd3ff")};
    arena->cloudsColors = {Color::White()};
  }
}

// Creates the scenery from back to front, then the spectators, and fills in the ArenaController's
// references as it goes.
ArenaController* BuildArena(Transform* root) {
  auto* go = GameObject::Create("Arena", root);
  auto* arena = go->AddComponent<ArenaController>();
  ArenaColours(arena);

  auto* sky = GameObject::Create("Sky", &go->transform);
  sky->transform.localPosition = {0, 2.2f, 0};
  // A world canvas measured in hundredths of a unit: 3200 by 1800 at scale 0.01 covers 32 by 18
  // units, wider than the 19-unit wall and floor.
  sky->transform.localScale = {0.01f, 0.01f, 1};
  auto* canvas = sky->AddComponent<Canvas>();
  canvas->renderMode = RenderMode::WorldSpace;
  sky->AddComponent<RectTransform>()->sizeDelta = {3200, 1800};
  auto* img = sky->AddComponent<Image>();
  img->sprite = Sprite::Load("assets/art/arena/sky.svg", 100);
  img->raycastTarget = false;
  arena->background = Ref<Canvas>(canvas);
  arena->backgroundImage = Ref<Image>(img);

  auto clouds = [&](const char* name, const char* path, float y, float speed) {
    auto* c = GameObject::Create(name, &go->transform);
    c->transform.localPosition = {0, y, 0};
    auto* t = c->AddComponent<TiledSprite>();
    t->sprite = Sprite::Load(path, 100);
    t->size = {20, 5};
    c->AddComponent<MovementClouds>()->speed = speed;
    return c;
  };
  // Both layers drift the same way, but the front one is more than twice as fast (0.018 against
  // 0.008), which gives the sky depth.
  arena->cloudsBack = Ref<GameObject>(clouds("CloudsBack", "assets/art/arena/clouds_back.svg", 5.3f, -0.008f));
  arena->cloudsFront = Ref<GameObject>(clouds("CloudsFront", "assets/art/arena/clouds_front.svg", 4.6f, -0.018f));
  // Heights follow from the artwork's proportions: at 19 units wide, a 1920 by 420 wall is about
  // 4.16 high and the 1920 by 300 floor about 2.97. Change the width in both places of the size or
  // the picture is distorted.
  arena->wall = Ref<GameObject>(Picture(&go->transform, "Wall", "assets/art/arena/wall.svg", {0, 2.4f, 0}, {19, 19.f * 420 / 1920}));
  arena->floor = Ref<GameObject>(Picture(&go->transform, "Floor", "assets/art/arena/floor.svg", {0, -0.9f, 0}, {19, 19.f * 300 / 1920}));

  // The crowd stands on the stands in front of the wall, each on its own body.
  auto* crowdRoot = GameObject::Create("Crowd", &go->transform);
  crowdRoot->transform.localPosition = {0, 1.15f, 0};
  crowdRoot->transform.localScale = {0.8f, 0.8f, 1};
  Ground(&crowdRoot->transform, "CrowdFloor", 0, layers::kCrowdFloor);
  auto* templates = GameObject::Create("Templates", &go->transform);
  // Switched off before the dust template goes in, so the template itself stays inactive in the
  // scene and only copies placed elsewhere can show.
  templates->SetActive(false);
  auto* dust = MakeDustTemplate(&templates->transform);
  // Pictures are numbered from 00, so these fourteen passes need spectator_00.svg to
  // spectator_13.svg.
  for (int i = 0; i < 14; ++i) {
    char path[64], name[32];
    std::snprintf(path, sizeof path, "assets/art/arena/crowd/spectator_%02d.svg", i);
    std::snprintf(name, sizeof name, "Spectator%02d", i);
    auto* s = GameObject::Create(name, &crowdRoot->transform);
    s->transform.localPosition = {0, 0, 0};
    auto* sr = s->AddComponent<SpriteRenderer>();
    sr->sprite = roster::FightPicture(path, {1.35f, 1.8f}, {0.5f, 10.f / 240.f});
    sr->size = {1.35f, 1.8f};
    sr->sortingLayerName = "Arena";
    // Orders cycle through 4, 5 and 6, so neighbours in the list overlap in a fixed way instead of
    // sharing one order.
    sr->sortingOrder = 4 + (i % 3);
    auto* body = s->AddComponent<Rigidbody2D>();
    body->freezeRotation = true;
    // Air drag keeps the small hops of an ordinary hit and cuts the big leaps of a strong hit or
    // the super attack short, so that no fan flies up into the sky behind the HUD.
    body->linearDrag = 5;
    auto* feet = s->AddComponent<CircleCollider2D>();
    feet->radius = 0.2f;
    // The offset equals the radius, which puts the lowest point of the circle on the object's
    // origin: a spectator at rest has its origin exactly on the crowd floor.
    feet->offset = {0, 0.2f};
    feet->categoryBits = layers::kCrowd;
    // The mask holds the crowd floor alone, so spectators pass through one another. That matters
    // because they are all created at the same point and would otherwise push each other apart.
    feet->maskBits = layers::kCrowdFloor;
    s->AddComponent<CrowdDetailed>()->dust = Ref<GameObject>(dust);
    // Both lists are filled in the same pass, so an index means the same spectator in each.
    arena->crowd.emplace_back(s);
    arena->crowdRigidBoy.emplace_back(body);
  }
  return arena;
}

// The object is made inactive before its component is added, and must stay so: PlaySuperAttack
// recognizes the template by its being switched off.
GameObject* BuildZandokaTemplate(Transform* root) {
  auto* go = GameObject::Create("SuperZandokaTemplate", root);
  go->SetActive(false);
  auto* sz = go->AddComponent<SuperZandoka>();
  auto* overlay = GameObject::Create("Overlay", &go->transform);
  overlay->transform.localScale = {0.01f, 0.01f, 1};
  auto* canvas = overlay->AddComponent<Canvas>();
  canvas->renderMode = RenderMode::WorldSpace;
  canvas->sortingLayerName = "Default";  // the actors' layer
  canvas->sortingOrder = 24;             // over every actor but the attacker (25 and up)
  // At scale 0.01 this is 40 by 24 units around the object's position.
  overlay->AddComponent<RectTransform>()->sizeDelta = {4000, 2400};
  auto* img = overlay->AddComponent<Image>();
  img->color = Color::Clear();
  img->raycastTarget = false;
  overlay->SetActive(false);
  sz->overlay = Ref<Image>(img);
  return go;
}

}  // namespace

// The order of the steps counts: the sorting layer must exist before sprites name it, the crowd
// before CrowdTempo collects its renderers, and the referee and fighters before the sequence is
// given references to them.
StageHandles BuildStage(const StageOptions& options) {
  EnsureArenaLayer();
  StageHandles h;
  h.root = GameObject::Create("Stage");
  h.root->AddComponent<MirrorMatchColours>();

  auto* cam = GameObject::Create("Main Camera", &h.root->transform);
  cam->tag = "MainCamera";
  // The backdrop option changes just the camera's height and size here. Whether fighters appear
  // depends on the ids alone.
  cam->transform.localPosition = {0, options.backdrop ? kBackdropCameraY : kCameraY, -10};
  h.camera = cam->AddComponent<Camera>();
  h.camera->orthographicSize = options.backdrop ? kBackdropCameraSize : kCameraSize;
  h.camera->backgroundColor = Color::Hex("#8fd3ff");

  // An existing Shake is reused. A new one is created outside the stage's root, so it does not go
  // away with the stage, and its magnitude is set again below in either case.
  h.shake = Shake::Find();
  if (!h.shake) h.shake = GameObject::Create("Shake")->AddComponent<Shake>();

  h.arena = BuildArena(&h.root->transform);
  Ground(&h.root->transform, "FightersFloor", 0, layers::kFightersFloor);
  // The referee's floor lies 0.3 above the fighters' floor. Separate categories keep each on its
  // own level although the two boxes overlap.
  Ground(&h.root->transform, "RefereeFloor", 0.3f, layers::kRefereeFloor);

  h.referee = BuildReferee(&h.root->transform, &h.root->transform);
  if (h.arena) {
    auto* tempo = h.arena->gameObject()->AddComponent<CrowdTempo>();
    tempo->referee = Ref<Referee>(h.referee);
    for (auto& s : h.arena->crowd)
      if (s) tempo->spectators.emplace_back(s->GetComponent<SpriteRenderer>());
  }

  // Returns null for an empty id or a fighter that could not be built; the sequence then gets an
  // empty reference for that side. The right fighter is the same figure mirrored by a negative x
  // scale, so that the two face each other.
  auto place = [&](const std::string& id, bool left) -> CharacterInGameController* {
    if (id.empty()) return nullptr;
    auto* f = BuildEquippedFighter(id, &h.root->transform);
    if (!f) return nullptr;
    f->transform.localPosition = {left ? -kFighterX : kFighterX, 0, 0};
    f->transform.localScale = {left ? 1.f : -1.f, 1, 1};
    return f->GetComponent<CharacterInGameController>();
  };
  h.left = place(options.leftFighter, true);
  h.right = place(options.rightFighter, false);

  // A host given by the caller lets its own components reach the sequence with GetComponent, as
  // StagingDirector does.
  GameObject* host = options.sequenceHost ? options.sequenceHost : GameObject::Create("FightSequence", &h.root->transform);
  h.sequence = host->AddComponent<InGameSequence>();
  h.sequence->referee = Ref<GameObject>(h.referee ? h.referee->gameObject() : nullptr);
  h.sequence->leftPlayer = Ref<GameObject>(h.left ? h.left->gameObject() : nullptr);
  h.sequence->rightPlayer = Ref<GameObject>(h.right ? h.right->gameObject() : nullptr);
  auto* fx = GameObject::Create("SequenceTemplates", &h.root->transform);
  // As with the arena's templates, the parent is switched off first, so that the effects made
  // under it do not play in the scene.
  fx->SetActive(false);
  h.sequence->FXExplosionDust = Ref<GameObject>(MakeExplosionDustTemplate(&fx->transform));
  auto* lines = MakeSpeedLinesTemplate(&fx->transform, {0, kCameraY});
  // The scale grows with the camera's view, so the lines keep covering the screen: a view of 6.8
  // would give a scale of 2.
  lines->transform.localScale = {kCameraSize / 3.4f, kCameraSize / 3.4f, 1};  // drawn for a view of 3.4
  h.sequence->FXAnimeSpeedLines = Ref<GameObject>(lines);
  h.sequence->toingSFX = AudioClip::Load("assets/audio/sfx/toing.ogg");
  auto* impact = host->AddComponent<ImpactFrame>();
  impact->burstTemplate = Ref<GameObject>(MakeImpactBurstTemplate(&fx->transform));
  impact->flashTemplate = Ref<GameObject>(MakeImpactFlashTemplate(&fx->transform));
  impact->ringTemplate = Ref<GameObject>(MakeImpactRingTemplate(&fx->transform));
  auto* readout = host->AddComponent<ClashReadout>();
  // Taken from the component so that the pictures are rasterized for the size it draws them at;
  // the Zandoka picture is prepared half as large again.
  const Vec2 pick{readout->pickSize, readout->pickSize};
  readout->rockSpr = roster::FightPicture(roster::assets::kRock, pick);
  readout->paperSpr = roster::FightPicture(roster::assets::kPaper, pick);
  readout->scissorsSpr = roster::FightPicture(roster::assets::kScissors, pick);
  readout->magicWandSpr = roster::FightPicture(roster::assets::kMagicWand, pick);
  readout->zandokaSpr = roster::FightPicture(roster::assets::kZandokaPower, pick * 1.5f);
  readout->crackSpr = roster::FightPicture("assets/art/particles/crack.svg", pick);
  readout->shardsTemplate = Ref<GameObject>(MakeShardsTemplate(&fx->transform));
  readout->stampTemplate = Ref<GameObject>(MakeStampTemplate(&fx->transform));
  // Our arena is about two thirds the size the default shakes were tuned for: scaled down so a
  // strong hit jolts the picture without throwing the ring out of view.
  h.sequence->cameraSizeDelta = kCameraSizeDelta;
  h.sequence->explosionDustShakeMagnitude = 0.35f;
  h.sequence->superZandokaMagnitude = 0.6f;
  h.shake->magnitude = 0.12f;

  h.zandokaTemplate = BuildZandokaTemplate(&h.root->transform);
  return h;
}

// ---- The test scene's director ----

void StagingDirector::Start() {
  // Without autoplay nothing runs by itself, and the caller starts the sequences it wants.
  if (autoplay) StartSequence(Demo());
}

void StagingDirector::PlayStrongHit() {
  // Counted before the audio source is looked up, so the count goes up even when there is nothing
  // to play through.
  ++strongHits;
  if (auto* src = GetComponent<AudioSource>()) {
    src->PlayOneShot(AudioClip::Load("assets/audio/sfx/strong_punch.ogg"));
    src->PlayOneShot(AudioClip::Load("assets/audio/sfx/destiny_hit.ogg"));
  }
}

void StagingDirector::PlayOneShot(std::shared_ptr<const AudioClip> clip) {
  // Counts requests, not sounds heard: a null clip or an absent source still adds one.
  ++oneShots;
  if (auto* src = GetComponent<AudioSource>(); src && clip) src->PlayOneShot(clip);
}

// Plays the turns in order, then the referee's verdict. The vector is taken by value so that it
// lives in the coroutine's frame across the awaits. An empty list goes straight to the verdict.
Sequence StagingDirector::PlayLevel(std::vector<TurnPlan> turns, InGameStates levelResult, bool strong) {
  auto* seq = GetComponent<InGameSequence>();
  if (!seq) co_return;
  const int n = static_cast<int>(turns.size());
  for (int i = 0; i < n; ++i) {
    bool last = i == n - 1;
    if (auto* l = seq->leftActorComponent.get()) l->ChangeCurrentAttack(turns[i].left);
    if (auto* r = seq->rightActorComponent.get()) r->ChangeCurrentAttack(turns[i].right);
    co_await seq->ParcialGameCourutine();
    bool strongTurn = strong && last;
    if (strongTurn) PlayStrongHit();
    // The last turn is finished with `levelResult`, whatever its own plan says. The final argument
    // is 0 for a single-turn level and otherwise the turn's number from 1, so three turns pass 1,
    // 2 and 3.
    co_await seq->FinishParcialGameRoutine(strongTurn, last ? levelResult : turns[i].result, n == 1 ? 0 : i + 1);
  }
  // The referee speaks in screen terms: the left fighter stands on the right with the controls there.
  InGameStates refereeState = levelResult;
  auto* l = seq->leftActorComponent.get();
  // With the left fighter at a positive x, a Win is announced as Lose and a Lose as Win. A draw
  // reads the same from both sides and is left alone.
  if (l && l->transform()->position().x > 0 && levelResult != InGameStates::Draw)
    refereeState = levelResult == InGameStates::Win ? InGameStates::Lose : InGameStates::Win;
  co_await seq->ResultCourutine(levelResult, refereeState);
  if (levelResult != InGameStates::Draw) co_await seq->FinalWait();
}

// Plays the super attack on a fresh copy of the inactive template, for the left fighter alone or
// for both.
Sequence StagingDirector::PlaySuperAttack(bool both) {
  auto* seq = GetComponent<InGameSequence>();
  GameObject* templ = nullptr;
  // The search has to include inactive objects, as the template is one. Copies are switched on
  // below, so a later search passes over those still active; if several inactive ones exist, the
  // last found is used.
  for (auto* t : World::Get().FindObjectsOfType<SuperZandoka>(true))
    if (!t->gameObject()->activeSelf()) templ = t->gameObject();
  if (!seq || !templ) co_return;
  if (auto* cpu = seq->rightActorComponent.get()) cpu->ShowPreAttack(false);
  GameObject* copy = Instantiate(templ, templ->transform.parent());
  copy->SetActive(true);
  // Held as Refs and tested again after each await, because the copy or a fighter may be destroyed
  // while the sequence is suspended.
  Ref<SuperZandoka> sz(copy->GetComponent<SuperZandoka>());
  Ref<CharacterInGameController> left = seq->leftActorComponent, right = seq->rightActorComponent;
  if (left && sz) co_await sz->Prepare(left.get(), 1);
  // Runs after the left fighter's preparation has ended, not alongside it; the second argument
  // tells the two apart as 1 and 2.
  if (both && right && sz) co_await sz->Prepare(right.get(), 2);
  if (sz) sz->Finish();
  if (both) co_await seq->FinishZandokaBothSides();
  else if (left) co_await seq->FinishZandokaOneSide(left.get());
}

// Undoes what the previous round left behind: referee and fighters reappear, the camera goes back,
// and only then is everyone set to stand. Either fighter may be absent.
void StagingDirector::ResetStage() {
  auto* seq = GetComponent<InGameSequence>();
  if (!seq) return;
  if (auto* r = seq->refereeComponent.get()) {
    r->Reappear();
    r->ResetPosition();
  }
  for (auto* f : {seq->leftActorComponent.get(), seq->rightActorComponent.get()})
    if (f) f->Reappear();
  seq->TransformCamera(0, 0, 0, seq->cameraChangesTime, false);
  seq->ResetToStand();
}

// Repeats until the sequence is stopped, or ends at once if the host has no InGameSequence. The
// waits at both ends of a round make the loop yield even when a round has nothing to play.
Sequence StagingDirector::Demo() {
  auto* seq = GetComponent<InGameSequence>();
  for (int round = 0; seq; ++round) {
    ResetStage();
    if (auto* a = FindObjectOfType<ArenaController>()) a->Config();
    co_await Wait(1.f);
    // Plans are made outside the awaits: GCC 12 cannot keep brace lists alive in a coroutine frame.
    std::vector<TurnPlan> plan;
    InGameStates result = InGameStates::Win;
    bool strong = false;
    // Rounds cycle through a one-turn win, a level won two turns to one, a strong-hit loss, a draw
    // and a super attack.
    switch (round % 5) {
      case 0: plan.push_back({Attacks::Rock, Attacks::Scissors, InGameStates::Win}); break;
      case 1:
        plan.push_back({Attacks::Paper, Attacks::Rock, InGameStates::Win});
        plan.push_back({Attacks::Paper, Attacks::Scissors, InGameStates::Lose});
        plan.push_back({Attacks::MagicWand, Attacks::Rock, InGameStates::Win});
        break;
      case 2:
        plan.push_back({Attacks::Scissors, Attacks::Rock, InGameStates::Lose});
        result = InGameStates::Lose;
        strong = true;
        break;
      case 3:
        plan.push_back({Attacks::Rock, Attacks::Rock, InGameStates::Draw});
        result = InGameStates::Draw;
        break;
      default: break;
    }
    // Only the fifth kind of round leaves the plan empty. Rounds 4 and 14 show the left fighter's
    // super attack, rounds 9 and 19 the one from both sides.
    if (plan.empty()) co_await PlaySuperAttack(round % 10 == 9);
    else co_await PlayLevel(std::move(plan), result, strong);
    co_await Wait(1.f);
  }
}

StageHandles BuildStagingTestScene(bool autoplay) {
  auto* host = GameObject::Create("StagingDirector");
  StageOptions options;
  options.sequenceHost = host;
  StageHandles h = BuildStage(options);
  // The host had to exist before the stage, so it joins the root only now; from here on it moves
  // and is destroyed with the stage.
  host->transform.SetParent(&h.root->transform);
  host->AddComponent<AudioSource>()->playOnAwake = false;
  auto* director = host->AddComponent<StagingDirector>();
  // Has to be set before the director's Start runs, which reads it once.
  director->autoplay = autoplay;
  // The left fighter is the player's: his hand is never previewed.
  if (h.left) h.left->control = true;
  return h;
}

}  // namespace staging
