/*
 * Checks that an Animator plays JSON clips on a small tree of objects, moving, turning, scaling
 * and tinting parts found by path below the animator's object. Clips start in two ways: directly
 * through Play, or through an AnimatorController that maps the integer parameter "State" to a
 * clip. Time then moves either through the fixture's Frame or by calling Advance on one animator,
 * which suits tests that need exact event timing. Most checks read the pose or the list of fired
 * events after such a step, so expected values depend on the time built up by earlier steps in the
 * same test.
 */
#include <filesystem>
#include <fstream>

#include "engine/anim/tintable.h"
#include "engine/render/image.h"
#include "engine/render/sprite_renderer.h"
#include "fixture.h"

using namespace engine;

namespace {

// A minimal target for "color" tracks: the animator writes through Tintable, and tests read the
// result from the plain field.
struct Tinted : Component, Tintable {
  ENGINE_CLONEABLE(Tinted)
  Color tint = Color::White();
  Color GetTint() const override { return tint; }
  void SetTint(Color c) override { tint = c; }
};

/// A component that hears its animator's events through the receiver interface.
struct Listener : Component, AnimationEventReceiver {
  std::vector<std::string> heard;
  void OnAnimationEvent(const std::string& function, const AnimationEventArgs& args) override {
    // Joined as function:string:int, so an event without a string shows two colons in a row, as in
    // "Tick::0".
    heard.push_back(function + ":" + args.stringParameter + ":" + std::to_string(args.intParameter));
  }
};

// A fighter-like rig: Body with Head and Hand, as the clips address them.
struct Rig {
  GameObject* root;
  GameObject* body;
  GameObject* head;
  GameObject* hand;
  // Sits on the root, so clip paths start at its child: "Body/Head", not "Fighter/Body/Head".
  Animator* animator;
};

// Parents are made before children because Create takes the parent's transform. Hand alone gets a
// Tinted, as it is the part that kAttack colours.
Rig MakeRig() {
  Rig r;
  r.root = GameObject::Create("Fighter");
  r.body = GameObject::Create("Body", &r.root->transform);
  r.head = GameObject::Create("Head", &r.body->transform);
  r.hand = GameObject::Create("Hand", &r.body->transform);
  r.hand->AddComponent<Tinted>();
  r.animator = r.root->AddComponent<Animator>();
  return r;
}

// Uses EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value.
// After a bad parse the failure is recorded with the parser's message and the caller receives
// null.
std::shared_ptr<AnimationClip> Clip(const std::string& json) {
  std::string error;
  auto clip = AnimationClip::Parse(json, &error);
  EXPECT_TRUE(clip) << error;
  return clip;
}

// The head's y is twice the time (0.25 s gives 0.5), which makes the expected poses below easy to
// derive. The int tells the two Tick events apart.
const char* kStand = R"({"name":"Stand","length":1.0,"loop":true,
  "tracks":[{"path":"Body/Head","property":"position","keys":[[0,0,0],[1,0,2]]}],
  "events":[{"time":0.0,"function":"Tick","int":0},{"time":0.5,"function":"Tick","int":1}]})";
// Its last event lies exactly on the clip's end, and the rotation uses step keys so a held value
// can be told from a blended one.
const char* kAttack = R"({"name":"Attack","length":0.4,"loop":false,
  "tracks":[{"path":"Body/Hand","property":"color","keys":[[0,"#ffffff00"],[0.4,"#ff0000"]]},
            {"path":"Body","property":"rotation","interpolation":"step","keys":[[0,0],[0.2,30]]}],
  "events":[{"time":0.1,"function":"PlaySFX","string":"punch"},{"time":0.4,"function":"HideHandAttack"}]})";

using AnimationTest = SystemsTest;

}  // namespace

// Walks one rig through Stand, Attack, an unknown state and back to Stand; each check builds on
// the time and pose left by the steps before it.
TEST_F(AnimationTest, StateParameterPicksTheClipAndKeyFramesMoveParts) {
  auto rig = MakeRig();
  auto controller = std::make_shared<AnimatorController>();
  controller->SetState(0, Clip(kStand));
  controller->SetState(2, Clip(kAttack));
  rig.animator->SetController(controller);
  rig.animator->events.On("Tick", [](const AnimationEventArgs&) {});
  rig.animator->events.On("PlaySFX", [](const AnimationEventArgs&) {});
  rig.animator->events.On("HideHandAttack", [](const AnimationEventArgs&) {});

  EXPECT_EQ(rig.animator->GetInteger("State"), 0);  // the controller's default
  Frame(0.25f);
  ASSERT_TRUE(rig.animator->currentClip());
  EXPECT_EQ(rig.animator->currentClip()->name, "Stand");
  EXPECT_NEAR(rig.head->transform.localPosition.y, 0.5f, 1e-5);  // a quarter of the way to 2
  // The time is now 0.75, so y is 1.5.
  Frame(0.5f);
  EXPECT_NEAR(rig.head->transform.localPosition.y, 1.5f, 1e-5);

  rig.animator->SetInteger("State", 2);
  EXPECT_EQ(rig.animator->currentClip()->name, "Attack");  // at once, not a frame later
  EXPECT_EQ(rig.animator->time(), 0.f);
  Frame(0.1f);
  // Colour: from transparent white toward red; the head, not in this clip, went back to rest.
  auto* hand = rig.hand->GetComponent<Tinted>();
  // 0.1 s of 0.4 s is a quarter of the way: alpha rises from 0 to 0.25 while green falls from 1 to
  // 0.75.
  EXPECT_NEAR(hand->tint.a, 0.25f, 1e-5);
  EXPECT_NEAR(hand->tint.g, 0.75f, 1e-5);
  EXPECT_EQ(rig.head->transform.localPosition.y, 0.f);
  EXPECT_EQ(rig.body->transform.localRotation, 0.f);  // step keys hold until 0.2
  // At 0.25 s the key at 0.2 has been passed, so the whole 30 degrees appear at once.
  Frame(0.15f);
  EXPECT_EQ(rig.body->transform.localRotation, 30.f);
  Frame(1.0f);  // not looping: holds its end
  EXPECT_FLOAT_EQ(rig.animator->time(), 0.4f);
  EXPECT_EQ(hand->tint, Color(1, 0, 0, 1));

  // Setting the same value again does not restart; an unknown state holds the pose.
  rig.animator->SetInteger("State", 2);
  EXPECT_FLOAT_EQ(rig.animator->time(), 0.4f);
  // No clip was set for 6, so the current clip becomes null, yet the body keeps the 30 degrees
  // that Attack left.
  rig.animator->SetInteger("State", 6);
  EXPECT_EQ(rig.animator->currentClip(), nullptr);
  Frame(0.3f);
  EXPECT_EQ(rig.body->transform.localRotation, 30.f);
  rig.animator->SetInteger("State", 0);
  EXPECT_EQ(rig.animator->currentClip()->name, "Stand");
}

TEST_F(AnimationTest, EventsFireOncePerPassIncludingWrapsAndLongFrames) {
  auto rig = MakeRig();
  std::vector<int> ticks;
  rig.animator->events.On("Tick", [&](const AnimationEventArgs& a) { ticks.push_back(a.intParameter); });
  rig.animator->Play(Clip(kStand));

  struct Case {
    float dt;
    std::vector<int> expected;  // ticks fired by this frame
  };
  // The rows share one animator and must stay in order: they end at 0.2, 0.4, 0.5, 0.6, 1.05, 3.55
  // and 3.55. The long row starts at 1.05 and so passes 1.5, 2.0, 2.5, 3.0 and 3.5.
  const Case cases[] = {
      {0.2f, {0}},         // start: the event at 0 fires
      {0.2f, {}},          // 0.2 → 0.4
      {0.1f, {1}},         // reaches 0.5 exactly: fires once
      {0.1f, {}},          // 0.5 → 0.6: not again
      {0.45f, {0}},        // wraps at 1.0: the next loop's 0
      {2.5f, {1, 0, 1, 0, 1}},  // 0.05 → 2.55 further: three halves and two starts, in order
      {0.f, {}},           // no time, nothing
  };
  for (const auto& c : cases) {
    ticks.clear();
    rig.animator->Advance(c.dt);
    EXPECT_EQ(ticks, c.expected) << "after a frame of " << c.dt;
  }
  // time() is the place within the current pass, while normalizedTime() also counts finished
  // passes: three full loops plus 0.55 of a 1 s clip. The tolerance leaves room for rounding
  // summed over the rows.
  EXPECT_NEAR(rig.animator->time(), 0.55f, 1e-4);
  EXPECT_NEAR(rig.animator->normalizedTime(), 3.55f, 1e-4);
}

TEST_F(AnimationTest, EventsReachReceiversAndHandlersThatChangeStateStopTheRest) {
  auto rig = MakeRig();
  auto* listener = rig.root->AddComponent<Listener>();
  auto controller = std::make_shared<AnimatorController>();
  controller->SetState(2, Clip(kAttack));
  controller->SetState(0, Clip(kStand));
  // Set before a controller exists, to show that the value is kept and picks the clip once the
  // controller arrives.
  rig.animator->SetInteger("State", 2);
  rig.animator->SetController(controller);
  EXPECT_EQ(rig.animator->currentClip()->name, "Attack");  // parameters survive a controller change

  // PlaySFX switches to Stand: HideHandAttack (0.4) of the old clip must not fire.
  rig.animator->events.On("PlaySFX", [&](const AnimationEventArgs& a) {
    EXPECT_EQ(a.stringParameter, "punch");
    rig.animator->SetInteger("State", 0);
  });
  // One step long enough to cross both Attack events, at 0.1 and 0.4; the handler changes the
  // state in the middle of it.
  rig.animator->Advance(1.0f);
  // The component hears PlaySFX as well as the registered handler. Stand's Tick at 0 is not in the
  // list yet: it waits for the next Advance.
  EXPECT_EQ(listener->heard, (std::vector<std::string>{"PlaySFX:punch:0"}));
  EXPECT_EQ(rig.animator->currentClip()->name, "Stand");
  rig.animator->Advance(0.1f);
  EXPECT_EQ(listener->heard.back(), "Tick::0");
}

// Clip time grows by frame time × timeScale × speed, and the expected times add up through the
// test: 0.25, then +0.2 × 0.5 = 0.35, then +0.1 × 2 = 0.55.
TEST_F(AnimationTest, TimeScaleZeroFreezesAndSpeedScales) {
  auto rig = MakeRig();
  rig.animator->Play(Clip(kStand));
  Frame(0.25f);
  EXPECT_NEAR(rig.head->transform.localPosition.y, 0.5f, 1e-5);
  Time::timeScale = 0;
  Frame(0.25f);
  Frame(0.25f);
  EXPECT_NEAR(rig.head->transform.localPosition.y, 0.5f, 1e-5);
  EXPECT_NEAR(rig.animator->time(), 0.25f, 1e-6);
  Time::timeScale = 0.5f;  // a slow-down
  Frame(0.2f);
  EXPECT_NEAR(rig.animator->time(), 0.35f, 1e-5);
  Time::timeScale = 1;
  rig.animator->speed = 2;
  Frame(0.1f);
  EXPECT_NEAR(rig.animator->time(), 0.55f, 1e-5);
  // Real-time animators go on while the game is paused.
  Time::timeScale = 0;
  rig.animator->useUnscaledTime = true;
  rig.animator->speed = 1;
  Frame(0.1f);
  EXPECT_NEAR(rig.animator->time(), 0.65f, 1e-5);
}

TEST_F(AnimationTest, ControllerFilesResolveClipsAndMissingOnesHoldThePose) {
  namespace fs = std::filesystem;
  // The process id keeps test runs going on at the same time out of each other's directory.
  fs::path dir = fs::temp_directory_path() / ("anim_test_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // The temporary stream closes at the end of the statement, so the text is on disk before Load
  // reads it.
  std::ofstream(dir / "Stand.json") << kStand;
  // The four states cover the ways to name a clip: a file beside the controller, a registered
  // name, a file that does not exist, and a clip written inline.
  std::ofstream(dir / "controller.json")
      << R"({"parameter":"State","default":0,"crossFade":0.1,"states":{"0":"Stand.json","1":"Charge","2":"Gone.json",
            "3":{"name":"Wait","length":1,"tracks":[{"path":"Body","property":"scale","keys":[[0,2,2]]}]}}})";
  Animation::RegisterClip("Charge", Clip(R"({"name":"Charge","length":1,"tracks":[
      {"path":"Body/Head","property":"position","keys":[[0,0,4]]}]})"));

  auto controller = AnimatorController::Load((dir / "controller.json").string());
  ASSERT_TRUE(controller);
  EXPECT_EQ(controller, AnimatorController::Load((dir / "controller.json").string()));  // cached
  auto rig = MakeRig();
  rig.animator->SetController(controller);
  Frame(0.5f);
  EXPECT_EQ(rig.animator->currentClip()->name, "Stand");
  EXPECT_NEAR(rig.head->transform.localPosition.y, 1.f, 1e-5);

  // Cross-fade: 0.05 s into a 0.1 s blend toward y = 4, halfway from 1.
  rig.animator->SetInteger("State", 1);
  // The blend starts from the pose held at the switch: 1 + (4 − 1) × 0.5 = 2.5. Were Stand still
  // moving underneath, y would come out slightly higher.
  Frame(0.05f);
  EXPECT_NEAR(rig.head->transform.localPosition.y, 2.5f, 1e-4);
  Frame(0.1f);
  EXPECT_NEAR(rig.head->transform.localPosition.y, 4.f, 1e-5);

  rig.animator->SetInteger("State", 2);  // file missing: logged, pose held
  Frame(0.5f);
  EXPECT_EQ(rig.animator->currentClip(), nullptr);
  EXPECT_NEAR(rig.head->transform.localPosition.y, 4.f, 1e-5);

  rig.animator->SetInteger("State", 3);  // inline clip
  // Longer than the 0.1 s cross-fade, so the scale has fully reached 2.
  Frame(0.2f);
  EXPECT_NEAR(rig.body->transform.localScale.x, 2.f, 1e-5);

  EXPECT_FALSE(AnimatorController::Load((dir / "nope.json").string()));
  std::string error;
  // An unknown property is refused, and the message must name it so that the clip's writer can
  // find it.
  EXPECT_FALSE(AnimationClip::Parse(R"({"tracks":[{"path":"A","property":"size","keys":[[0,1]]}]})", &error));
  EXPECT_NE(error.find("size"), std::string::npos);
  // A position key needs x and y after its time; this one has a single value.
  EXPECT_FALSE(AnimationClip::Parse(R"({"tracks":[{"path":"A","property":"position","keys":[[0,1]]}]})", &error));
  fs::remove_all(dir);
}

TEST_F(AnimationTest, CopiesAnimateTheirOwnPartsAndDropTheTemplatesHandlers) {
  auto rig = MakeRig();
  int templateHeard = 0;
  rig.animator->events.On("Tick", [&](const AnimationEventArgs&) { ++templateHeard; });
  rig.animator->Play(Clip(kStand));
  Frame(0.5f);
  // The template's own frame has already fired Tick, so the count restarts before the copy is
  // made.
  templateHeard = 0;
  auto* copy = Instantiate(rig.root);
  auto* copyAnimator = copy->GetComponent<Animator>();
  auto controller = std::make_shared<AnimatorController>();
  controller->SetState(0, Clip(kStand));
  copyAnimator->SetController(controller);
  // The template goes from 0.5 to 0.75 and crosses no event, so a count above 0 could come only
  // from the copy. The differing y values, 0.5 and 1.5, show that each animator moves its own
  // head.
  Frame(0.25f);
  EXPECT_EQ(templateHeard, 0);  // the copy's own Tick at 0 did not reach the template's handler
  EXPECT_NEAR(copy->transform.Find("Body/Head")->localPosition.y, 0.5f, 1e-5);
  EXPECT_NEAR(rig.head->transform.localPosition.y, 1.5f, 1e-5);
}

TEST_F(AnimationTest, TheFormatDocumentsExamplesParse) {
  std::ifstream in(std::string(JANKEN_SOURCE_DIR) + "/engine/anim/README.md");
  ASSERT_TRUE(in);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> blocks;
  for (size_t at = text.find("```json\n"); at != std::string::npos; at = text.find("```json\n", at)) {
    // Skips the opening fence, which is 8 characters with its line break; the 3 added below skips
    // the closing one, so the next search cannot take it for a start.
    at += 8;
    size_t end = text.find("```", at);
    blocks.push_back(text.substr(at, end - at));
    at = end + 3;
  }
  // The blocks are used by position, the controller first and the clip second, so adding or
  // reordering JSON examples in the document means changing this test.
  ASSERT_EQ(blocks.size(), 2u);
  std::string error;
  auto controller = AnimatorController::Parse(blocks[0], "", &error);
  ASSERT_TRUE(controller) << error;
  EXPECT_TRUE(controller->HasState(4));
  EXPECT_FLOAT_EQ(controller->crossFade, 0.08f);
  auto clip = AnimationClip::Parse(blocks[1], &error);
  ASSERT_TRUE(clip) << error;
  EXPECT_EQ(clip->tracks.size(), 5u);
  EXPECT_EQ(clip->events.size(), 4u);
  EXPECT_EQ(clip->tracks[3].interpolation, AnimInterpolation::Step);
  EXPECT_NEAR(clip->tracks[3].keys[0].value[3], 0.f, 1e-6);  // "#ffffff00"

  // Position keys with z: all of a track's keys alike.
  EXPECT_EQ(Clip(R"({"tracks":[{"path":"A","property":"position","keys":[[0,1,2,3],[1,1,2,4]]}]})")->tracks[0].components, 3);
  // The first key has a z and the second does not, so the track is refused rather than filled in.
  EXPECT_FALSE(AnimationClip::Parse(R"({"tracks":[{"path":"A","property":"position","keys":[[0,1,2,3],[1,1,2]]}]})"));
}

// One clip drives two component types through the same "color" property, with keys given as a hex
// string or as four numbers in r, g, b, a order.
TEST_F(AnimationTest, ClipsColourSpritesAndUiGraphics) {
  auto* root = GameObject::Create("Logo");
  auto* sprite = GameObject::Create("Piece", &root->transform)->AddComponent<SpriteRenderer>();
  auto* image = GameObject::Create("Label", &root->transform)->AddComponent<Image>();
  auto* animator = root->AddComponent<Animator>();
  animator->Play(Clip(R"({"name":"Glow","length":1,"tracks":[
      {"path":"Piece","property":"color","keys":[[0,"#000000"],[1,"#ffffff"]]},
      {"path":"Label","property":"color","keys":[[0,1,0,0,0],[1,1,0,0,1]]}]})"));
  animator->Advance(0.5f);
  EXPECT_NEAR(sprite->color.g, 0.5f, 1e-5);
  EXPECT_NEAR(image->color.a, 0.5f, 1e-5);
  EXPECT_EQ(image->color.r, 1.f);
}

// Guards against looking up paths once when the controller is set: the head is made afterwards and
// must still be found by the time Advance poses it.
TEST_F(AnimationTest, PartsMadeAfterTheControllerIsSetAreStillAnimated) {
  auto* root = GameObject::Create("Fighter");
  auto* animator = root->AddComponent<Animator>();
  auto controller = std::make_shared<AnimatorController>();
  controller->SetState(0, Clip(kStand));
  animator->SetController(controller);  // Body/Head does not exist yet
  auto* body = GameObject::Create("Body", &root->transform);
  auto* head = GameObject::Create("Head", &body->transform);
  animator->events.On("Tick", [](const AnimationEventArgs&) {});
  animator->Advance(0.5f);
  EXPECT_NEAR(head->transform.localPosition.y, 1.f, 1e-5);
}
