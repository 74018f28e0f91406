// Contrast measured from the rendered pixels: what the letters are drawn in against what they
// stand on (the picture behind them, or their outline).
#include "engine/render/text_contrast.h"
#include "engine/tween.h"
#include "fixture.h"

namespace rt {
namespace {

TEST(TextContrastFigures, RelativeLuminanceFollowsWcag) {
  EXPECT_NEAR(RelativeLuminance(1, 1, 1), 1.f, 1e-4);
  EXPECT_NEAR(RelativeLuminance(0, 0, 0), 0.f, 1e-4);
  EXPECT_NEAR(RelativeLuminance(0.5f, 0.5f, 0.5f), 0.214f, 2e-3);  // #808080
}

TEST_F(RenderTest, TextContrastComesFromWhatIsDrawnBehindTheLetters) {
  Renderer::Get().Resize(960, 540);
  Canvas* canvas = MakeCanvas();
  auto* plate = MakeElement<Image>("Plate", canvas->transform(), {0, 0}, {1200, 400});
  plate->color = Color::White();
  auto* t = MakeElement<Text>("Label", plate->transform(), {0, 0}, {1100, 300});
  t->fontSize = 20;  // body text: needs 4.5:1
  t->text = "Looking for a rival";

  struct Case {
    const char* what;
    Color letters, plate;
    float outline;
    bool passes;
  };
  const Case cases[] = {
      {"ink on white", {0.169f, 0.114f, 0.180f}, {1, 1, 1}, 0, true},
      {"mint on white", {0.831f, 0.957f, 0.867f}, {1, 1, 1}, 0, false},
      {"grey on white", {0.6f, 0.6f, 0.6f}, {1, 1, 1}, 0, false},
      {"white on ink", {1, 1, 1}, {0.169f, 0.114f, 0.180f}, 0, true},
      // An ink outline carries light letters on a light plate.
      {"white outlined in ink on white", {1, 1, 1}, {1, 1, 1}, 4, true},
  };
  for (const auto& c : cases) {
    t->color = c.letters;
    plate->color = c.plate;
    t->outlineWidth = c.outline;
    t->outlineColor = {0.169f, 0.114f, 0.180f, 1};
    auto m = MeasureTextContrast(t);
    ASSERT_TRUE(m.has_value()) << c.what;
    EXPECT_EQ(m->passes(), c.passes) << c.what << ": " << m->ratio;
  }
  // The same mint letters pass as large text over a darker plate.
  t->fontSize = 60;
  t->outlineWidth = 0;
  t->color = {0.831f, 0.957f, 0.867f};
  plate->color = {0.35f, 0.3f, 0.5f};
  auto large = MeasureTextContrast(t);
  ASSERT_TRUE(large.has_value());
  EXPECT_FLOAT_EQ(large->required, 3.f);
  EXPECT_TRUE(large->passes()) << large->ratio;
  // A hidden text is not measured; the low-contrast list names the failing one by its path.
  t->color = {0.95f, 0.95f, 0.95f};
  plate->color = Color::White();
  auto low = LowContrastTexts();
  ASSERT_EQ(low.size(), 1u);
  EXPECT_NE(low[0].find("Canvas/Plate/Label"), std::string::npos) << low[0];
  // Nor is one in the middle of its own fade: it is measured once the fade is over.
  Tween::Colour(t, "Fade", t->color.WithAlpha(0), t->color, 1.f, Ease::Linear, [](Color) {});
  EXPECT_FALSE(MeasureTextContrast(t).has_value());
  Tween::Stop("Fade");
  EXPECT_TRUE(MeasureTextContrast(t).has_value());
  t->gameObject()->SetActive(false);
  EXPECT_FALSE(MeasureTextContrast(t).has_value());
}

}  // namespace
}  // namespace rt
