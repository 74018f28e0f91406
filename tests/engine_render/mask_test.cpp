// UI masks: a subtree drawn only inside its mask's rectangle (pictures, rotated copies and
// triangle fills), nested masks intersecting, and taps and readable texts following the mask.
#include "engine/render/rect_mask_2d.h"
#include "fixture.h"

namespace rt {
namespace {

// 640×360 output: one reference pixel is a third of a pixel, the frame's centre at (320, 180).
TEST_F(RenderTest, MaskedSubtreesDrawOnlyInsideTheirMasks) {
  Canvas* canvas = MakeCanvas();
  // Mask A: x 70..270, y 130..230. A big red picture and a rotated blue square over it.
  auto* a = MakeElement<RectMask2D>("MaskA", canvas->transform(), {-450, 0}, {600, 300});
  MakeElement<Image>("Red", a->transform(), {0, 0}, {1200, 1200})->color = {1, 0, 0};
  auto* blue = MakeElement<Image>("Blue", a->transform(), {0, 0}, {300, 300});
  blue->color = {0, 0, 1};
  blue->transform()->localRotation = 30;  // reaches about 58 px above and below its centre
  // Mask B: x 370..570, y 130..230, a radial fill (drawn as triangles); inside it mask C
  // (x 420..620, y 80..280) with a yellow picture: only the overlap of B and C shows it.
  auto* b = MakeElement<RectMask2D>("MaskB", canvas->transform(), {450, 0}, {600, 300});
  auto* fill = MakeElement<Image>("Fill", b->transform(), {0, 0}, {1200, 1200});
  fill->type = ImageType::Filled;
  fill->color = {0, 1, 0};
  auto* c = MakeElement<RectMask2D>("MaskC", b->transform(), {150, 0}, {600, 600});
  MakeElement<Image>("Yellow", c->transform(), {0, 0}, {900, 900})->color = {1, 1, 0};
  // Drawn after the masked subtrees: unclipped again (x 270..370, y 320..340).
  MakeElement<Image>("Overlay", canvas->transform(), {0, -450}, {300, 60})->color = {1, 1, 1};
  Draw();

  struct Case {
    int x, y;
    Color expected;
    const char* what;
  };
  const Color black = Color::Black();
  const Case cases[] = {
      {100, 180, {1, 0, 0}, "red inside A"},
      {60, 180, black, "red left of A"},
      {100, 240, black, "red below A"},
      {170, 135, {0, 0, 1}, "rotated square inside A"},
      {170, 125, black, "rotated square above A"},
      {390, 180, {0, 1, 0}, "fill inside B, left of C"},
      {390, 120, black, "fill above B"},
      {360, 180, black, "between the masks"},
      {500, 180, {1, 1, 0}, "yellow inside B and C"},
      {500, 110, black, "yellow inside C, above B"},
      {590, 180, black, "yellow inside C, right of B"},
      {320, 330, {1, 1, 1}, "a sibling after the masks"},
  };
  for (const Case& k : cases) EXPECT_TRUE(Near(Pixel(k.x, k.y), k.expected)) << k.what;

  // A disabled mask clips nothing.
  a->enabled = false;
  Draw();
  EXPECT_TRUE(Near(Pixel(170, 125), {0, 0, 1}));
  EXPECT_TRUE(Near(Pixel(60, 180), {1, 0, 0}));
}

TEST_F(RenderTest, TapsAndReadableTextsFollowTheMask) {
  Canvas* canvas = MakeCanvas();
  auto* backdrop = MakeElement<Image>("Backdrop", canvas->transform(), {0, 0}, {1920, 1080});
  backdrop->color = {0.2f, 0.2f, 0.2f};
  auto* behind = backdrop->gameObject()->AddComponent<Clicker>();
  // The list's viewport: x 220..420, y 130..230; its row reaches y 80..280.
  auto* view = MakeElement<RectMask2D>("Viewport", canvas->transform(), {0, 0}, {600, 300});
  auto* content = GameObject::Create("Content", view->transform())->AddComponent<RectTransform>();
  auto* row = MakeElement<Image>("Row", content->transform(), {0, 0}, {600, 600});
  auto* onRow = row->gameObject()->AddComponent<Clicker>();
  auto* name = MakeElement<Text>("Name", row->transform(), {0, 0}, {600, 100});
  name->text = "Player One";
  name->raycastTarget = false;
  Draw();

  auto tap = [](int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    Input::HandleEvent(e);
    e.type = SDL_MOUSEBUTTONUP;
    Input::HandleEvent(e);
  };
  tap(320, 180);  // on the row, inside the viewport
  EXPECT_EQ(onRow->clicks, 1);
  EXPECT_EQ(behind->clicks, 0);
  tap(320, 100);  // on the row where the viewport hides it: the backdrop takes it
  EXPECT_EQ(onRow->clicks, 1);
  EXPECT_EQ(behind->clicks, 1);
  EXPECT_TRUE(name->IsVisibleOnScreen());

  // Scrolled so the name sits at y 30..64: on the frame but hidden by the viewport.
  content->SetAnchoredPosition({0, 400});
  Draw();
  EXPECT_FALSE(name->IsVisibleOnScreen());
  EXPECT_TRUE(Near(Pixel(320, 47), {0.2f, 0.2f, 0.2f}));
  view->enabled = false;
  EXPECT_TRUE(name->IsVisibleOnScreen());
}

}  // namespace
}  // namespace rt
