// The HUD widgets and the attack panel on their own, and the time master in a real level.
#include <cmath>

#include "engine/render/canvas.h"
#include "engine/render/image.h"
#include "engine/render/rect_transform.h"
#include "engine/render/renderer.h"
#include "engine/render/text.h"
#include "fixture.h"
#include "single/combo_displayer.h"
#include "single/score_displayer.h"
#include "widgets/attack_stack.h"
#include "widgets/lives_displayer.h"

namespace sm {
namespace {

// Most tests here build a bare canvas with the one widget under test and drive it through direct
// calls and elapsed time; the score plate test instead starts a real climb, since it needs the
// arena drawn behind the digits.
class Widgets : public SingleSceneTest {
 protected:
  // Within this class the plain name Canvas means this method, so the component has to be written
  // engine::Canvas.
  GameObject* Canvas() {
    auto* go = GameObject::Create("Canvas");
    go->AddComponent<RectTransform>();
    go->AddComponent<engine::Canvas>();
    return go;
  }
  // Children keep the order in which they are created, and the tests rely on it: the second slot
  // made is GetChild(1).
  GameObject* Element(const std::string& name, GameObject* parent) {
    auto* go = GameObject::Create(name, &parent->transform);
    go->AddComponent<RectTransform>();
    return go;
  }
};

TEST_F(Widgets, AStackSlotIsFilledOnceAndOnlySlotsThatExistAreTouched) {
  auto* canvas = Canvas();
  auto* row = Element("Stack", canvas);
  auto* stack = row->AddComponent<AttackStack>();
  // The image is only there to be recognised: the test compares the slot's sprite with this one,
  // so a later overwrite by Rock would show.
  stack->paa = Sprite::FromSvg("paa", "<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'/>");
  for (int k = 0; k < 3; ++k) Element("Slot" + std::to_string(k), row)->AddComponent<Image>()->color = stack->fadeColor;
  Frames(1);
  stack->ChangeAttack(1, Attacks::Paper);
  // The fill takes time, so the slot is inspected only after it has had 0.6 s to finish.
  RunSeconds(0.6f);
  ASSERT_TRUE(stack->IsFilled(1));
  auto* slot = row->transform.GetChild(1)->gameObject()->GetComponent<Image>();
  EXPECT_EQ(slot->sprite, stack->paa);
  EXPECT_EQ(slot->GetFloat("_GrayscaleAmount"), 1) << "a filled slot is grey until its turn is won";
  stack->ChangeAttack(1, Attacks::Rock);
  EXPECT_EQ(slot->sprite, stack->paa) << "a slot is filled once per level";
  stack->ChangeAttack(3, Attacks::Rock);  // no fourth slot: nothing happens
  // This takes the index of the turn that was won, the same one the slot was filled under, and
  // brings its grey amount from 1 to 0.
  stack->ActiveAttack(1);
  RunSeconds(0.6f);
  EXPECT_EQ(slot->GetFloat("_GrayscaleAmount"), 0);
  stack->Reset();
  RunSeconds(0.3f);
  for (int k = 0; k < 3; ++k) EXPECT_FALSE(stack->IsFilled(k)) << k;
}

TEST_F(Widgets, TheStreakDotsFollowTheRewardThreshold) {
  auto* canvas = Canvas();
  auto* lives = Element("Lives", canvas)->AddComponent<LivesDisplayer>();
  // The displayer is never handed this object; it finds its dot holder among its own children, so
  // the holder must exist before the first frame runs.
  auto* charge = Element("Charge", lives->gameObject());
  auto* dot = Element("Dot", canvas);
  dot->AddComponent<Image>();
  // The template stays inactive and hangs under the canvas, not under the holder, so it never
  // counts among the dots.
  dot->SetActive(false);
  lives->dotTemplate = dot;
  Frames(1);
  // A threshold of 5 with a streak of 2 gives five dots: indexes 0 and 1 are lit, 2 to 4 are not.
  lives->SetCharge(5, 2);
  ASSERT_EQ(charge->transform.childCount(), 5);
  EXPECT_EQ(charge->transform.GetChild(4)->localPosition.x, 200);
  EXPECT_EQ(charge->transform.GetChild(1)->gameObject()->GetComponent<Image>()->color, lives->dotActiveColor);
  EXPECT_EQ(charge->transform.GetChild(2)->gameObject()->GetComponent<Image>()->color, lives->dotInactiveColor);
  lives->SetCharge(3, 0);
  // No frame runs between the call and this check, so surplus dots must leave the holder at once,
  // not at the frame's end.
  EXPECT_EQ(charge->transform.childCount(), 3) << "surplus dots go from the end";
  EXPECT_EQ(lives->GetStreak(), 0);
}

TEST_F(Widgets, TheComboCounterShowsOnlyWhileAComboRuns) {
  auto* canvas = Canvas();
  auto* go = Element("Combo", canvas);
  auto* combo = go->AddComponent<ComboDisplayer>();
  combo->value = Element("Value", go)->AddComponent<Text>();
  go->SetActive(false);
  combo->SetValue(0, false);
  EXPECT_FALSE(go->activeSelf());
  combo->SetValue(5, false);
  EXPECT_TRUE(go->activeSelf());
  EXPECT_EQ(combo->value->text, "5");
  // Lets the counter finish appearing before the zero sends it away again.
  RunSeconds(0.6f);
  combo->SetValue(0, false);
  RunSeconds(0.6f);
  EXPECT_FALSE(go->activeSelf()) << "hidden at the end of its slide";
}

TEST_F(Widgets, TheScoreCountsToItsNewValueEitherWay) {
  auto* canvas = Canvas();
  auto* score = Element("Score", canvas)->AddComponent<ScoreDisplayer>();
  score->scoreText = Element("Text", score->gameObject())->AddComponent<Text>();
  score->scoreText->text = "0";
  score->SetScore(150);
  // Stops partway through the count: the text must already be a whole number strictly between 0
  // and 150, while 0.4 s more must be enough to reach the end.
  RunSeconds(0.25f);
  int mid = std::stoi(score->scoreText->text);
  EXPECT_GT(mid, 0);
  EXPECT_LT(mid, 150);
  RunSeconds(0.4f);
  EXPECT_EQ(score->scoreText->text, "150");
  // Counts down from 150 through zero, so the minus sign is covered too.
  score->SetScore(-50);
  RunSeconds(0.6f);
  EXPECT_EQ(score->scoreText->text, "-50");
}

// Adds nothing to the base fixture; it only gives the time master test a suite name of its own.
class TimeMaster : public SingleSceneTest {};

TEST_F(Widgets, TheScoreDigitsStandOnTheirPlateOverTheArenaArt) {
  // White digits need a dark ground: whatever the arena's art has behind the top right plate (a
  // banner's white disc at 1280 px wide), the plate under the digits stays dark enough to read.
  struct Size {
    int width, height;
  };
  for (Size size : {Size{1280, 633}, Size{1280, 720}}) {
    SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
    // The size is set before the climb starts, so the level is laid out for it from the beginning.
    Renderer::Get().Resize(size.width, size.height);
    StartClimb({.floor = 1});
    ASSERT_TRUE(RunUntil([this] { return singleController->CanTakePicks() && singleController->refereeFirstShoutReady; }, 15));
    Text* digits = singleController->scoreDisplayer->scoreText.get();
    Vec2 corners[4];
    ASSERT_TRUE(digits->gameObject()->GetComponent<RectTransform>()->GetScreenCorners(corners));
    // The ground alone: the digits hidden for one frame.
    digits->gameObject()->SetActive(false);
    // The hidden digits leave the picture only once a new frame is drawn; without it their own
    // white would be measured as ground.
    Frames(1);
    auto shots = std::filesystem::path(JANKEN_BINARY_DIR) / "shots";
    std::filesystem::create_directories(shots);
    App::Screenshot((shots / ("single_score_plate_" + std::to_string(size.height) + ".png")).string());
    // Relative luminance of an sRGB colour.
    auto luminance = [](Color c) {
      auto linear = [](float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
      return 0.2126f * linear(c.r) + 0.7152f * linear(c.g) + 0.0722f * linear(c.b);
    };
    float brightest = 0;
    // Corner heights count up from the bottom while pixel rows count down from the top, hence the
    // subtraction: in a 720 high window a top edge at 700 starts the scan at row 20.
    for (int y = static_cast<int>(size.height - corners[2].y); y < size.height - corners[0].y; ++y)
      for (int x = static_cast<int>(corners[0].x); x < corners[2].x; ++x)
        brightest = std::max(brightest, luminance(Renderer::Get().ReadPixel(x, y)));
    // White on the brightest spot of the ground: the 7:1 of text that must read at a glance.
    EXPECT_GE(1.05f / (brightest + 0.05f), 7.f) << "the plate lets the art behind the digits through";
    // Each size gets a fresh fixture, and the last SetUp leaves one standing for the framework's
    // own closing TearDown.
    TearDown();
    SetUp();
  }
  // The renderer is shared, so the last 1280x720 is not left behind for whatever runs next.
  Renderer::Get().Resize(640, 360);
}

TEST_F(TimeMaster, TheSlowDownStretchesTheCountAndTheLastPickEndsItAtOnce) {
  StartClimb({.floor = 8});
  // The charge is written straight into the running session, so UpdateUI has to be called below
  // before the panel allows the power.
  session->timeMaster = 1;
  ASSERT_TRUE(RunUntil([this] { return singleController->CanTakePicks() && singleController->refereeFirstShoutReady; }, 10));
  singleController->attackOptions->UpdateUI();
  ASSERT_TRUE(singleController->attackOptions->canUseSuperPowers);
  singleController->attackOptions->TimeMaster();
  EXPECT_EQ(session->GetTimeMaster(), 0);
  RunSeconds(0.5f);
  EXPECT_NEAR(Time::timeScale, 0.2f, 0.02f);
  EXPECT_TRUE(singleController->attackOptions->IsSuperAttackExecuting());
  // A pause that took effect would stop the clock at 0, which is what the next check rules out.
  singleController->Pause();
  EXPECT_NE(Time::timeScale, 0) << "no pause while the time master owns the clock";
  singleController->SelectOption(Beating(singleController->cpuAttack));
  RunSeconds(0.22f);
  EXPECT_EQ(Time::timeScale, 1);
  EXPECT_FALSE(singleController->attackOptions->IsSuperAttackExecuting());
  // Without a charge nothing is spent and the clock is left alone.
  singleController->attackOptions->TimeMaster();
  RunSeconds(0.3f);
  EXPECT_EQ(Time::timeScale, 1);
}

}  // namespace
}  // namespace sm
