// Text that fits its box: where lines break (spaces, Japanese rules), shrinking before cutting
// a word, and nothing drawn outside the box when even the smallest size does not fit.
#include "engine/render/text_layout.h"
#include "fixture.h"

namespace rt {
namespace {

// Every code point is 10 units wide: the rules, not the font, decide the breaks.
int CodePoints(const std::string& s) {
  int n = 0;
  for (size_t i = 0; i < s.size();) {
    text_layout::NextCodePoint(s, i);
    ++n;
  }
  return n * 10;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) out += (i ? "|" : "") + lines[i];
  return out;
}

TEST(TextLayout, LinesBreakAtSpacesAndByTheJapaneseRules) {
  struct Case {
    const char* text;
    int width;
    const char* lines;
  };
  const Case cases[] = {
      {"Tentar de novo", 100, "Tentar de|novo"},
      {"¡Más difícil!", 80, "¡Más|difícil!"},
      {"A new challenger!", 170, "A new challenger!"},
      {"line one\nline two", 200, "line one|line two"},
      // No small kana, long vowel or closing punctuation at a line start.
      {"あいうえおっか", 50, "あいうえ|おっか"},
      {"あいうえお。か", 50, "あいうえ|お。か"},
      {"あいうえ「か」", 50, "あいうえ|「か」"},
      // A katakana word stays whole: "コイン" is never split.
      {"あなたのコインです", 40, "あなたの|コイン|です"},
      {"はスーパーパワー", 70, "は|スーパーパワー"},
      {"ゲームオーバー", 200, "ゲームオーバー"},
      // Latin inside Japanese keeps together; digits too (and with a short tail after them).
      {"レベル10です", 50, "レベル|10です"},
      // A trailing phrase of two characters or fewer never stands alone on the last line.
      {"あいうえおかだ。", 60, "あいうえお|かだ。"},
      {"きみのかちだ。", 50, "きみのか|ちだ。"},
      {"あいうえおかきくけ", 40, "あいうえ|おか|きくけ"},
  };
  for (const auto& c : cases) {
    auto laid = text_layout::LayOut(c.text, c.width, CodePoints);
    EXPECT_EQ(Joined(laid.lines), c.lines) << c.text;
  }
  // A word wider than the whole line is the one thing cut between letters, and it says so.
  EXPECT_TRUE(text_layout::LayOut("スーパーパワー", 40, CodePoints).cutWord);
  auto cut = text_layout::LayOut("Unbelievable", 50, CodePoints);
  EXPECT_TRUE(cut.cutWord);
  EXPECT_EQ(Joined(cut.lines), "Unbel|ievab|le");
  EXPECT_FALSE(text_layout::LayOut("Tentar de novo", 100, CodePoints).cutWord);
}

// Bounding box of the lit pixels.
Rect Ink() {
  int minX = 1 << 20, minY = 1 << 20, maxX = -1, maxY = -1;
  Vec2 size = Renderer::Get().ScreenSize();
  for (int y = 0; y < size.y; ++y)
    for (int x = 0; x < size.x; ++x) {
      Color c = Renderer::Get().ReadPixel(x, y);
      if (c.r + c.g + c.b > 0.6f) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
      }
    }
  if (maxX < 0) return {};
  return {float(minX), float(minY), float(maxX - minX + 1), float(maxY - minY + 1)};
}

TEST_F(RenderTest, TextShrinksBeforeCuttingAWordAndNeverDrawsOutsideItsBox) {
  Renderer::Get().Resize(960, 540);  // half the reference frame: 1 canvas unit = 0.5 px
  Canvas* canvas = MakeCanvas();
  auto* t = MakeElement<Text>("Label", canvas->transform(), {0, 0}, {400, 200});
  t->fontSize = 120;
  t->bestFit = true;
  t->minSize = 30;

  // A long word in a narrow box: best fit picks a size at which the word stays whole.
  t->text = "Unbelievable";
  Draw();
  EXPECT_FALSE(t->overflows());
  Rect one = Ink();
  EXPECT_LE(one.w, 201);
  EXPECT_LT(one.h, 60);  // one line, not the word broken over three

  // Wrapping on a word boundary when two words fit only as two lines.
  t->text = "Tentar de novo";
  t->GetComponent<RectTransform>()->sizeDelta = {300, 260};
  Draw();
  EXPECT_FALSE(t->overflows());
  EXPECT_GT(t->renderedSize().y, 130);  // more than one line
  EXPECT_LE(t->renderedSize().x, 301);

  // Even the smallest size is too big: the text says so and the box cuts it.
  t->text = "A sentence far too long for this tiny box, even at the smallest size allowed";
  t->GetComponent<RectTransform>()->sizeDelta = {200, 60};
  Draw();
  EXPECT_TRUE(t->overflows());
  Rect cut = Ink();
  // The box is 100×30 px around the centre (480, 270); the outline-free text stays inside.
  EXPECT_GE(cut.x, 430 - 1);
  EXPECT_LE(cut.x + cut.w, 530 + 1);
  EXPECT_GE(cut.y, 255 - 1);
  EXPECT_LE(cut.y + cut.h, 285 + 1);

  // Without best fit the same holds: an unwrapped line wider than its box is cut at the box.
  t->bestFit = false;
  t->wrap = false;
  t->fontSize = 40;
  t->text = "Looking for a rival...";
  Draw();
  EXPECT_TRUE(t->overflows());
  cut = Ink();
  EXPECT_GE(cut.x, 430 - 1);
  EXPECT_LE(cut.x + cut.w, 530 + 1);
}

// Fonts keep a few faces per file and resize them for other sizes: a text drawn again after many
// other sizes and outlines looks exactly as it did.
TEST_F(RenderTest, TextLooksTheSameAfterManyOtherSizesAndOutlines) {
  Canvas* canvas = MakeCanvas();
  auto* t = MakeElement<Text>("Label", canvas->transform(), {0, 0}, {1800, 300});
  t->text = "Janken ジャンケン 123";
  t->fontSize = 60;
  t->outlineWidth = 4;
  t->color = Color{1, 0.8f, 0.2f, 1};
  t->outlineColor = Color{0.2f, 0.4f, 1, 1};
  auto screen = [] {
    std::vector<uint32_t> pixels;
    for (int y = 0; y < 360; ++y)
      for (int x = 0; x < 640; ++x) {
        Color c = Renderer::Get().ReadPixel(x, y);
        pixels.push_back((uint32_t(c.R8()) << 16) | (uint32_t(c.G8()) << 8) | c.B8());
      }
    return pixels;
  };
  Draw();
  auto first = screen();
  ASSERT_GT(std::count_if(first.begin(), first.end(), [](uint32_t p) { return p != 0; }), 500) << "the text shows";
  auto* other = MakeElement<Text>("Other", canvas->transform(), {0, 100}, {1800, 100});
  other->text = "Tentar de novo";
  for (int size : {24, 36, 75, 90, 120, 45, 150}) {
    other->fontSize = static_cast<float>(size);
    other->outlineWidth = size % 2 ? 2.f : 0.f;
    Draw();
  }
  other->gameObject()->SetActive(false);
  t->text = "x";
  Draw();
  t->text = "Janken ジャンケン 123";  // made again, through the faces resized meanwhile
  Draw();
  EXPECT_EQ(screen(), first);
}

}  // namespace
}  // namespace rt

namespace rt {
namespace {

// A label best fit shrinks keeps its outline in proportion: drawn at half its size, it looks
// like a label made at that size, not like a small text buried in its nominal outline.
TEST_F(RenderTest, AShrunkLabelsOutlineFollowsTheSizeItIsDrawnAt) {
  Canvas* canvas = MakeCanvas();
  auto ink = [&](float fontSize, float outline, Vec2 box) {
    auto* t = MakeElement<Text>("Label", canvas->transform(), {0, 0}, box);
    t->text = "WIN";
    t->fontSize = fontSize;
    t->bestFit = true;
    t->minSize = 10;
    t->wrap = false;
    t->color = Color::White();
    t->outlineWidth = outline;
    t->outlineColor = Color::White();
    Draw();
    Rect r = Ink();
    t->gameObject()->SetActive(false);
    return r;
  };
  // 1 canvas unit = 1/3 px: 120 units of type (40 px) with an outline of 24 units (8 px), in a
  // box that shrinks it, and at rest in a big one.
  const Vec2 small{260, 70}, big{1200, 400};
  Rect bare = ink(120, 0, small), outlined = ink(120, 24, small), rest = ink(120, 0, big);
  ASSERT_GT(rest.h, 10);
  const float shrink = bare.h / rest.h;
  ASSERT_LT(shrink, 0.8f) << "the box did not shrink the label";
  const float grown = outlined.h - bare.h;  // the outline above and below
  EXPECT_LE(grown, 2 * 8 * shrink + 3) << "outline of " << grown / 2 << " px on a label shrunk to " << shrink;
  EXPECT_GE(grown, 2 * 2) << "an outline stays at least 2 px";
}

}  // namespace
}  // namespace rt
