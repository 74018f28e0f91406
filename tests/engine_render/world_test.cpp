// World drawing: sorting decides what is on top, cameras map points both ways, pictures load
// (or stand in visibly when they cannot).
#include <cmath>

#include "fixture.h"

namespace rt {
namespace {

const Color kRed{1, 0, 0}, kBlue{0, 0, 1};

TEST_F(RenderTest, SortingLayerThenOrderThenCreationDecidesWhatIsOnTop) {
  struct Case {
    const char* redLayer;
    int redOrder;
    const char* blueLayer;
    int blueOrder;
    Color top;
  };
  const Case cases[] = {
      {"Default", 5, "Default", 1, kRed},        // order within a layer
      {"Default", 1, "Default", 5, kBlue},
      {"Foreground", -10, "Default", 99, kRed},  // the layer outranks the order
      {"Background", 99, "Characters", 0, kBlue},
      {"Default", 3, "Default", 3, kBlue},       // a tie: the later one (blue) is on top
  };
  for (const Case& c : cases) {
    MakeCamera();
    MakeSprite("#ff0000", {0, 0}, c.redLayer, c.redOrder);
    MakeSprite("#0000ff", {0.5f, 0}, c.blueLayer, c.blueOrder);
    Draw();
    // The overlap is around world x = 0.25, the screen's centre plus 9 pixels (36 px per unit).
    EXPECT_TRUE(Near(Pixel(329, 180), c.top)) << c.redLayer << " " << c.redOrder << " vs " << c.blueLayer << " " << c.blueOrder;
    EXPECT_TRUE(Near(Pixel(320 - 12, 180), kRed));   // red alone
    EXPECT_TRUE(Near(Pixel(320 + 30, 180), kBlue));  // blue alone
    World::Get().Clear();
  }
}

// Two overlapping squares drawn by one renderable, as a group when faded (a rig's figure).
struct FadedPair : Renderable {
  ENGINE_CLONEABLE(FadedPair)
  Sprite back = Solid("#ff0000"), front = Solid("#00ff00");
  float alpha = 1;
  void CollectDraws(DrawList& list) override {
    if (alpha < 1) list.BeginGroup(sortKey(), Color::White().WithAlpha(alpha));
    auto square = [&](const Sprite& s, float x, int order) {
      const Transform* t = transform();
      const Vec2 c[4] = {t->TransformPoint({x - 0.5f, -0.5f}), t->TransformPoint({x + 0.5f, -0.5f}),
                         t->TransformPoint({x + 0.5f, 0.5f}), t->TransformPoint({x - 0.5f, 0.5f})};
      list.AddQuad(s.texture.get(), c, s.uv, Color::White(), {sortKey().layer, sortingOrder + order});
    };
    square(back, -0.25f, 0);
    square(front, 0.25f, 3);
    if (alpha < 1) list.EndGroup();
  }
};

TEST_F(RenderTest, AFadedGroupIsBlendedAsOnePictureAtItsOwnPlaceInTheOrder) {
  MakeCamera();
  MakeSprite("#0000ff", {0, 0}, "Default", -5)->transform()->localScale = {6, 6, 1};
  auto* pair = GameObject::Create("pair")->AddComponent<FadedPair>();
  // Same order as the pair but made later: on top of all of it, though the pair's front square
  // asks for a higher order inside the group.
  MakeSprite("#ffff00", {1.1f, 0}, "Default", 0);
  pair->alpha = 0.5f;
  Draw();
  // The overlap (screen x 320) shows the front square over the backdrop, never the back square.
  EXPECT_TRUE(Near(Pixel(320, 180), {0, 0.5f, 0.5f})) << "the back square shows through the front one";
  EXPECT_TRUE(Near(Pixel(300, 180), {0.5f, 0, 0.5f}));
  EXPECT_TRUE(Near(Pixel(340, 180), {0, 0.5f, 0.5f}));
  EXPECT_TRUE(Near(Pixel(360, 180), {1, 1, 0})) << "the later sprite of the same order is on top";
  // At full strength nothing changes from drawing the parts straight.
  pair->alpha = 1;
  Draw();
  EXPECT_TRUE(Near(Pixel(320, 180), {0, 1, 0}));
  EXPECT_TRUE(Near(Pixel(300, 180), {1, 0, 0}));
  // A group that leaves the frame in part is still drawn where it is on screen.
  pair->alpha = 0.5f;
  pair->transform()->localPosition = {-8.6f, 0, 0};  // the screen's left edge is x = -8.89
  Draw();
  EXPECT_TRUE(Near(Pixel(10, 180), {0, 0.5f, 0}));  // the overlap, over the black camera background
  EXPECT_TRUE(Near(Pixel(28, 180), {0, 0.5f, 0}));
}

TEST_F(RenderTest, GameCanAddSortingLayers) {
  SortingLayers::InsertBelow("Arena", "Default");
  EXPECT_LT(SortingLayers::Rank("Arena"), SortingLayers::Rank("Default"));
  EXPECT_GT(SortingLayers::Rank("Arena"), SortingLayers::Rank("Background"));
  MakeCamera();
  MakeSprite("#0000ff", {0, 0}, "Default", -100);
  MakeSprite("#ff0000", {0, 0}, "Arena", 100);
  Draw();
  EXPECT_TRUE(Near(Pixel(320, 180), kBlue));
}

TEST_F(RenderTest, FlipRotationScaleAndColourReachThePixels) {
  MakeCamera();
  auto* sr = MakeSprite("#ffffff", {0, 0});
  sr->sprite.pivot = {0, 0.5f};  // the square extends to the right of the object
  sr->color = {0, 1, 0};
  Draw();
  EXPECT_TRUE(Near(Pixel(320 + 18, 180), {0, 1, 0}));
  EXPECT_TRUE(Near(Pixel(320 - 18, 180), Color::Black()));
  sr->flipX = true;  // now to the left
  Draw();
  EXPECT_TRUE(Near(Pixel(320 - 18, 180), {0, 1, 0}));
  EXPECT_TRUE(Near(Pixel(320 + 18, 180), Color::Black()));
  sr->flipX = false;
  sr->transform()->localRotation = 90;  // pointing up
  sr->transform()->localScale = {2, 1, 1};
  Draw();
  EXPECT_TRUE(Near(Pixel(320, 180 - 60), {0, 1, 0}));  // 2 units long: 72 px up
  EXPECT_TRUE(Near(Pixel(320 + 30, 180), Color::Black()));
  sr->color.a = 0;
  Draw();
  EXPECT_TRUE(Near(Pixel(320, 180 - 30), Color::Black()));
}

TEST_F(RenderTest, CameraConversionsRoundTripAtAnySizeRotationAndFrame) {
  struct Case {
    int w, h;
    float size, rotation;
    Vec2 at;
  };
  const Case cases[] = {{640, 360, 5, 0, {0, 0}}, {640, 360, 3.2f, 30, {1.5f, -2}}, {800, 600, 7, -90, {-4, 3}},
                        {500, 400, 1, 180, {10, 10}}};
  for (const Case& c : cases) {
    Renderer::Get().Resize(c.w, c.h);
    Camera* cam = MakeCamera(c.size, c.at);
    cam->transform()->localRotation = c.rotation;
    for (Vec3 p : {Vec3{0, 0, 0}, Vec3{3, -1, 2}, Vec3{-7.5f, 4.25f, 0}}) {
      Vec3 s = cam->WorldToScreenPoint(p);
      Vec3 back = cam->ScreenToWorldPoint(s);
      EXPECT_NEAR(back.x, p.x, 1e-3f);
      EXPECT_NEAR(back.y, p.y, 1e-3f);
      Vec3 v = cam->WorldToViewportPoint(p);
      Vec3 vb = cam->ViewportToWorldPoint(v);
      EXPECT_NEAR(vb.x, p.x, 1e-3f);
      EXPECT_NEAR(vb.y, p.y, 1e-3f);
    }
    // The camera's position is the middle of the game frame.
    Vec3 mid = cam->WorldToViewportPoint(Vec3(c.at));
    EXPECT_NEAR(mid.x, 0.5f, 1e-4f);
    EXPECT_NEAR(mid.y, 0.5f, 1e-4f);
    World::Get().Clear();
  }
}

TEST_F(RenderTest, CameraSizeAndRotationPlaceKnownPoints) {
  Renderer::Get().Resize(800, 600);  // frame 800×450 from y = 75 (bars above and below)
  Camera* cam = MakeCamera(5, {1, 2});
  Vec3 top = cam->WorldToScreenPoint({1, 7, 0});
  EXPECT_NEAR(top.x, 400, 1e-2f);
  EXPECT_NEAR(top.y, 600 - 75, 1e-2f);  // top of the frame, screen y up
  Vec3 right = cam->WorldToViewportPoint({1 + 5 * 16.f / 9.f, 2, 0});
  EXPECT_NEAR(right.x, 1, 1e-4f);
  // Turned a quarter counter-clockwise, the camera's "up" is the world's −x.
  cam->transform()->localRotation = 90;
  Vec3 up = cam->WorldToViewportPoint({1 - 5, 2, 0});
  EXPECT_NEAR(up.x, 0.5f, 1e-4f);
  EXPECT_NEAR(up.y, 1, 1e-4f);
  // Halving the size doubles the zoom.
  cam->transform()->localRotation = 0;
  cam->orthographicSize = 2.5f;
  EXPECT_NEAR(cam->WorldToViewportPoint({1, 4.5f, 0}).y, 1, 1e-4f);
  EXPECT_NEAR(cam->PixelsPerUnit(), 450 / 5.f, 1e-3f);
}

TEST_F(RenderTest, MainCameraIsTheTaggedOneElseTheFirst) {
  EXPECT_EQ(Camera::main(), nullptr);
  auto* a = GameObject::Create("A")->AddComponent<Camera>();
  auto* b = GameObject::Create("B")->AddComponent<Camera>();
  EXPECT_EQ(Camera::main(), a);
  b->gameObject()->tag = "MainCamera";
  EXPECT_EQ(Camera::main(), b);
  b->gameObject()->SetActive(false);
  EXPECT_EQ(Camera::main(), a);
}

TEST_F(RenderTest, MissingPictureLogsOnceAndDrawsMagenta) {
  MakeCamera();
  auto* sr = MakeSprite("#000000", {0, 0});
  sr->sprite = Sprite::Load("assets/does-not-exist.svg", 100);
  ASSERT_TRUE(sr->sprite.texture);
  EXPECT_TRUE(sr->sprite.texture->placeholder());
  EXPECT_EQ(Sprite::Load("assets/does-not-exist.svg").texture, sr->sprite.texture);  // cached: logged once
  sr->transform()->localScale = {3, 3, 1};
  Draw();
  bool magenta = false;
  for (int dy = -30; dy <= 30; dy += 6)
    for (int dx = -30; dx <= 30; dx += 6)
      if (Near(Pixel(320 + dx, 180 + dy), {1, 0, 1})) magenta = true;
  EXPECT_TRUE(magenta);
  EXPECT_TRUE(Sprite::FromSvg("broken", "<svg this is not").texture->placeholder());
}

TEST_F(RenderTest, SvgIsRasterizedAtTheShownScaleAndAgainWhenItChanges) {
  auto sprite = Sprite::FromSvg("scaled", SolidSvg("#00ff00", 200, 100), 100);
  EXPECT_EQ(sprite.size().x, 200);
  EXPECT_EQ(sprite.size().y, 100);
  EXPECT_NEAR(sprite.worldSize().x, 2, 1e-5f);
  MakeCamera();
  GameObject::Create("s")->AddComponent<SpriteRenderer>()->sprite = sprite;
  Draw();  // 640×360 is a third of the reference frame
  EXPECT_EQ(sprite.texture->pixelWidth(), 67);
  Renderer::Get().Resize(1920, 1080);
  Draw();
  EXPECT_EQ(sprite.texture->pixelWidth(), 200);
  EXPECT_EQ(sprite.size().x, 200);  // the design size never changes
  // A requested design size keeps the aspect when one side is 0.
  auto wide = Sprite::FromSvg("scaled", SolidSvg("#00ff00", 200, 100), 100, {0.5f, 0.5f}, {50, 0});
  EXPECT_NEAR(wide.size().y, 25, 1e-4f);
}

TEST_F(RenderTest, BoundingBoxGradientsSpanTheShape) {
  // Unitless gradient ends are fractions of the shape: red on the left, blue on the right.
  const char* svg = R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100">
    <defs><linearGradient id="g" x1="0" y1="0" x2="1" y2="0"><stop offset="0" stop-color="#ff0000"/>
    <stop offset="1" stop-color="#0000ff"/></linearGradient></defs><rect width="100" height="100" fill="url(#g)"/></svg>)svg";
  MakeCamera();
  auto* sr = GameObject::Create("g")->AddComponent<SpriteRenderer>();
  sr->sprite = Sprite::FromSvg("gradient", svg, 100);
  sr->transform()->localScale = {4, 4, 1};  // 144 px wide
  Draw();
  Color left = Pixel(320 - 65, 180), right = Pixel(320 + 65, 180), mid = Pixel(320, 180);
  EXPECT_GT(left.r, 0.8f);
  EXPECT_GT(right.b, 0.8f);
  EXPECT_NEAR(mid.r, mid.b, 0.15f);
}

TEST_F(RenderTest, ScreenshotWritesAPng) {
  MakeCamera();
  MakeSprite("#ff0000", {0, 0});
  Draw();
  std::string path = std::string(JANKEN_BINARY_DIR) + "/render-shot-test.png";
  std::remove(path.c_str());
  ASSERT_TRUE(Renderer::Get().SaveScreenshot(path));
  Sprite back = Sprite::Load(path);
  EXPECT_FALSE(back.texture->placeholder());
  EXPECT_EQ(back.texture->pixelWidth(), 640);
  EXPECT_FALSE(Renderer::Get().SaveScreenshot("/nonexistent-dir/x.png"));
}

}  // namespace
}  // namespace rt
