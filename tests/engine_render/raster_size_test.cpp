// Pictures at the size they are shown, copies clipped to the frame, opaque copies, and frames
// that do not wait for art still being rasterized.
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "engine/worker_pool.h"
#include "fixture.h"

namespace rt {
namespace {

// Left half red, right half blue: shows which way a copy is mirrored.
std::string HalvesSvg(int w, int h) {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(w) + "\" height=\"" +
         std::to_string(h) + "\"><rect width=\"" + std::to_string(w / 2) + "\" height=\"" + std::to_string(h) +
         "\" fill=\"#ff0000\"/><rect x=\"" + std::to_string(w / 2) + "\" width=\"" + std::to_string(w - w / 2) +
         "\" height=\"" + std::to_string(h) + "\" fill=\"#0000ff\"/></svg>";
}

Texture* DrawnTexture(const DrawList& list, size_t index = 0) {
  return index < list.commands().size() ? list.commands()[index].texture : nullptr;
}

TEST_F(RenderTest, UiImagesAreRasterizedAtTheSizeTheyAreShown) {
  auto* canvas = MakeCanvas();
  // 640×360 is a third of the reference frame: a 300×60 rectangle shows at 100×20 pixels.
  auto* image = MakeElement<Image>("Picture", canvas->transform(), {0, 0}, {300, 60});
  image->sprite = Sprite::FromSvg("halves-100x50", HalvesSvg(100, 50), 100);
  Draw();
  Texture* drawn = DrawnTexture(Renderer::Get().screenList());
  ASSERT_NE(drawn, nullptr);
  EXPECT_EQ(drawn->pixelWidth(), 100);
  EXPECT_EQ(drawn->pixelHeight(), 20);
  EXPECT_EQ(drawn->designSize().x, 100);  // sprites measure the same
  EXPECT_TRUE(Near(Pixel(320 - 40, 180), {1, 0, 0}));
  EXPECT_TRUE(Near(Pixel(320 + 40, 180), {0, 0, 1}));
  // The same size again reuses that raster; a backdrop far bigger than the screen keeps its own.
  Draw();
  EXPECT_EQ(DrawnTexture(Renderer::Get().screenList()), drawn);
  image->rectTransform()->sizeDelta = {6000, 3000};
  Draw();
  EXPECT_EQ(DrawnTexture(Renderer::Get().screenList()), image->sprite.texture.get());
}

TEST_F(RenderTest, MirroredCopiesCrossingTheScreenEdgeShowTheirVisiblePart) {
  MakeCamera(5);  // 36 pixels per unit at 640×360
  // A 4×1 unit strip, mirrored, three quarters of it off the right edge and stretched 1.5×.
  for (bool mirrored : {false, true}) {
    World::Get().Clear();
    MakeCamera(5);
    auto* sr = GameObject::Create("strip")->AddComponent<SpriteRenderer>();
    sr->sprite = Sprite::FromSvg("halves-400x100", HalvesSvg(400, 100), 100);
    sr->flipX = mirrored;
    sr->transform()->localScale = {1.5f, 1.5f, 1};
    float halfScreen = 320.f / 36;
    sr->transform()->localPosition = {halfScreen + 1.5f, 0, 0};  // its left quarter on screen
    Draw();
    // On screen lies its left end: red as drawn, blue when mirrored.
    Color seen = Pixel(630, 180);
    EXPECT_TRUE(Near(seen, mirrored ? Color{0, 0, 1} : Color{1, 0, 0})) << "mirrored " << mirrored;
    EXPECT_TRUE(Near(Pixel(500, 180), {0, 0, 0}));  // left of it: the camera's black
  }
}

TEST_F(RenderTest, OpaquePicturesStillBlendWhenFadedOrRotated) {
  MakeCamera(5);
  MakeSprite("#0000ff", {0, 0}, "Default", 0)->transform()->localScale = {3, 3, 1};
  auto* top = MakeSprite("#ff0000", {0, 0}, "Default", 1);
  Draw();
  EXPECT_TRUE(top->sprite.texture->opaque());
  EXPECT_TRUE(Near(Pixel(320, 180), {1, 0, 0}));
  top->color.a = 0.5f;
  Draw();
  EXPECT_TRUE(Near(Pixel(320, 180), {0.5f, 0, 0.5f}, 0.08f));
  top->color.a = 1;
  top->transform()->localRotation = 45;
  Draw();
  // Beyond the rotated square's sides but inside its unrotated box: the blue shows through.
  EXPECT_TRUE(Near(Pixel(320 + 17, 180 - 17), {0, 0, 1}));
  EXPECT_TRUE(Near(Pixel(320, 180), {1, 0, 0}));
}

TEST_F(RenderTest, FramesOnScreenLeaveOutArtStillBeingRasterizedAndShowItLater) {
  if (WorkerPool::Threads() == 0) GTEST_SKIP() << "on one core every frame makes its own art";
  MakeCamera(5);
  Draw();  // the run's first frame, which always waits
  auto& renderer = Renderer::Get();
  renderer.pictureWaitMillis = 0;
  // Every worker busy until told: the new picture cannot be made before the frame is drawn.
  std::atomic<int> busy{0};
  std::atomic<bool> release{false};
  std::vector<std::shared_ptr<Task>> blockers;
  for (int i = 0; i < WorkerPool::Threads(); ++i)
    blockers.push_back(WorkerPool::Run([&] {
      ++busy;
      while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }, WorkerPool::Priority::Urgent));
  while (busy < WorkerPool::Threads()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  auto* sr = MakeSprite("#00ff00", {0, 0});
  sr->sprite = Sprite::FromSvg("late-green", SolidSvg("#00ff00"), 100);
  Draw();
  EXPECT_TRUE(Near(Pixel(320, 180), {0, 0, 0}));  // not there yet: left out, no stall
  EXPECT_EQ(Textures::Rasterizing(), 1);
  release = true;
  bool shown = false;
  for (int i = 0; i < 400 && !shown; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    Draw();
    shown = Near(Pixel(320, 180), {0, 1, 0});
  }
  EXPECT_TRUE(shown);
  EXPECT_EQ(Textures::Rasterizing(), 0);
  for (auto& b : blockers) b->RunOrWait();
  renderer.pictureWaitMillis = -1;
}

TEST_F(RenderTest, PicturesShownSteadilyStretchedAndTintedComeFromACopyMadeForThat) {
  MakeCamera(5);  // 36 pixels per unit: the 1×1 unit square shows 108×108 pixels at 3×
  auto* sr = MakeSprite("#ffffff", {0, 0});
  sr->sprite = Sprite::FromSvg("tinted-halves", HalvesSvg(100, 100), 100);
  sr->transform()->localScale = {3, 3, 1};
  sr->color = {0.5f, 1, 0.25f, 1};
  uint32_t tint = (128u << 16) | (255u << 8) | 64u;
  Texture* own = sr->sprite.texture.get();
  Draw();  // stretched and tinted as it is
  Color left = Pixel(320 - 30, 180), right = Pixel(320 + 30, 180);
  EXPECT_TRUE(Near(left, {0.5f, 0, 0})) << left.r << " " << left.g << " " << left.b;
  EXPECT_TRUE(Near(right, {0, 0, 0.25f})) << right.r << " " << right.g << " " << right.b;
  Draw();  // the same size and tint again: from the copy, tint in its pixels
  Texture* copy = own->ShownCopy(108, 108, tint, false);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, own);
  EXPECT_EQ(copy->pixelWidth(), 108);
  EXPECT_TRUE(Near(Pixel(320 - 30, 180), left, 0.01f));
  EXPECT_TRUE(Near(Pixel(320 + 30, 180), right, 0.01f));
  // Another tint asks for its own copy; the first stays for when that tint comes back.
  sr->color = {1, 1, 1, 1};
  Draw();
  EXPECT_TRUE(Near(Pixel(320 - 30, 180), {1, 0, 0}));
  EXPECT_EQ(own->ShownCopy(108, 108, tint, false), copy);
}

TEST_F(RenderTest, ASmallAreaBlownUpComesFromACopyOfJustThatArea) {
  MakeCamera(5);
  auto* sr = MakeSprite("#ffffff", {0, 0});
  // 5×5 design pixels across the halves' seam, shown 180 pixels wide: the whole picture at that
  // scale would be 3600×3600, so only the area is made (180×180).
  sr->sprite = Sprite::Sub(Sprite::FromSvg("halves-for-an-area", HalvesSvg(100, 100), 100), {47.5f, 47.5f, 5, 5});
  sr->transform()->localScale = {100, 100, 1};
  Draw();
  Color left = Pixel(320 - 45, 180), right = Pixel(320 + 45, 180);
  EXPECT_TRUE(Near(left, {1, 0, 0}));
  EXPECT_TRUE(Near(right, {0, 0, 1}));
  size_t before = Textures::GpuBytes();
  Draw();
  EXPECT_GE(Textures::GpuBytes() - before, size_t{180 * 180 * 4}) << "a copy of the area";
  EXPECT_LT(Textures::GpuBytes() - before, size_t{400 * 400 * 4}) << "not of the whole";
  EXPECT_TRUE(Near(Pixel(320 - 45, 180), left, 0.01f));
  EXPECT_TRUE(Near(Pixel(320 + 45, 180), right, 0.01f));
  EXPECT_TRUE(Near(Pixel(320 - 4, 180), {1, 0, 0})) << "the seam where it was";
  EXPECT_TRUE(Near(Pixel(320 + 4, 180), {0, 0, 1}));
}

TEST_F(RenderTest, PicturesComeBackAfterTheRendererIsMadeAgain) {
  // Their CPU pixels are freed once uploaded; a new renderer makes them again from the source.
  MakeCamera(5);
  std::string png = std::string(JANKEN_BINARY_DIR) + "/raster-size-test-" + std::to_string(::getpid()) + ".png";
  MakeSprite("#ff0000", {0, 0});
  Draw();
  ASSERT_TRUE(Renderer::Get().SaveScreenshot(png));
  World::Get().Clear();
  MakeCamera(5);
  auto* svg = MakeSprite("#00ff00", {-3, 0});
  auto* file = GameObject::Create("file")->AddComponent<SpriteRenderer>();
  file->sprite = Sprite::Load(png, 100);
  file->transform()->localPosition = {3, 0, 0};
  file->transform()->localScale = {0.1f, 0.1f, 1};
  Draw();
  Renderer::Get().Resize(320, 180);
  Renderer::Get().Resize(640, 360);
  Draw();
  EXPECT_TRUE(Near(Pixel(320 - 108, 180), {0, 1, 0}));
  EXPECT_TRUE(Near(Pixel(320 + 108, 180), {1, 0, 0}));
  EXPECT_FALSE(svg->sprite.texture->placeholder());
  std::remove(png.c_str());
}

}  // namespace
}  // namespace rt
