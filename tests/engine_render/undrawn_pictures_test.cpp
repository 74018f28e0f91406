// Pictures no draw list holds for a while (the art of a scene left behind) give their GPU memory
// back and come back the same when drawn again; pictures hidden under others, or kept on purpose,
// stay.
#include "fixture.h"

namespace rt {
namespace {

void DrawFrames(int n) {
  for (int i = 0; i < n; ++i) Renderer::Get().DrawFrame();
}

TEST_F(RenderTest, PicturesLeftUndrawnAWhileLeaveTheGpuAndComeBackTheSame) {
  MakeCamera(5);
  auto* left = MakeSprite("#ff0000", {-3, 0});
  auto* kept = MakeSprite("#00ff00", {3, 0});
  kept->sprite.texture->keepOnGpu = true;
  auto* covered = MakeSprite("#0000ff", {0, 0}, "Default", 0);
  auto* canvas = MakeCanvas();
  auto* cover = MakeElement<Image>("Cover", canvas->transform(), {0, 0}, {1920, 1080});
  cover->sprite = Sprite::FromSvg("undrawn-test-cover", SolidSvg("#ffffff", 192, 108), 100);
  cover->gameObject()->SetActive(false);
  Draw();
  ASSERT_TRUE(left->sprite.texture->onGpu());
  ASSERT_TRUE(kept->sprite.texture->onGpu());
  ASSERT_TRUE(covered->sprite.texture->onGpu());

  // Gone from the draw lists: the left one and the kept one. The blue one lies under an opaque
  // cover over the whole screen: listed every frame, though never painted.
  left->gameObject()->SetActive(false);
  kept->gameObject()->SetActive(false);
  cover->gameObject()->SetActive(true);
  DrawFrames(200);
  EXPECT_TRUE(Near(Pixel(320, 180), {1, 1, 1}));
  EXPECT_TRUE(left->sprite.texture->onGpu()) << "a few seconds away is not yet a scene left behind";
  DrawFrames(400);
  EXPECT_FALSE(left->sprite.texture->onGpu());
  EXPECT_TRUE(kept->sprite.texture->onGpu());
  EXPECT_TRUE(covered->sprite.texture->onGpu());

  left->gameObject()->SetActive(true);
  kept->gameObject()->SetActive(true);
  cover->gameObject()->SetActive(false);
  Draw();
  EXPECT_TRUE(left->sprite.texture->onGpu());
  EXPECT_TRUE(Near(Pixel(320 - 108, 180), {1, 0, 0}));
  EXPECT_TRUE(Near(Pixel(320 + 108, 180), {0, 1, 0}));
  EXPECT_TRUE(Near(Pixel(320, 180), {0, 0, 1}));
}

}  // namespace
}  // namespace rt
