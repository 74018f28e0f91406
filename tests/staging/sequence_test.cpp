// The fight sequence over whole levels: timings, camera steps, knock-backs, vanishing losers,
// speed lines, the verdict, both super attack finishes and the referee's toing.
#include <cmath>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/render/particle_system.h"
#include "fixture.h"
#include "staging/impact_frame.h"
#include "staging/roster/fighter_rig.h"
#include "staging/super_zandoka.h"

namespace st {
namespace {

using staging::TurnPlan;

// Builds a one-turn level. The result here belongs to the turn alone; PlayLevel takes the level's
// own result as a separate argument.
std::vector<TurnPlan> OneTurn(Attacks l, Attacks r, InGameStates result) { return {TurnPlan{l, r, result}}; }

// Plays a plain decided level with the strong flag off, sampling the camera and the right fighter
// while it runs, then checks the states it leaves behind.
TEST_F(StagingTest, OneTurnDecidedLevelTakes325SecondsAndNeverMovesTheCamera) {
  Build();
  Camera* cam = h.camera;
  const float size = cam->orthographicSize;
  bool moved = false;
  float rightX0 = h.right->transform()->position().x;
  float maxRightX = rightX0;
  double t = Run(director, director->PlayLevel(OneTurn(Attacks::Rock, Attacks::Scissors, InGameStates::Win), InGameStates::Win, false), [&] {
    // Latches on exact inequality, so even a tiny camera move that is undone before the level ends
    // still fails the test.
    moved |= cam->orthographicSize != size || cam->transform()->localRotation != 0;
    // Keeps the furthest point reached, so the knock-back shows even if the fighter is no longer
    // there at the end.
    maxRightX = std::max(maxRightX, h.right->transform()->position().x);
  });
  // The totals in these tests fit 1.75 s a turn plus an ending: 1.75 + 1.5 = 3.25 here, and 3 ×
  // 1.75 + 1.5 = 6.75 for three turns.
  EXPECT_NEAR(t, 3.25, 1e-4);
  EXPECT_FALSE(moved);
  EXPECT_EQ(h.left->GetState(), InGameStates::Win);
  EXPECT_EQ(h.right->GetState(), InGameStates::Lose);
  EXPECT_EQ(h.referee->state, InGameStates::Win);
  // The beaten right fighter was pushed back, towards +x, and nobody vanished.
  EXPECT_GT(maxRightX, rightX0 + 0.1f);
  EXPECT_FALSE(h.left->isDisappeared || h.right->isDisappeared);
  EXPECT_EQ(director->strongHits, 0);
}

// The impact frame holds the poses for a moment inside the clash (the clash still takes its
// 0.5 s) and throws sparks in the winner's colour; however it ends, the poses move again.
TEST_F(StagingTest, TheImpactFrameHoldsThePosesInsideTheClashAndLetsGoWhateverEndsIt) {
  Build();
  auto* seq = h.sequence;
  auto* impact = seq->GetComponent<ImpactFrame>();
  ASSERT_NE(impact, nullptr);
  Animator* animators[] = {h.left->GetComponent<Animator>(), h.right->GetComponent<Animator>()};
  // The clash routine is run directly here, without PlayLevel, so the test gives both fighters
  // their attacks itself.
  h.left->ChangeCurrentAttack(Attacks::Rock);
  h.right->ChangeCurrentAttack(Attacks::Scissors);
  double held = 0;
  // Stays clear if no burst is ever seen, so missing sparks do not pass for the winner's colour.
  engine::Color sparks = engine::Color::Clear();
  double t = Run(seq, seq->FinishParcialGameRoutine(false, InGameStates::Win, 0), [&] {
    // Adds one frame's time only while both animators are stopped. Counting in whole frames is why
    // the check below allows two frames of slack.
    if (animators[0]->speed == 0 && animators[1]->speed == 0) held += kDt;
    // The burst is looked up by name during the run, because it need not outlive the clash; the
    // last colour seen is kept.
    for (auto& o : World::Get().objects())
      if (!o->IsDestroyed() && o->activeInHierarchy() && o->name == "FXImpactBurst")
        sparks = o->GetComponent<ParticleSystem>()->startColor.a;
  });
  EXPECT_NEAR(t, 0.5, 1e-4);
  EXPECT_NEAR(held, impact->hitStopTime, 2 * kDt);
  for (auto* a : animators) EXPECT_EQ(a->speed, 1.f);
  EXPECT_EQ(sparks, roster::SignatureColor(h.left->GetIdentifier())) << "the left fighter won";
  // With a white signature colour, the match above could not tell tinted sparks from plain white
  // ones.
  ASSERT_NE(sparks, engine::Color::White());

  // Cut short while the poses are held: the scene's controller stops everything at once.
  impact->Strike({0, 1}, engine::Color::White(), ImpactFrame::Weight::Strong, {animators[0], animators[1]});
  RunSeconds(impact->contactTime + 0.03f);
  // A precondition for what follows: unless the poses are really held at this moment, finding
  // speed 1 after the stop would prove nothing.
  ASSERT_EQ(animators[0]->speed, 0.f);
  impact->StopAllSequences();
  for (auto* a : animators) EXPECT_EQ(a->speed, 1.f);
}

// Follows the camera through a level of three turns. The size and tilt are recorded once per clash
// and compared with the expected steps afterwards.
TEST_F(StagingTest, ThreeTurnLevelStepsTheCameraAndComesBackIn675Seconds) {
  Build();
  Camera* cam = h.camera;
  const float S = cam->orthographicSize;
  std::vector<TurnPlan> turns = {{Attacks::Rock, Attacks::Scissors, InGameStates::Win},
                                 {Attacks::Rock, Attacks::Paper, InGameStates::Lose},
                                 {Attacks::Paper, Attacks::Rock, InGameStates::Win}};
  // Sampled at the end of each clash (when the referee turns to Wait).
  std::vector<std::pair<float, float>> steps;
  // Starting from the referee's present state means that only a real change to Wait is recorded,
  // not a Wait that was already there.
  InGameStates last = h.referee->state;
  double t = Run(director, director->PlayLevel(turns, InGameStates::Win, false), [&] {
    // Records on the change into Wait, not on every frame spent in it, so three clashes give
    // exactly three entries.
    if (h.referee->state == InGameStates::Wait && last != InGameStates::Wait)
      steps.emplace_back(cam->orthographicSize, cam->transform()->localRotation);
    last = h.referee->state;
  });
  EXPECT_NEAR(t, 6.75, 1e-4);
  ASSERT_EQ(steps.size(), 3u);
  // The view narrows by one more cameraSizeDelta at each of the first two clashes while the tilt
  // flips from -10 to 10; the third clash brings both back to the start.
  EXPECT_NEAR(steps[0].first, S - h.sequence->cameraSizeDelta, 1e-4);
  EXPECT_NEAR(steps[0].second, -10.f, 1e-4);
  EXPECT_NEAR(steps[1].first, S - 2 * h.sequence->cameraSizeDelta, 1e-4);
  EXPECT_NEAR(steps[1].second, 10.f, 1e-4);
  EXPECT_NEAR(steps[2].first, S, 1e-4);
  EXPECT_NEAR(steps[2].second, 0.f, 1e-4);
  EXPECT_NEAR(cam->orthographicSize, S, 1e-4);
  EXPECT_NEAR(cam->transform()->localRotation, 0.f, 1e-4);
}

// Plays levels with the strong flag on, for either loser and for one or three turns. Peaks are
// gathered during the run, since the effects and the referee's hop are over by its end.
TEST_F(StagingTest, StrongHitMakesTheLoserVanishUnderTwoSpeedLineEffects) {
  struct Case {
    int turns;
    InGameStates result;
  };
  for (Case c : {Case{1, InGameStates::Lose}, Case{1, InGameStates::Win}, Case{3, InGameStates::Win}}) {
    SCOPED_TRACE(testing::Message() << c.turns << " turns, result " << static_cast<int>(c.result));
    Build();
    // The turns always say Win, even in the case whose level result is Lose. That case expects the
    // left fighter to vanish, so the level's result decides the loser, not the turn's.
    std::vector<TurnPlan> turns(c.turns, TurnPlan{Attacks::Rock, Attacks::Scissors, InGameStates::Win});
    int maxLines = 0;
    float refereeTop = h.referee->transform()->position().y;
    Run(director, director->PlayLevel(turns, c.result, true), [&] {
      maxLines = std::max(maxLines, AliveWith<AnimeSpeedParticle>());
      refereeTop = std::max(refereeTop, h.referee->transform()->position().y);
    });
    // Results are told from the left fighter's side: Win means the right one lost and must vanish.
    auto* loser = c.result == InGameStates::Win ? h.right : h.left;
    auto* winner = c.result == InGameStates::Win ? h.left : h.right;
    EXPECT_TRUE(loser->isDisappeared);
    EXPECT_EQ(loser->body()->color.a, 0.f);
    EXPECT_FALSE(winner->isDisappeared);
    // One even for the three-turn level: only its final clash counts as a strong hit.
    EXPECT_EQ(director->strongHits, 1);
    // The last clash alone shows two effects; a three-turn level's earlier zooms each showed one
    // that is gone by then.
    EXPECT_EQ(maxLines, 2);
    EXPECT_GT(refereeTop, h.referee->transform()->localPosition.y + 0.3f);  // the referee hopped high
    // Gives the next case a fresh stage. SetUp comes last so that the fixture is ready again for
    // the TearDown that GoogleTest runs after the test body.
    TearDown();
    SetUp();
  }
}

// Compares the peak upward speeds of the two bodies, which must be nearly equal, and checks that a
// draw leaves nobody in a winning or losing state.
TEST_F(StagingTest, DrawHopsBothFightersAlikeAndStandsEveryoneUp) {
  Build();
  float maxVl = 0, maxVr = 0;
  auto* lb = h.left->GetComponent<Rigidbody2D>();
  auto* rb = h.right->GetComponent<Rigidbody2D>();
  double t = Run(director, director->PlayLevel(OneTurn(Attacks::Rock, Attacks::Rock, InGameStates::Draw), InGameStates::Draw, false), [&] {
    maxVl = std::max(maxVl, lb->velocity().y);
    maxVr = std::max(maxVr, rb->velocity().y);
  });
  // One turn of 1.75 s plus a 1 s ending, half a second shorter than the ending of a decided
  // level.
  EXPECT_NEAR(t, 1.75 + 1.0, 1e-4);
  EXPECT_GT(maxVl, 1.5f);
  EXPECT_NEAR(maxVl, maxVr, 1e-3);
  EXPECT_EQ(h.left->GetState(), InGameStates::Stand);
  EXPECT_EQ(h.right->GetState(), InGameStates::Stand);
  EXPECT_EQ(h.referee->state, InGameStates::Stand);
}

// Plays one level that the left fighter loses and one that the right fighter loses, for both
// control positions, and compares the direction in which the loser is pushed.
TEST_F(StagingTest, ControlPositionOneReversesThePushes) {
  for (int position : {0, 1}) {
    SCOPED_TRACE(position);
    // Must come before Build: changed afterwards, the setting would not reach forceFactor for this
    // stage.
    StoredPreferences::SetControlPosition(position);  // read when the scene starts
    Build();
    EXPECT_EQ(h.sequence->forceFactor, position == 1 ? -1 : 1);
    float l0 = h.left->transform()->position().x, r0 = h.right->transform()->position().x;
    Run(director, director->PlayLevel(OneTurn(Attacks::Rock, Attacks::Paper, InGameStates::Lose), InGameStates::Lose, false));
    float dl = h.left->transform()->position().x - l0;
    // Puts the stage back between the levels, because r0 was read before the first one and dr
    // should show only the push of the second.
    director->ResetStage();
    Run(director, director->PlayLevel(OneTurn(Attacks::Rock, Attacks::Scissors, InGameStates::Win), InGameStates::Win, false));
    float dr = h.right->transform()->position().x - r0;
    if (position == 0) {
      // In position 0 the losers are pushed outwards, left towards -x and right towards +x; in
      // position 1 both signs flip.
      EXPECT_LT(dl, -0.1f);
      EXPECT_GT(dr, 0.1f);
    } else {
      EXPECT_GT(dl, 0.1f);
      EXPECT_LT(dr, -0.1f);
    }
    TearDown();
    SetUp();
  }
}

// Runs the build-up and the finish as two separate routines, so that each has its own duration
// checked (2 s, then 1 s) and the state handed from one to the other can be examined between them.
TEST_F(StagingTest, OneSidedSuperAttackBlowsAwayTheOpponentAndTheReferee) {
  Build();
  const float S = h.camera->orthographicSize;
  auto* sz = h.zandokaTemplate->GetComponent<SuperZandoka>();
  ASSERT_NE(sz, nullptr);
  // The build-up: 2 s; the attacker drawn over the overlay meanwhile, then back in its place.
  GameObject* copy = Instantiate(h.zandokaTemplate);
  copy->SetActive(true);
  auto* prep = copy->GetComponent<SuperZandoka>();
  int order = h.left->body()->sortingOrder;
  int during = order;
  float minSize = S;
  double tb = Run(director, prep->Prepare(h.left, 1), [&] {
    // The raised drawing order is gone once the build-up ends, so its peak is caught here; it must
    // reach 25 and then return to the value saved in order.
    during = std::max(during, h.left->body()->sortingOrder);
    minSize = std::min(minSize, h.camera->orthographicSize);
  });
  EXPECT_NEAR(tb, 2.0, 1e-4);
  EXPECT_EQ(during, 25);
  EXPECT_EQ(h.left->body()->sortingOrder, order);
  // The build-up zooms in by one cameraSizeDelta, the same amount as the first clash of a longer
  // level.
  EXPECT_NEAR(minSize, S - h.sequence->cameraSizeDelta, 1e-3);
  // The attacker leaves the build-up still charging and with the flag set; the finish below turns
  // these into Win and a cleared flag.
  EXPECT_TRUE(h.left->superZandokaActive);
  EXPECT_EQ(h.left->GetState(), InGameStates::Charge);
  prep->Finish();

  double tf = Run(director, h.sequence->FinishZandokaOneSide(h.left));
  EXPECT_NEAR(tf, 1.0, 1e-4);
  EXPECT_TRUE(h.right->isDisappeared);
  EXPECT_TRUE(h.referee->isDisappeared);
  EXPECT_FALSE(h.referee->gameObject()->activeSelf());
  EXPECT_EQ(h.left->GetState(), InGameStates::Win);
  EXPECT_FALSE(h.left->superZandokaActive);  // the third shout was heard with the Attack
  EXPECT_NEAR(h.camera->orthographicSize, S, 1e-4);
  EXPECT_NEAR(h.camera->transform()->localRotation, 0.f, 1e-4);
  EXPECT_EQ(director->strongHits, 1);
  EXPECT_FALSE(Shake::Find()->isShaking);
}

// Plays the two-sided super attack twice on the same stage, to show that the second toing lasts as
// long as the first and that nothing is left over between them.
TEST_F(StagingTest, DoubleSuperAttackToingsTheRefereeFor080SecondsEveryTime) {
  Build();
  director->kind = MatchKind::PublicOnline;  // the public match plays the spring sound
  h.sequence->Start();                          // takes the controller again
  const float S = h.camera->orthographicSize;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    double toingStart = -1, toingEnd = -1;
    Run(director, director->PlaySuperAttack(true), [&] {
      // The referee's body being static is the sign that the toing is under way; the times of
      // entering and leaving that state give its length.
      bool wobbling = h.referee->GetComponent<Rigidbody2D>()->bodyType == RigidbodyType2D::Static;
      if (wobbling && toingStart < 0) toingStart = Time::time;
      // The -1 marks let each time be set only once, so just the first static stretch of the round
      // is measured.
      if (!wobbling && toingStart >= 0 && toingEnd < 0) toingEnd = Time::time;
    });
    ASSERT_GE(toingStart, 0);
    ASSERT_GE(toingEnd, 0);
    EXPECT_NEAR(toingEnd - toingStart, 0.80, 1e-4);
    EXPECT_NEAR(h.referee->transform()->localRotation, 15.f, 1e-3);
    EXPECT_EQ(h.left->GetState(), InGameStates::Stand);
    EXPECT_EQ(h.right->GetState(), InGameStates::Stand);
    EXPECT_EQ(h.referee->state, InGameStates::Stand);
    EXPECT_FALSE(h.left->isDisappeared || h.right->isDisappeared || h.referee->isDisappeared);
    EXPECT_NEAR(h.camera->orthographicSize, S, 1e-4);
    // The count runs on across rounds, 1 and then 2, so each super attack adds exactly one sound.
    EXPECT_EQ(director->oneShots, round + 1);
    // The toing leaves the referee leaning at 15 degrees; this straightens it before the next
    // round.
    h.referee->ResetPosition();
    EXPECT_EQ(h.referee->transform()->localRotation, 0.f);
  }
}

// Runs the toing alone and rebuilds its swings from the angle sampled as it goes, collecting the
// angle at each change of direction.
TEST_F(StagingTest, RefereeToingSwingsSixTimesFromWhereItStands) {
  Build();
  std::vector<float> extremes;
  float prev = 0, dir = 0;
  double t = Run(director, h.sequence->RefereeToing(), [&] {
    float a = h.referee->transform()->localRotation;
    float d = a - prev;
    // A change in the sign of the movement means the previous sample was a turning point: going 0,
    // -15, then back up records -15. Frames without movement are skipped, so a pause is not taken
    // for a turn.
    if (d != 0 && dir != 0 && (d > 0) != (dir > 0)) extremes.push_back(prev);
    if (d != 0) dir = d;
    prev = a;
  });
  EXPECT_NEAR(t, 0.80, 1e-4);
  // The last swing has no reversal after it, so its end is added by hand; without it there would
  // be five extremes instead of six.
  extremes.push_back(h.referee->transform()->localRotation);
  std::vector<float> want = {-15, 15, -15, 15, -15, 15};
  ASSERT_EQ(extremes.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(extremes[i], want[i], 1e-3) << i;
  EXPECT_EQ(h.sequence->toingTimeToRotate, 0.05f);
}

// Runs single clashes with chosen step numbers on one stage, without resetting the camera between
// them.
TEST_F(StagingTest, CameraStepEdgeCases) {
  Build();
  const float S = h.camera->orthographicSize;
  struct Case {
    int step;
    float size, angle;
    int lines;
  };
  // Step 0 leaves the camera alone and shows no lines. Multiples of three return to the starting
  // view but still show one effect. Step 4 tilts like step 1, yet its size is S minus four deltas,
  // reached straight from S after step 6: the size follows the step number and is not built up
  // clash by clash.
  for (Case c : {Case{0, S, 0, 0}, Case{3, S, 0, 1}, Case{6, S, 0, 1}, Case{4, S - 4 * h.sequence->cameraSizeDelta, -10, 1}}) {
    SCOPED_TRACE(c.step);
    int lines = 0;
    Run(director, h.sequence->FinishParcialGameRoutine(false, InGameStates::Win, c.step),
        [&] { lines = std::max(lines, AliveWith<AnimeSpeedParticle>()); });
    EXPECT_NEAR(h.camera->orthographicSize, c.size, 1e-4);
    EXPECT_NEAR(h.camera->transform()->localRotation, c.angle, 1e-4);
    EXPECT_EQ(lines, c.lines);
    // An effect still alive would be counted in the next case, giving two where one is expected.
    RunSeconds(1.5f);  // let the lines go
  }
}

}  // namespace
}  // namespace st
