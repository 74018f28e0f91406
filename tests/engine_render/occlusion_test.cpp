// Pictures hidden under opaque ones: not waited for nor drawn while hidden, shown once uncovered;
// the opaque areas' union; large pictures made in bands without seams.
#include "fixture.h"
#include "engine/render/coverage.h"

namespace rt {
namespace {

TEST(CoverageTest, TheUnionOfOpaqueAreasCoversWhatLiesWhollyUnderIt) {
  Coverage halves;
  halves.Add({0, 0, 960, 1080});     // two doors meeting in the middle
  halves.Add({960, 0, 1920, 1080});
  Coverage gap;
  gap.Add({0, 0, 959, 1080});        // a pixel apart
  gap.Add({960, 0, 1920, 1080});
  Coverage sliver;
  sliver.Add({0, 0, 1920, 8});       // too thin to be kept
  struct Case {
    const Coverage& coverage;
    PixelBox box;
    bool covered;
    const char* what;
  } cases[] = {
      {halves, {-1, -1, 1921, 1081}, false, "beyond the areas"},
      {halves, {0, 0, 1920, 1080}, true, "the whole frame, across the seam"},
      {halves, {900, 500, 1000, 600}, true, "straddling the seam"},
      {halves, {5, 5, 5, 90}, true, "an empty box"},
      {gap, {900, 500, 1000, 600}, false, "over a one-pixel gap"},
      {gap, {100, 100, 200, 200}, true, "inside one area"},
      {sliver, {10, 2, 20, 6}, false, "under an area too thin to keep"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.coverage.Covers(c.box), c.covered) << c.what;
}

TEST_F(RenderTest, PicturesUnderAnOpaqueCoverAreNeitherMadeNorDrawnUntilUncovered) {
  MakeCamera(5);
  auto* behind = MakeSprite("#00ff00", {0, 0});
  behind->sprite = Sprite::FromSvg("behind-the-cover", SolidSvg("#00ff00"), 100);
  behind->transform()->localScale = {3, 3, 1};
  auto* canvas = MakeCanvas();
  auto* cover = MakeElement<Image>("Cover", canvas->transform(), {0, 0}, {1920, 1080});
  cover->sprite = Sprite::FromSvg("opaque-cover", SolidSvg("#ff0000", 192, 108), 100);
  Draw();
  EXPECT_TRUE(Near(Pixel(320, 180), {1, 0, 0}));
  EXPECT_FALSE(behind->sprite.texture->onGpu()) << "hidden: not waited for";
  // Slid aside by half: the half uncovered shows what lies behind (108 pixels wide, centred).
  cover->rectTransform()->SetAnchoredPosition({960, 0});
  Draw();
  EXPECT_TRUE(Near(Pixel(320 - 70, 180), {0, 0, 0}));  // camera black beside the sprite
  EXPECT_TRUE(Near(Pixel(320 - 30, 180), {0, 1, 0}));
  EXPECT_TRUE(Near(Pixel(320 + 80, 180), {1, 0, 0}));
}

TEST_F(RenderTest, ACoverWithAHoleShowsWhatIsBehindItInTheFirstFrameItIsDrawn) {
  MakeCamera(5);
  auto* behind = MakeSprite("#00ff00", {0, 0});
  behind->sprite = Sprite::FromSvg("behind-the-frame", SolidSvg("#00ff00"), 100);
  auto* canvas = MakeCanvas();
  auto* cover = MakeElement<Image>("Frame", canvas->transform(), {0, 0}, {1920, 1080});
  // A red frame around a transparent middle: taken for opaque until made, then found not to be.
  cover->sprite = Sprite::FromSvg(
      "frame-with-a-hole",
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"192\" height=\"108\"><path fill-rule=\"evenodd\" "
      "fill=\"#ff0000\" d=\"M0 0H192V108H0Z M48 27H144V81H48Z\"/></svg>",
      100);
  Draw();
  EXPECT_TRUE(Near(Pixel(10, 10), {1, 0, 0}));
  EXPECT_TRUE(Near(Pixel(320, 180), {0, 1, 0})) << "seen through the hole in the same frame";
}

// A frame wholly under opaque art skips the camera's background fill; the fill is back in the
// very frame the art leaves a part of the frame uncovered.
TEST_F(RenderTest, TheCamerasBackgroundShowsWhereverOpaqueArtLeavesTheFrameUncovered) {
  MakeCamera(5)->backgroundColor = {0, 0, 1, 1};
  auto* canvas = MakeCanvas();
  auto* cover = MakeElement<Image>("Cover", canvas->transform(), {0, 0}, {1920, 1080});
  cover->sprite = Sprite::FromSvg("opaque-backdrop", SolidSvg("#ff0000", 192, 108), 100);
  Draw();
  EXPECT_TRUE(Near(Pixel(320, 180), {1, 0, 0}));
  cover->rectTransform()->SetAnchoredPosition({960, 0});
  Draw();
  EXPECT_TRUE(Near(Pixel(100, 180), {0, 0, 1})) << "the camera's colour where the cover left";
  EXPECT_TRUE(Near(Pixel(500, 180), {1, 0, 0}));
  cover->rectTransform()->SetAnchoredPosition({0, 0});
  Draw();
  EXPECT_TRUE(Near(Pixel(100, 180), {1, 0, 0}));
  // Faded, the cover is no longer opaque: the background shows through it.
  cover->color = {1, 1, 1, 0.5f};
  Draw();
  EXPECT_TRUE(Near(Pixel(100, 180), {0.5f, 0, 0.5f}));
}

TEST_F(RenderTest, LargePicturesMadeInBandsJoinWithoutSeams) {
  Renderer::Get().Resize(1280, 720);  // 921,600 pixels: made in bands
  auto* canvas = MakeCanvas();
  auto* image = MakeElement<Image>("Large", canvas->transform(), {0, 0}, {1920, 1080});
  // Blue, with a red stripe across the first seam (rows 200–280 of 720) and a green line at the second.
  image->sprite = Sprite::FromSvg(
      "banded-stripes",
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1280\" height=\"720\"><rect width=\"1280\" "
      "height=\"720\" fill=\"#0000ff\"/><rect y=\"200\" width=\"1280\" height=\"80\" fill=\"#ff0000\"/>"
      "<rect y=\"478\" width=\"1280\" height=\"4\" fill=\"#00ff00\"/></svg>",
      100);
  Draw();
  Texture* drawn = Renderer::Get().screenList().commands().at(0).texture;
  ASSERT_EQ(drawn->pixelWidth(), 1280);
  ASSERT_EQ(drawn->pixelHeight(), 720);
  EXPECT_TRUE(drawn->opaque()) << "no row left out between bands";
  struct Row {
    int y;
    Color colour;
  } rows[] = {{0, {0, 0, 1}},   {198, {0, 0, 1}}, {201, {1, 0, 0}}, {239, {1, 0, 0}}, {240, {1, 0, 0}},
              {241, {1, 0, 0}}, {278, {1, 0, 0}}, {281, {0, 0, 1}}, {476, {0, 0, 1}}, {479, {0, 1, 0}},
              {480, {0, 1, 0}}, {483, {0, 0, 1}}, {719, {0, 0, 1}}};
  for (const Row& r : rows)
    for (int x : {0, 640, 1279}) EXPECT_TRUE(Near(Pixel(x, r.y), r.colour)) << "row " << r.y << " x " << x;
  Renderer::Get().Resize(640, 360);
}

}  // namespace
}  // namespace rt
