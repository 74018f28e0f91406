// What the software renderer draws while a zoom keeps a tinted picture's size changing, and plain
// colours: the same pixels as stretching and tinting texel by texel, by cheaper means.
#include <chrono>
#include <thread>

#include "fixture.h"

namespace rt {
namespace {

std::string HalvesSvg() {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\"><rect width=\"50\" height=\"100\" "
         "fill=\"#ff0000\"/><rect x=\"50\" width=\"50\" height=\"100\" fill=\"#0000ff\"/></svg>";
}

TEST_F(RenderTest, ATintedPictureUnderAZoomIsStretchedFromACopyWithItsTintInItsPixels) {
  MakeCamera(5);
  auto* sr = MakeSprite("#ffffff", {0, 0});
  sr->sprite = Sprite::FromSvg("zoomed-tinted-halves", HalvesSvg(), 100);
  sr->color = {0.5f, 1, 0.25f, 1};
  uint32_t tint = (128u << 16) | (255u << 8) | 64u;
  Texture* own = sr->sprite.texture.get();
  Texture* tinted = nullptr;
  // A new scale every frame: no copy at the size shown is ever steady enough to be made. The
  // tinted copy is made on a worker, however loaded the machine (up to 20 s).
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (int frame = 0; std::chrono::steady_clock::now() < deadline; ++frame) {
    float scale = 3 + (frame % 150) * 0.01f;
    sr->transform()->localScale = {scale, scale, 1};
    Draw();
    Color left = Pixel(320 - 30, 180), right = Pixel(320 + 30, 180);
    ASSERT_TRUE(Near(left, {0.5f, 0, 0})) << "frame " << frame << ": " << left.r << " " << left.g << " " << left.b;
    ASSERT_TRUE(Near(right, {0, 0, 0.25f})) << "frame " << frame << ": " << right.r << " " << right.g << " " << right.b;
    tinted = own->TintedCopy(tint);
    if (tinted && frame > 2) break;
    std::this_thread::yield();
  }
  ASSERT_NE(tinted, nullptr) << "the tinted copy was never made";
  EXPECT_NE(tinted, own);
  EXPECT_EQ(tinted->pixelWidth(), own->pixelWidth()) << "at the picture's own raster size, whatever the zoom";
  EXPECT_EQ(tinted->pixelHeight(), own->pixelHeight());
  EXPECT_EQ(own->TintedCopy(0xFFFFFF), nullptr) << "white needs no copy";
  // Drawn from that copy now, at yet another scale: the same colours.
  sr->transform()->localScale = {4.5f, 4.5f, 1};
  Draw();
  EXPECT_TRUE(Near(Pixel(320 - 30, 180), {0.5f, 0, 0}));
  EXPECT_TRUE(Near(Pixel(320 + 30, 180), {0, 0, 0.25f}));
}

TEST_F(RenderTest, PlainColoursCoverAndBlendAsAStretchedTexelWould) {
  MakeCamera(5);
  MakeSprite("#ff0000", {0, 0})->transform()->localScale = {20, 20, 1};
  auto* canvas = MakeCanvas();
  struct Case {
    Color colour;
    Color expected;
  };
  for (const Case& c : {Case{{0, 0, 1, 1}, {0, 0, 1}}, Case{{0, 0, 1, 0.5f}, {0.5f, 0, 0.5f}},
                        Case{{1, 1, 1, 0.25f}, {1, 0.25f, 0.25f}}, Case{{0, 1, 0, 0}, {1, 0, 0}}}) {
    auto* panel = MakeElement<Image>("Panel", canvas->transform(), {0, 0}, {2400, 1400});  // beyond the screen
    panel->color = c.colour;
    Draw();
    for (auto [x, y] : {std::pair{0, 0}, std::pair{320, 180}, std::pair{639, 359}}) {
      Color got = Pixel(x, y);
      EXPECT_TRUE(Near(got, c.expected, 0.02f))
          << "alpha " << c.colour.a << " at " << x << "," << y << ": " << got.r << " " << got.g << " " << got.b;
    }
    panel->gameObject()->SetActive(false);
  }
}

}  // namespace
}  // namespace rt
