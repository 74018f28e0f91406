// A few seconds into a scene, the pictures it has not drawn (the art of the scenes left behind)
// give their GPU memory back, and come back the same when a scene draws them again. Pictures the
// scene has drawn, even once, stay; so do pictures kept on purpose and pictures hidden under others.
#include "engine/scene.h"
#include "fixture.h"

namespace rt {
namespace {

constexpr int kLeftBehindFrames = 300;  // the renderer's few seconds

void DrawFrames(int n) {
  for (int i = 0; i < n; ++i) Renderer::Get().DrawFrame();
}

class LeftBehindTest : public RenderTest {
 protected:
  void TearDown() override {
    SceneManager::Reset();
    RenderTest::TearDown();
  }
  SpriteRenderer* Find(const char* fill) {
    for (auto& o : World::Get().objects())
      if (!o->IsDestroyed() && o->name == std::string("sprite ") + fill) return o->GetComponent<SpriteRenderer>();
    return nullptr;
  }
  void Activate(const char* scene) {
    SceneManager::LoadSceneImmediately(scene);
    Draw();
  }
};

TEST_F(LeftBehindTest, AScenesUnusedPicturesLeaveTheGpuAndComeBackTheSame) {
  SceneManager::Register("Arena", [this] {
    MakeCamera(5);
    MakeSprite("#ff0000", {-3, 0});  // only here
    MakeSprite("#00ff00", {3, 0});   // only here, but kept
    MakeSprite("#0000ff", {0, 0});   // here and in the menu
  });
  Image* cover = nullptr;
  SceneManager::Register("Menu", [this, &cover] {
    MakeCamera(5);
    MakeSprite("#0000ff", {0, 0});
    MakeSprite("#ffff00", {0, 3});  // shown for a moment only
    // Over the blue one from the start (as shut doors are over a new scene), not over the yellow.
    cover = MakeElement<Image>("Cover", MakeCanvas()->transform(), {0, 0}, {300, 300});
    cover->sprite = Sprite::FromSvg("left-behind-cover", SolidSvg("#ffffff", 30, 30), 100);
  });
  Activate("Arena");
  auto red = Find("#ff0000")->sprite.texture, green = Find("#00ff00")->sprite.texture;
  auto blue = Find("#0000ff")->sprite.texture;
  green->keepOnGpu = true;
  ASSERT_TRUE(red->onGpu() && green->onGpu() && blue->onGpu());

  Activate("Menu");
  auto* yellow = Find("#ffff00");
  ASSERT_TRUE(yellow->sprite.texture->onGpu());
  yellow->gameObject()->SetActive(false);
  EXPECT_TRUE(Near(Pixel(320, 180), {1, 1, 1})) << "the blue one lies under the cover, listed but not painted";
  DrawFrames(kLeftBehindFrames - 10);
  EXPECT_TRUE(red->onGpu()) << "a few seconds have not passed yet";
  DrawFrames(20);
  EXPECT_FALSE(red->onGpu());
  EXPECT_TRUE(green->onGpu());
  EXPECT_TRUE(blue->onGpu());
  EXPECT_TRUE(yellow->sprite.texture->onGpu()) << "drawn in this scene: it stays for the next time";
  cover->gameObject()->SetActive(false);
  Draw();
  EXPECT_TRUE(Near(Pixel(320, 180), {0, 0, 1}));

  Activate("Arena");
  EXPECT_TRUE(red->onGpu());
  EXPECT_TRUE(Near(Pixel(320 - 108, 180), {1, 0, 0}));
  EXPECT_TRUE(Near(Pixel(320 + 108, 180), {0, 1, 0}));
  EXPECT_TRUE(Near(Pixel(320, 180), {0, 0, 1}));
}

}  // namespace
}  // namespace rt
