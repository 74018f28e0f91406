// UI drawing: layout rectangles under the letterbox, image fills and grey amounts, text.
#include "fixture.h"

namespace rt {
namespace {

TEST_F(RenderTest, AnchorsAndPivotPlaceTheRectangleInsideTheLetterbox) {
  Renderer::Get().Resize(800, 600);  // frame 800×450 at y 75..525; 1 reference px = 0.41667 px
  Canvas* canvas = MakeCanvas();
  auto* go = GameObject::Create("Corner", canvas->transform());
  auto* r = go->AddComponent<RectTransform>();
  r->Set({1, 1}, {1, 1}, {1, 1}, {-20, -10}, {200, 100});  // top-right corner, inset
  auto* img = go->AddComponent<Image>();
  img->color = {1, 0, 0};
  Draw();
  Vec2 c[4];
  ASSERT_TRUE(r->GetScreenCorners(c));
  const float s = 800.f / 1920.f;
  EXPECT_NEAR(c[0].x, 1700 * s, 0.01f);
  EXPECT_NEAR(c[2].x, 1900 * s, 0.01f);
  EXPECT_NEAR(c[2].y, 600 - (75 + 10 * s), 0.01f);   // screen points: y up
  EXPECT_NEAR(c[0].y, 600 - (75 + 110 * s), 0.01f);
  EXPECT_TRUE(Near(Pixel(750, 100), {1, 0, 0}));
  EXPECT_TRUE(Near(Pixel(750, 60), Color::Black()));  // the bar above the frame stays clear

  // Stretched children follow the parent's rectangle; the pivot moves the child, not the parent.
  auto* child = GameObject::Create("Fill", &go->transform)->AddComponent<RectTransform>();
  child->Stretch(10);
  EXPECT_NEAR(child->size().x, 180, 1e-4f);
  EXPECT_NEAR(child->size().y, 80, 1e-4f);
  Vec2 w[4];
  child->GetWorldCorners(w);  // root canvas space: reference pixels from the bottom left
  EXPECT_NEAR(w[0].x, 1710, 1e-3f);
  EXPECT_NEAR(w[2].y, 1060, 1e-3f);
  EXPECT_NEAR(go->transform.position().x, 1900, 1e-3f);  // the pivot is the top-right corner
  EXPECT_NEAR(go->transform.position().y, 1070, 1e-3f);
}

TEST_F(RenderTest, AnchoredPositionAndTransformPositionFollowEachOther) {
  Canvas* canvas = MakeCanvas();
  auto* r = GameObject::Create("E", canvas->transform())->AddComponent<RectTransform>();
  r->Set({0, 0}, {0, 0}, {0.5f, 0.5f}, {100, 50}, {10, 10});
  EXPECT_NEAR(r->transform()->localPosition.x, 100 - 960, 1e-3f);  // local to the root's centre
  r->transform()->localPosition.y = -500;  // moved by a tween on the transform
  EXPECT_NEAR(r->anchoredPosition().y, 40, 1e-3f);
  // Changing anchors keeps the anchored position (the element moves with them).
  r->anchorMin = r->anchorMax = {1, 1};
  r->ApplyLayout();
  EXPECT_NEAR(r->anchoredPosition().x, 100, 1e-3f);
  EXPECT_NEAR(r->transform()->localPosition.x, 960 + 100, 1e-3f);
  // The root is the reference frame: writes to its transform do not move the UI.
  canvas->transform()->localPosition = {0.5f, 0.5f, 0};
  Draw();
  EXPECT_NEAR(r->transform()->position().x, 1920 + 100, 1e-3f);
}

TEST_F(RenderTest, FillAmountShowsThePartFromTheOrigin) {
  Renderer::Get().Resize(1920, 1080);  // one reference px = one px
  Canvas* canvas = MakeCanvas();
  auto* img = MakeElement<Image>("Bar", canvas->transform(), {0, 0}, {400, 400});  // x 760..1160, y 340..740
  img->type = ImageType::Filled;
  img->color = {0, 1, 0};
  struct Case {
    FillMethod method;
    int origin;
    float amount;
    Vec2 on, off;  // output pixels expected filled / empty
  };
  const Case cases[] = {
      {FillMethod::Horizontal, 0, 0.5f, {800, 540}, {1100, 540}},
      {FillMethod::Horizontal, 1, 0.25f, {1130, 540}, {1000, 540}},
      {FillMethod::Vertical, 0, 0.3f, {960, 720}, {960, 400}},
      {FillMethod::Vertical, 1, 0.3f, {960, 360}, {960, 700}},
      // Clockwise from the bottom: a quarter covers the lower-left quadrant.
      {FillMethod::Radial360, 0, 0.25f, {860, 640}, {1060, 640}},
      {FillMethod::Radial360, 0, 0.75f, {1060, 440}, {1060, 640}},
      {FillMethod::Radial360, 0, 1.0f, {1060, 640}, {700, 540}},
      {FillMethod::Horizontal, 0, 0.0f, {700, 540}, {800, 540}},
  };
  for (const Case& c : cases) {
    img->fillMethod = c.method;
    img->fillOrigin = c.origin;
    img->fillAmount = c.amount;
    Draw();
    EXPECT_TRUE(Near(Pixel(c.on.x, c.on.y), {0, 1, 0}) || c.amount == 0) << int(c.method) << " " << c.amount;
    EXPECT_TRUE(Near(Pixel(c.off.x, c.off.y), Color::Black())) << int(c.method) << " " << c.amount;
  }
}

TEST_F(RenderTest, GrayscaleAmountBlendsTheImageToGrey) {
  Canvas* canvas = MakeCanvas();
  auto* img = MakeElement<Image>("Icon", canvas->transform(), {0, 0}, {300, 300});
  img->sprite = Solid("#ff0000");
  Draw();
  Color full = Pixel(320, 180);
  EXPECT_TRUE(Near(full, {1, 0, 0}));
  img->SetFloat("_GrayscaleAmount", 1);
  EXPECT_EQ(img->GetFloat("_GrayscaleAmount"), 1);
  Draw();
  Color grey = Pixel(320, 180);
  EXPECT_NEAR(grey.r, grey.g, 0.02f);
  EXPECT_NEAR(grey.g, grey.b, 0.02f);
  EXPECT_NEAR(grey.r, 0.3f, 0.05f);  // the luma of pure red
  img->grayscaleAmount = 0.5f;
  Draw();
  Color half = Pixel(320, 180);
  EXPECT_GT(half.r, grey.r + 0.2f);
  EXPECT_GT(half.g, 0.1f);
  // Tint and colour multiply; alpha 0 hides.
  img->grayscaleAmount = 0;
  img->color = {1, 1, 1, 0};
  Draw();
  EXPECT_TRUE(Near(Pixel(320, 180), Color::Black()));
}

// Bounding box of the pixels that differ from black inside a screen area.
Rect InkBox(int x0, int y0, int x1, int y1) {
  int minX = x1, minY = y1, maxX = x0 - 1, maxY = y0 - 1;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      Color c = Renderer::Get().ReadPixel(x, y);
      if (c.r + c.g + c.b > 0.6f) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
      }
    }
  if (maxX < minX) return {};
  return {float(minX), float(minY), float(maxX - minX + 1), float(maxY - minY + 1)};
}

TEST_F(RenderTest, TextRendersLatinAndJapaneseAlignedAndWrapped) {
  Renderer::Get().Resize(960, 540);  // half the reference frame
  Canvas* canvas = MakeCanvas();
  auto* t = MakeElement<Text>("Label", canvas->transform(), {0, 0}, {1200, 200});
  t->fontSize = 80;
  for (const char* s : {"Floor 12", "こんにちは世界", "ÇA VA? ÉTÉ"}) {
    t->text = s;
    Draw();
    Rect box = InkBox(0, 0, 960, 540);
    EXPECT_GT(box.w, 60) << s;
    EXPECT_GT(box.h, 15) << s;
    EXPECT_LT(box.h, 60) << s;  // one line of 40 px type
    EXPECT_NEAR(box.x + box.w / 2, 480, 12) << s;  // centred
  }
  t->alignment = TextAnchor::UpperLeft;
  Draw();
  Rect left = InkBox(0, 0, 960, 540);
  EXPECT_NEAR(left.x, 480 - 300, 8);
  EXPECT_LT(left.y, 240);

  // Wrapping: a long Japanese sentence in a narrow box breaks into lines.
  t->alignment = TextAnchor::MiddleCenter;
  t->GetComponent<RectTransform>()->sizeDelta = {400, 600};
  t->text = "きょうはいい天気ですね。あしたもはれるでしょう。";
  Draw();
  Rect wrapped = InkBox(0, 0, 960, 540);
  EXPECT_LE(wrapped.w, 205);
  EXPECT_GT(wrapped.h, 80);
  EXPECT_GT(t->renderedSize().y, 160);  // canvas units: more than two lines

  // Best fit shrinks a text that does not fit its rectangle.
  t->GetComponent<RectTransform>()->sizeDelta = {300, 60};
  t->wrap = false;
  t->bestFit = true;
  t->text = "A rather long caption";
  Draw();
  EXPECT_LE(t->renderedSize().x, 301);
}

TEST_F(RenderTest, TextRasterIsReusedUntilItsLookChanges) {
  Canvas* canvas = MakeCanvas();
  auto* t = MakeElement<Text>("Label", canvas->transform(), {0, 0}, {600, 100});
  t->text = "Score 100";
  Draw();
  auto shown = [] { return Renderer::Get().screenList().commands().back().texture; };
  Texture* raster = shown();
  t->color = {1, 0, 0};  // colour is a tint: same raster
  Draw();
  EXPECT_EQ(shown(), raster);
  EXPECT_EQ(shown()->name(), "text:Score 100");
  t->text = "Score 200";
  Draw();
  EXPECT_EQ(shown()->name(), "text:Score 200");
  t->outlineWidth = 3;
  Draw();
  EXPECT_EQ(Renderer::Get().screenList().commands().size(), 2u);  // outline below, fill on top
  // Moving, fading and scaling (a pop-in animation) reuse the raster.
  uint64_t made = Text::rasterizations();
  for (int i = 1; i <= 5; ++i) {
    t->transform()->localScale = {0.2f * i, 0.2f * i, 1};
    t->GetComponent<RectTransform>()->SetAnchoredPosition({10.f * i, 0});
    t->color.a = 0.2f * i;
    Draw();
  }
  EXPECT_EQ(Text::rasterizations(), made);
}

// The page swaps its first, cut-down fonts for the full ones under the same paths: every text is
// drawn again from the new files, once.
TEST_F(RenderTest, TextIsDrawnAgainWhenTheFontFilesAreReloaded) {
  Canvas* canvas = MakeCanvas();
  auto* t = MakeElement<Text>("Label", canvas->transform(), {0, 0}, {600, 100});
  t->text = "Ready";
  Draw();
  uint64_t made = Text::rasterizations();
  Draw();
  EXPECT_EQ(Text::rasterizations(), made);
  Fonts::Reload();
  Draw();
  EXPECT_EQ(Text::rasterizations(), made + 1);
  EXPECT_EQ(Renderer::Get().screenList().commands().back().texture->name(), "text:Ready");
  Draw();
  EXPECT_EQ(Text::rasterizations(), made + 1);
}

TEST_F(RenderTest, TextVisibilityFollowsWhatAPlayerCouldRead) {
  Canvas* canvas = MakeCanvas();
  auto* t = MakeElement<Text>("Label", canvas->transform(), {0, 0}, {600, 100});
  t->text = "Ready";
  EXPECT_TRUE(t->IsVisibleOnScreen());
  t->color.a = 0;
  EXPECT_FALSE(t->IsVisibleOnScreen());
  t->color.a = 1;
  auto* group = canvas->gameObject()->AddComponent<CanvasGroup>();
  group->alpha = 0;
  EXPECT_FALSE(t->IsVisibleOnScreen());
  group->alpha = 1;
  t->GetComponent<RectTransform>()->SetAnchoredPosition({3000, 0});  // off the frame
  EXPECT_FALSE(t->IsVisibleOnScreen());
  t->GetComponent<RectTransform>()->SetAnchoredPosition({0, 0});
  canvas->gameObject()->SetActive(false);
  EXPECT_FALSE(t->IsVisibleOnScreen());
  canvas->gameObject()->SetActive(true);
  t->text.clear();
  EXPECT_FALSE(t->IsVisibleOnScreen());
}

TEST_F(RenderTest, ScreenCanvasesDrawBySortOrderAndHierarchy) {
  Canvas* back = MakeCanvas();
  Canvas* front = MakeCanvas();
  back->sortingOrder = 5;
  front->sortingOrder = 1;  // created later but sorted below
  MakeElement<Image>("B", back->transform(), {0, 0}, {300, 300})->color = {0, 0, 1};
  MakeElement<Image>("F", front->transform(), {0, 0}, {300, 300})->color = {1, 0, 0};
  Draw();
  EXPECT_TRUE(Near(Pixel(320, 180), {0, 0, 1}));
  // Within a canvas, later siblings and children draw over earlier ones.
  auto* a = MakeElement<Image>("A", back->transform(), {0, 0}, {100, 100});
  a->color = {0, 1, 0};
  Draw();
  EXPECT_TRUE(Near(Pixel(320, 180), {0, 1, 0}));
  a->transform()->SetAsFirstSibling();
  Draw();
  EXPECT_TRUE(Near(Pixel(320, 180), {0, 0, 1}));
}

TEST_F(RenderTest, WorldCanvasDrawsInTheWorldThroughTheCamera) {
  MakeCamera();
  auto* go = GameObject::Create("FillBar");
  go->transform.localPosition = {2, 0, 0};
  go->transform.localScale = {0.01f, 0.01f, 1};  // 100 canvas units per world unit
  auto* rt = go->AddComponent<RectTransform>();
  rt->sizeDelta = {100, 20};
  auto* canvas = go->AddComponent<Canvas>();
  canvas->renderMode = RenderMode::WorldSpace;
  canvas->sortingLayerName = "Foreground";
  auto* fill = GameObject::Create("Fill", &go->transform);
  fill->AddComponent<RectTransform>()->Stretch();
  auto* img = fill->AddComponent<Image>();
  img->color = {1, 1, 0};
  img->type = ImageType::Filled;
  img->fillMethod = FillMethod::Horizontal;
  img->fillAmount = 0.5f;
  MakeSprite("#0000ff", {2, 0}, "Default", 100);  // below: another layer
  Draw();
  // World x 2 is 72 px right of centre; the bar spans ±0.5 units (±18 px), filled on the left.
  EXPECT_TRUE(Near(Pixel(392 - 9, 180), {1, 1, 0}));
  EXPECT_TRUE(Near(Pixel(392 + 9, 180), {0, 0, 1}));
}

TEST_F(RenderTest, WorldCanvasesSortAmongTheSpritesOnTheDefaultLayer) {
  MakeCamera();
  auto* go = GameObject::Create("Nameplate");
  go->transform.localScale = {0.01f, 0.01f, 1};
  go->AddComponent<RectTransform>()->sizeDelta = {100, 100};
  auto* canvas = go->AddComponent<Canvas>();
  canvas->renderMode = RenderMode::WorldSpace;
  canvas->sortingOrder = 5;
  auto* plate = GameObject::Create("Plate", &go->transform);
  plate->AddComponent<RectTransform>()->Stretch();
  plate->AddComponent<Image>()->color = {1, 1, 0};
  EXPECT_EQ(canvas->layerName(), "Default");
  EXPECT_EQ(MakeCanvas()->layerName(), "UI");  // screen canvases keep theirs

  // Centre pixel: the plate (yellow) over a Default sprite of a lower order, under one of a
  // higher order and under any sprite on a layer above.
  struct Case {
    const char* layer;
    int order;
    const char* canvasLayer;  // "" = the default
    Color expected;
  };
  const Case cases[] = {
      {"Default", 4, "", {1, 1, 0}},
      {"Default", 6, "", {0, 0, 1}},
      {"Characters", 0, "", {0, 0, 1}},
      {"Background", 100, "", {1, 1, 0}},
      {"Effects", 100, "UI", {1, 1, 0}},  // a canvas given the UI layer still tops everything
  };
  for (const Case& k : cases) {
    canvas->sortingLayerName = k.canvasLayer;
    SpriteRenderer* sr = MakeSprite("#0000ff", {0, 0}, k.layer, k.order);
    Draw();
    EXPECT_TRUE(Near(Pixel(320, 180), k.expected)) << k.layer << " " << k.order;
    Destroy(sr->gameObject());
    World::Get().FlushDestroyed();
  }
}

}  // namespace
}  // namespace rt
