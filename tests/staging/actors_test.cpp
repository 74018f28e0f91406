// The fighter, the referee's countdown and announcements, the arena's crowd, the shake and the
// self-removing effects, on the real stage.
#include <cmath>
#include <map>

#include "fixture.h"
#include "engine/audio/audio_source.h"
#include "engine/platform.h"
#include "engine/render/canvas.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text.h"
#include "staging/change_attack_fill_bar.h"
#include "staging/effect_templates.h"
#include "staging/fighter_setup.h"
#include "staging/roster/fighter_rig.h"

namespace st {
namespace {

int Copies() {
  int n = 0;
  for (auto& o : World::Get().objects())
    if (!o->IsDestroyed() && o->name == "AttackCopy") ++n;
  return n;
}

GameObject* FindCopy() {
  for (auto& o : World::Get().objects())
    if (!o->IsDestroyed() && o->name == "AttackCopy") return o.get();
  return nullptr;
}

// The countdown is a beat: every number lands at the same place with a pulse, rocks a little in
// turn, grows and heats up towards the last second, gives way to the next, and all go the moment
// the referee leaves his stand.
TEST_F(StagingTest, CountdownNumbersLandOnTheSpotGrowTowardsTheLastAndGoWhenTheHandsAreCalled) {
  Build();
  Referee* r = h.referee;
  struct Seen {
    Ref<GameObject> bubble;
    float rotation = 99, digitRotation = 99;
    int order = 0;
    std::string text;
    Ref<Text> digit;
    float landedScale = 0;
  };
  auto live = [] { return Alive([](GameObject* o) { return o->name.rfind("Bubble", 0) == 0; }); };
  const Vec3 spot = r->dialogBubble->transform.position();
  std::map<int, Seen> seen;
  std::map<int, float> restScale;
  for (int s = 3; s >= 1; --s) {
    r->Step(s);
    Frames(1);
    for (auto& o : World::Get().objects())
      if (!o->IsDestroyed() && o->name == "Bubble" + std::to_string(s))
        seen[s] = {Ref<GameObject>(o.get()), o->transform.localRotation,
                   o->GetComponentInChildren<Text>(true)->transform()->rotation(),
                   o->GetComponent<SpriteRenderer>()->sortingOrder, o->GetComponentInChildren<Text>(true)->text,
                   Ref<Text>(o->GetComponentInChildren<Text>(true)), o->transform.localScale.x};
    EXPECT_EQ(live(), 1) << "one number at a time, at " << s;
    RunSeconds(s > 1 ? 0.99f : 0.5f);
    ASSERT_TRUE(seen[s].bubble) << s;
    // Settled where it landed, on the spot, after its pulse.
    EXPECT_NEAR(seen[s].bubble->transform.position().x, spot.x, 1e-4) << s;
    EXPECT_NEAR(seen[s].bubble->transform.position().y, spot.y, 1e-4) << s;
    restScale[s] = seen[s].bubble->transform.localScale.x;
    EXPECT_GT(seen[s].landedScale, restScale[s] * 1.2f) << "the pulse at " << s;
    // Faded in, the digit is dark on a white bubble, white on the red of the last second.
    if (s == 3) {
      EXPECT_EQ(seen[3].digit->color, r->numberColor);
      EXPECT_EQ(seen[3].bubble->GetComponent<SpriteRenderer>()->color, r->colorBase);
    }
  }
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[3].rotation, -r->rotationBase);
  EXPECT_EQ(seen[2].rotation, r->rotationBase);
  EXPECT_EQ(seen[1].rotation, 0.f);
  for (auto& [step, bubble] : seen) EXPECT_NEAR(bubble.digitRotation, 0.f, 1e-3) << step;
  EXPECT_GT(seen[1].order, seen[2].order);
  EXPECT_EQ(seen[3].text, "3");
  EXPECT_EQ(seen[1].text, "1");
  // Rising tension: bigger and hotter towards the last second.
  EXPECT_LT(restScale[3], restScale[2]);
  EXPECT_LT(restScale[2], restScale[1]);
  EXPECT_EQ(seen[1].bubble->GetComponent<SpriteRenderer>()->color, r->colorLast);
  EXPECT_EQ(seen[1].digit->color, r->numberColorLast);
  // The hands are called: the number goes at once.
  r->ChangeState(InGameStates::Charge);
  Frames(1);
  EXPECT_EQ(live(), 0);
  EXPECT_FALSE(seen[1].bubble);
  // Left alone, a number fades after its time; the rocking carries over to the next countdown.
  r->ChangeState(InGameStates::Stand);
  Frames(1);
  EXPECT_EQ(r->nextDialogDirection, 1);
  r->Step(5);
  RunSeconds(r->timeToMoveWait + r->timeToFadeOut + 0.1f);
  EXPECT_EQ(live(), 0);
  r->Step(4);
  EXPECT_EQ(r->nextDialogDirection, 0);
}

TEST_F(StagingTest, AnnouncementShowsTheTextForASecondAndVibrates) {
  Build();
  int vib = Platform::VibrationCount();
  double t = Run(h.referee, h.referee->Announcement("Triple"), [&] {
    if (Time::time < 0.5) {
      EXPECT_TRUE(h.referee->announcement->activeSelf());
      EXPECT_EQ(h.referee->announcementText->text, "Triple match!");
    }
  });
  EXPECT_NEAR(t, 1.0, 1e-4);
  EXPECT_FALSE(h.referee->announcement->activeSelf());
  EXPECT_EQ(Platform::VibrationCount(), vib + 1);
  StoredPreferences::SetVibrate(false);
  Run(h.referee, h.referee->Announcement("Trust"));
  EXPECT_EQ(Platform::VibrationCount(), vib + 1);
}

TEST_F(StagingTest, RefereeSoundsOncePerStateButTicksEveryCountdownSecond) {
  Build();
  Referee* r = h.referee;
  r->state = InGameStates::Stand;
  Frames(1);
  r->PlaySFX();
  EXPECT_FALSE(r->playedStateSFX);  // Stand ticks again next time
  r->state = InGameStates::Attack;
  Frames(1);
  r->PlaySFX();
  EXPECT_TRUE(r->playedStateSFX);
  r->ToggleBackup(false);
  EXPECT_EQ(r->backup->GetComponent<SpriteRenderer>()->color.a, 0.f);
  EXPECT_FALSE(r->backup->IsDestroyed());
  r->ToggleBackup(true);
  EXPECT_EQ(r->backup->GetComponent<SpriteRenderer>()->color.a, 1.f);
}

TEST_F(StagingTest, AttackThrowsADriftingHandCopyUnlessHiddenOrCharging) {
  Build();
  CharacterInGameController* f = h.left;
  f->ChangeCurrentAttack(Attacks::Paper);
  f->ChangeState(InGameStates::Attack);
  EXPECT_EQ(f->attackDisplayer()->GetComponent<SpriteRenderer>()->sprite, f->paaSpr);
  ASSERT_EQ(Copies(), 1);
  GameObject* copy = FindCopy();
  Vec3 start = copy->transform.position();
  RunSeconds(1.0f);
  ASSERT_FALSE(copy->IsDestroyed());
  EXPECT_GT(copy->transform.position().x, start.x);  // forwards for a fighter facing right
  EXPECT_GT(copy->transform.position().y, start.y);
  RunSeconds(0.6f);
  EXPECT_LT(copy->GetComponent<SpriteRenderer>()->color.a, 0.05f);  // faded after 1.5 s
  RunSeconds(0.5f);
  EXPECT_EQ(Copies(), 0);  // the end of the drift removed it at 2 s

  // Invisible: the picture is set but nothing is thrown.
  f->Disappear();
  f->ChangeCurrentAttack(Attacks::Scissors);
  f->ChangeState(InGameStates::Attack);
  EXPECT_EQ(f->attackDisplayer()->GetComponent<SpriteRenderer>()->sprite, f->chookiSpr);
  EXPECT_EQ(Copies(), 0);
  f->Reappear();
  // Charging the super attack: no copy; the attack voice is the third shout.
  f->superZandokaActive = true;
  f->ChangeState(InGameStates::Attack);
  EXPECT_EQ(Copies(), 0);
  Frames(1);
  f->playedStateSFX = false;
  f->PlaySFX();
  EXPECT_FALSE(f->superZandokaActive);
}

TEST_F(StagingTest, TheOpponentsMagicWandDropsTheHandCopyWithASpin) {
  Build();
  h.left->ChangeCurrentAttack(Attacks::MagicWand);
  h.right->ChangeCurrentAttack(Attacks::Rock);
  Run(director, h.sequence->FinishParcialGameRoutine(false, InGameStates::Win, 0));
  // Only the right fighter's copy falls.
  GameObject* falling = nullptr;
  RunSeconds(0.6f);  // 1.1 s after the throw
  for (auto& o : World::Get().objects())
    if (!o->IsDestroyed() && o->name == "AttackCopy" && o->GetComponent<Rigidbody2D>()) falling = o.get();
  ASSERT_NE(falling, nullptr);
  EXPECT_EQ(Alive([](GameObject* o) { return o->name == "AttackCopy" && o->GetComponent<Rigidbody2D>(); }), 1);
  float y0 = falling->transform.position().y;
  RunSeconds(0.5f);
  EXPECT_LT(falling->transform.position().y, y0 - 0.3f);
  EXPECT_NE(falling->GetComponent<Rigidbody2D>()->angularVelocity(), 0.f);
  RunSeconds(0.9f);
  Ref<GameObject> drop(falling);  // the copy is freed once it has faded: watch it through a handle
  EXPECT_TRUE(drop && !drop->IsDestroyed());  // still fading: 2 s from the drop
  RunSeconds(0.7f);
  EXPECT_TRUE(!drop || drop->IsDestroyed() || drop->GetComponent<SpriteRenderer>()->color.a < 1e-3f);
  EXPECT_FALSE(h.left->attackHasGravity || h.right->attackHasGravity);
}

TEST_F(StagingTest, PreviewAndMaskFollowControl) {
  Build();
  CharacterInGameController* cpu = h.right;
  CharacterInGameController* player = h.left;  // control is set on the player's fighter
  player->ChangeCurrentAttack(Attacks::Rock);
  player->ChangeState(InGameStates::Stand);
  EXPECT_FALSE(player->preAttackDisplayer()->activeSelf());
  cpu->ChangeCurrentAttack(Attacks::Scissors);
  EXPECT_TRUE(cpu->preAttackDisplayer()->activeSelf());
  auto* pre = cpu->preAttackDisplayer()->GetComponent<SpriteRenderer>();
  EXPECT_EQ(pre->sprite, cpu->chookiSpr);
  cpu->Illuminati();
  EXPECT_EQ(pre->sprite, cpu->illuminatiSpr);
  cpu->ChangeCurrentAttack(Attacks::Paper);
  EXPECT_EQ(pre->sprite, cpu->illuminatiSpr);
  // A tap outside Stand does nothing; in Stand it lifts the mask.
  cpu->ChangeState(InGameStates::Charge);
  EXPECT_FALSE(cpu->AcceptsClicks());
  cpu->OnPointerClick();
  EXPECT_TRUE(cpu->illuminati);
  cpu->ChangeState(InGameStates::Stand);
  ASSERT_TRUE(cpu->AcceptsClicks());
  cpu->OnPointerClick();
  EXPECT_FALSE(cpu->illuminati);
  EXPECT_EQ(pre->sprite, cpu->paaSpr);
  // The change bar fills over the given time and hides with the preview.
  auto* bar = cpu->fillBar();
  ASSERT_NE(bar, nullptr);
  double t = Run(cpu, cpu->FillChangeAttack(0.5f));
  EXPECT_NEAR(t, 0.5, 1e-4);
  EXPECT_NEAR(bar->fillImage->fillAmount, 1.f, 1e-4);
  cpu->ShowPreAttack(false);
  EXPECT_FALSE(bar->gameObject()->activeSelf());
}

TEST_F(StagingTest, OnlineHandCodesAndTheMinusOneDraw) {
  Build();
  CharacterInGameController* f = h.right;
  struct Case {
    int code;
    Attacks want;
  };
  for (Case c : {Case{0, Attacks::Rock}, Case{1, Attacks::Paper}, Case{2, Attacks::Scissors}, Case{3, Attacks::MagicWand},
                 Case{4, Attacks::Rock}, Case{9, Attacks::Rock}}) {
    f->ChangeCurrentAttack(c.code);
    EXPECT_EQ(f->GetCurrentAttack(), c.want) << c.code;
  }
  std::map<Attacks, int> seen;
  const int n = 5000;
  for (int i = 0; i < n; ++i) {
    f->ChangeCurrentAttack(-1);
    ++seen[f->GetCurrentAttack()];
  }
  EXPECT_NEAR(seen[Attacks::Rock] / double(n), 0.4, 0.03);
  for (Attacks a : {Attacks::Paper, Attacks::Scissors, Attacks::MagicWand}) EXPECT_NEAR(seen[a] / double(n), 0.2, 0.03);
}

TEST_F(StagingTest, AnInvisibleFightersAttackVoiceFadesOut) {
  Build();
  auto* src = h.left->audioSource();
  src->volume = 0.3f;
  h.left->Disappear();
  h.left->ChangeCurrentAttack(Attacks::Rock);
  h.left->ChangeState(InGameStates::Attack);
  Frames(1);
  h.left->PlaySFX();
  RunSeconds(0.25f);
  EXPECT_NEAR(src->volume, 0.f, 1e-4);
  EXPECT_EQ(h.left->GetState(), InGameStates::Attack);  // visibility never touches the state
}

TEST_F(StagingTest, FightersAndTheRefereeSpeakAtTheStoredEffectVolume) {
  Prefs::SetFloat(StoredPreferences::SFX_MASTER_VOLUME, 0.f);
  Build();
  for (auto* f : {h.left, h.right}) EXPECT_FLOAT_EQ(f->audioSource()->volume, 0.f) << f->GetIdentifier();
  auto* refereeSource = h.referee->GetComponent<AudioSource>();
  EXPECT_FLOAT_EQ(refereeSource->volume, 0.f) << "the referee";
  // A change in the options reaches them at the next stand-up.
  Prefs::SetFloat(StoredPreferences::SFX_MASTER_VOLUME, 0.3f);
  h.left->ChangeState(InGameStates::Stand);
  EXPECT_FLOAT_EQ(h.left->audioSource()->volume, 0.3f);
}

TEST_F(StagingTest, TheLoserOfAStrongHitGetsItsVoiceBack) {
  // Between levels the single mode stands the fighters up; the online match brings its
  // player's fighter back without standing it up.
  for (bool standUp : {true, false}) {
    SCOPED_TRACE(standUp ? "stood up" : "brought back");
    Prefs::SetFloat(StoredPreferences::SFX_MASTER_VOLUME, 0.3f);
    Build();
    Run(director, director->PlayLevel({staging::TurnPlan{Attacks::Rock, Attacks::Scissors, InGameStates::Win}},
                                      InGameStates::Win, true));
    ASSERT_TRUE(h.right->isDisappeared);
    ASSERT_NEAR(h.right->audioSource()->volume, 0.f, 1e-4) << "the vanished loser's shout faded out";
    if (standUp)
      director->ResetStage();
    else
      h.right->Reappear();
    RunSeconds(0.5f);
    EXPECT_FLOAT_EQ(h.right->audioSource()->volume, 0.3f);
    TearDown();
    SetUp();
  }
}

TEST_F(StagingTest, LandingsRaiseDust) {
  Build();
  RunSeconds(0.5f);
  int before = AliveWith<DustParticle>();
  h.left->GetComponent<Rigidbody2D>()->SetVelocity({0, 2.5f});
  h.arena->Jump(1);
  RunSeconds(0.8f);
  int landed = AliveWith<DustParticle>() - before;
  EXPECT_GE(landed, 2);  // the fighter and at least one spectator came down on their floors
}

TEST_F(StagingTest, CrowdShuffleAndJump) {
  Build();
  ArenaController* a = h.arena;
  ASSERT_EQ(a->crowd.size(), 14u);
  for (int round = 0; round < 20; ++round) {
    a->Config();
    int on = 0;
    for (auto& s : a->crowd) on += s->activeSelf();
    EXPECT_GE(on, 1);
    EXPECT_LE(on, 14);
    EXPECT_GE(a->colorIndex(), 0);
    EXPECT_LT(a->colorIndex(), 6);
    // Spacing with maxDistance 1: 3, −3, 3, −4, 4, −5, …
    const float want[] = {3, -3, 3, -4, 4, -5, 5, -6, 6, -7, 7, -8, 8, -9};
    for (int i = 0; i < 14; ++i) EXPECT_EQ(a->crowd[i]->transform.localPosition.x, want[i]) << i;
  }
  for (auto& s : a->crowd) s->SetActive(true);
  Frames(2);
  a->Jump(3);
  for (auto& b : a->crowdRigidBoy) {
    EXPECT_GE(b->velocity().y, 4.5f - 1e-4f);
    EXPECT_LE(b->velocity().y, 7.5f + 1e-4f);
  }
  // Even the super attack's leap keeps every fan below the HUD along the top of the view.
  float highest = -100;
  for (int i = 0; i < 90; ++i) {
    Frames(1);
    for (auto& b : a->crowdRigidBoy)
      if (b->gameObject()->activeInHierarchy())
        if (auto* sr = b->GetComponent<SpriteRenderer>()) highest = std::max(highest, sr->bounds().y + sr->bounds().h);
  }
  const float viewTop = h.camera->transform()->position().y + h.camera->orthographicSize;
  EXPECT_LT(highest, viewTop - 0.18f * 2 * h.camera->orthographicSize);
  ArenaController empty;
  empty.ShuffleCrowd();  // nothing to do, nothing breaks
}

TEST_F(StagingTest, ShakeKeepsItsFirstPositionAndStopsCleanly) {
  Build();
  Shake* s = Shake::Find();
  Vec3 home = h.camera->transform()->localPosition;
  s->StopIt();  // nothing running: nothing changes
  EXPECT_EQ(h.camera->transform()->localPosition, home);
  s->ShakeIt(0);
  Frames(1);
  Vec3 moved = h.camera->transform()->localPosition;
  EXPECT_LE(std::hypot(moved.x - home.x, moved.y - home.y), s->magnitude + 1e-4f);
  s->ShakeIt(3.f);  // already shaking: the position stays, the radius changes
  EXPECT_EQ(s->cameraInitialPosition, home);
  EXPECT_EQ(s->customMagnitude, 3.f);
  Time::timeScale = 0.5f;
  Vec3 held = h.camera->transform()->localPosition;
  Frames(3);
  EXPECT_EQ(h.camera->transform()->localPosition, held);
  EXPECT_TRUE(s->isShaking);
  Time::timeScale = 1.f;
  s->StopIt();
  EXPECT_EQ(h.camera->transform()->localPosition, home);
  EXPECT_EQ(s->customMagnitude, 0.f);
  // A second Shake removes itself.
  Ref<Shake> extra(GameObject::Create("Shake2")->AddComponent<Shake>());
  Frames(1);
  EXPECT_TRUE(!extra || extra->gameObject()->IsDestroyed() || Shake::_this != extra.get());
  EXPECT_EQ(Shake::Find(), s);
}

TEST_F(StagingTest, EffectsRemoveThemselvesAfterThreeTimesTheirDuration) {
  Build();
  GameObject* templ = staging::MakeDustTemplate(nullptr);
  templ->GetComponent<ParticleSystem>()->duration = 0.5f;
  GameObject* fx = Instantiate(templ);
  fx->SetActive(true);
  auto* d = fx->GetComponent<DustParticle>();
  d->SetSpeed(-3.f);
  d->SetXScaleMultiplier(-1);
  EXPECT_EQ(d->dustSystem()->startSpeed.min, 3.f);
  EXPECT_EQ(d->dustSystem()->shapeScale.x, -1.f);
  d->Play();
  Ref<GameObject> effect(fx);  // freed once it has removed itself
  RunSeconds(1.4f);
  EXPECT_TRUE(effect && !effect->IsDestroyed());
  RunSeconds(0.2f);
  EXPECT_TRUE(!effect || effect->IsDestroyed());
  // A burst that picks between two colours keeps white as the other.
  GameObject* charge = Instantiate(staging::MakeChargeTemplate(nullptr));
  auto* g = charge->GetComponent<GeneralParticle>();
  g->SetColor(Color(1, 0, 0, 1));
  EXPECT_EQ(g->generalSystem()->startColor.a, Color(1, 0, 0, 1));
  EXPECT_EQ(g->generalSystem()->startColor.b, Color::White());
}

TEST_F(StagingTest, EarnedPowerNoticeRisesAndGoes) {
  Build();
  double t = 0;
  GameObject* notice = nullptr;
  t = Run(h.left, h.left->ShowGetSuperPower(SuperPowers::MagicWand), [&] {
    if (!notice)
      for (auto& o : World::Get().objects())
        if (!o->IsDestroyed() && o->activeInHierarchy() && o->name == "SuperPowerNotice") notice = o.get();
  });
  EXPECT_NEAR(t, 1.4, 1e-4);
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(notice->GetComponent<SpriteRenderer>()->sprite, h.left->magicWand);
  RunSeconds(0.7f);
  EXPECT_EQ(Alive([](GameObject* o) { return o->name == "SuperPowerNotice"; }), 0);
}

// The fight camera shows about 159 reference pixels per world unit at rest, and more in its zooms:
// a stage picture rasterized coarser than that is magnified, and soft, before any zoom. Checked on
// every sprite of the stage, templates included, and on the hands, mask and power pictures the
// fighters swap in. (The sky and the clouds are soft backdrops and the impact's flash a soft glow,
// stretched on purpose; the rig's parts are rasterized by the rig and stretch with its clips.)
TEST_F(StagingTest, StagePicturesAreRasterizedAtLeastAsFineAsTheFightCameraShowsThem) {
  Build();
  const float shown = Renderer::kReferenceHeight / (2 * staging::kCameraSize);
  auto check = [&](const std::string& moment) {
    for (auto& o : World::Get().objects()) {
      if (o->IsDestroyed()) continue;
      auto* sr = o->GetComponent<SpriteRenderer>();
      if (!sr || !sr->sprite || o->GetComponent<roster::RigPart>() || o->GetComponent<roster::FighterRig>() ||
          o->name == "FXImpactFlash")
        continue;
      Rect drawn = sr->localBounds();
      Vec2 scale = sr->transform()->lossyScale();
      Vec2 pixels = sr->sprite.size();
      float perUnit = std::min(pixels.x / (drawn.w * std::abs(scale.x)), pixels.y / (drawn.h * std::abs(scale.y)));
      EXPECT_GE(perUnit, shown) << moment << ": " << o->name << " (" << sr->sprite.name << ")";
    }
  };
  check("built");
  for (Attacks a : {Attacks::Rock, Attacks::Paper, Attacks::Scissors, Attacks::MagicWand}) {
    for (auto* f : {h.left, h.right}) {
      f->ChangeState(InGameStates::Stand);
      f->ChangeCurrentAttack(a);
      f->ChangeState(InGameStates::Attack);  // the hand shown, and its drifting copy
    }
    Frames(2);
    check("hand " + std::to_string(static_cast<int>(a)));
  }
  h.right->ChangeState(InGameStates::Stand);
  h.right->Illuminati();
  check("mask");
  for (SuperPowers p : {SuperPowers::TimeMaster, SuperPowers::MagicWand, SuperPowers::Zandoka})
    h.left->StartSequence(h.left->ShowGetSuperPower(p));
  Frames(2);
  check("notices");
}

// The earned-power notice stands over the head the way the next-hand preview does: clear of hair
// and hats (youngman's hat stands half a unit above his height).
TEST_F(StagingTest, TheNoticeAndThePreviewStandClearOfHairAndHats) {
  for (const auto& id : roster::CharacterIds()) {
    if (id == "referee") continue;
    auto* f = staging::BuildEquippedFighter(id, nullptr);
    ASSERT_NE(f, nullptr) << id;
    auto* c = f->GetComponent<CharacterInGameController>();
    const float top = roster::HeadTop(id);
    EXPECT_GE(top, roster::FigureHeight(id)) << id;
    auto* notice = c->superAttackTemplate->GetComponent<SpriteRenderer>();
    EXPECT_GE(c->superAttackPosition.y + notice->localBounds().y, top) << id;
    auto* pre = f->transform.Find("PreAttack")->gameObject()->GetComponent<SpriteRenderer>();
    EXPECT_GE(pre->transform()->localPosition.y + pre->localBounds().y, top) << id;
  }
  EXPECT_GT(roster::HeadTop("youngman"), roster::FigureHeight("youngman") + 0.4f);
}

}  // namespace
}  // namespace st
