// A busy scene drawn headless and saved as build/render-demo.png, to look at: sky and ground
// from SVG text with gradients, two outlined figures on sorting layers, dust, a world-space
// fill bar, a HUD panel with Latin and Japanese text, buttons, a radial fill and a grey icon.
#include "engine/random.h"
#include "engine/render/button.h"
#include "engine/render/particle_system.h"
#include "fixture.h"

namespace rt {
namespace {

const char* kSky = R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="1920" height="1080">
  <defs><linearGradient id="g" x1="0" y1="0" x2="0" y2="1">
    <stop offset="0" stop-color="#5ec8ff"/><stop offset="1" stop-color="#ffe3a8"/></linearGradient></defs>
  <rect width="1920" height="1080" fill="url(#g)"/>
  <circle cx="1600" cy="220" r="110" fill="#fff4b0"/>
  <g fill="#ffffff" opacity="0.9"><ellipse cx="380" cy="230" rx="170" ry="60"/><ellipse cx="470" cy="200" rx="110" ry="70"/>
  <ellipse cx="1150" cy="330" rx="150" ry="50"/></g></svg>)svg";

// At 108 px per unit this is about 14.8 by 2.8 units. Centred at y -3.4 its top lies near -2, so
// the fighters' feet at -3 stand in front of it.
const char* kRing = R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="1600" height="300">
  <rect x="10" y="40" width="1580" height="250" rx="24" fill="#c94f4f" stroke="#2b1d2e" stroke-width="12"/>
  <rect x="10" y="10" width="1580" height="60" rx="20" fill="#f2d16b" stroke="#2b1d2e" stroke-width="12"/></svg>)svg";

// The raw string is cut right after each `fill="`, so both arguments land inside the attribute's
// quotes and must be valid SVG colours. The first piece is wrapped in std::string because two
// plain char pointers cannot be joined with +.
std::string Fighter(const char* suit, const char* hair) {
  return std::string(R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="300" height="420">
  <g stroke="#2b1d2e" stroke-width="10" stroke-linejoin="round">
  <rect x="95" y="200" width="110" height="150" rx="30" fill=")svg") + suit + R"svg("/>
  <rect x="100" y="330" width="40" height="80" rx="14" fill="#3b3b58"/><rect x="160" y="330" width="40" height="80" rx="14" fill="#3b3b58"/>
  <circle cx="150" cy="120" r="95" fill="#ffd6b0"/>
  <path d="M60 100 Q150 -10 240 100 Q200 60 150 70 Q100 60 60 100Z" fill=")svg" + hair + R"svg("/>
  <circle cx="250" cy="250" r="40" fill="#ffd6b0"/></g>
  <circle cx="120" cy="125" r="12" fill="#2b1d2e"/><circle cx="180" cy="125" r="12" fill="#2b1d2e"/>
  <path d="M120 170 Q150 190 180 170" stroke="#2b1d2e" stroke-width="8" fill="none"/></svg>)svg";
}

// The round corners end by x = 36, inside the border of 40 that the sliced images set. That leaves
// the middle 40 of the 120 px with straight edges only, which can stretch without bending a curve.
// A larger radius needs a larger border.
const char* kPanel = R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="120" height="120">
  <rect x="6" y="6" width="108" height="108" rx="28" fill="#2b1d2e" opacity="0.85"/>
  <rect x="14" y="14" width="92" height="92" rx="22" fill="none" stroke="#f2d16b" stroke-width="6"/></svg>)svg";

const char* kFist = R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="200">
  <circle cx="100" cy="100" r="90" fill="#ff7a59" stroke="#2b1d2e" stroke-width="10"/>
  <path d="M55 95 h90 v40 a25 25 0 0 1 -25 25 h-40 a25 25 0 0 1 -25 -25z" fill="#ffd6b0" stroke="#2b1d2e" stroke-width="8"/>
  <path d="M75 95 v-20 M100 95 v-25 M125 95 v-20" stroke="#2b1d2e" stroke-width="8"/></svg>)svg";

// Only the saved file and two pixels are checked; the rest of the scene is judged by eye. The
// positions are chosen to keep the pieces apart, so moving one may make it cover another without
// failing the test.
TEST_F(RenderTest, DemoSceneLooksRight) {
  // A fixed seed, so that whatever draws from Random gives the same values on each run and two
  // saved pictures can be compared.
  Random::InitState(11);
  Renderer::Get().Resize(1280, 800);  // a 16:10 window: thin bars above and below
  Renderer::Get().letterboxColor = Color::Hex("#2b1d2e");
  Camera* cam = MakeCamera(5);
  cam->backgroundColor = Color::Hex("#5ec8ff");

  auto place = [](const char* name, Sprite s, Vec2 at, const char* layer, int order) {
    auto* go = GameObject::Create(name);
    go->transform.localPosition = {at.x, at.y, 0};
    auto* sr = go->AddComponent<SpriteRenderer>();
    sr->sprite = std::move(s);
    sr->sortingLayerName = layer;
    sr->sortingOrder = order;
    return sr;
  };
  // 108 design px per unit: art authored for 1080p fills the frame at orthographic size 5.
  place("Sky", Sprite::FromSvg("demo-sky", kSky, 108), {0, 0}, "Background", 0);
  place("Ring", Sprite::FromSvg("demo-ring", kRing, 108), {0, -3.4f}, "Default", 0);
  // The pivot at the bottom middle puts the feet at the given position. With 420 / 108, about 3.9
  // units of height, a fighter reaches from y -3 to about 0.9, and the tilt set below turns it
  // about its feet.
  auto* left = place("Left", Sprite::FromSvg("demo-f1", Fighter("#ffd23f", "#2b1d2e"), 108, {0.5f, 0}), {-3.5f, -3}, "Characters", 0);
  auto* right = place("Right", Sprite::FromSvg("demo-f2", Fighter("#4f7cff", "#e2452f"), 108, {0.5f, 0}), {3.5f, -3}, "Characters", 0);
  // The art has its fist on the right, at x = 250 of 300; mirrored, this fighter's fist points at
  // the other one.
  right->flipX = true;
  left->transform()->localRotation = 6;

  auto* dust = GameObject::Create("Dust");
  dust->transform.localPosition = {3.2f, -2.9f, 0};
  auto* ps = dust->AddComponent<ParticleSystem>();
  // The system is started by Play() below, after its fields have been set.
  ps->playOnAwake = false;
  ps->shape = ParticleShape::Edge;
  ps->radius = 0.8f;
  ps->spread = 120;
  ps->startSpeed = {0.5f, 1.5f};
  ps->startSize = {0.3f, 0.7f};
  ps->startLifetime = {0.8f, 1.2f};
  ps->startColor = ColorRange(Color::Hex("#e8d9c0"), Color::White());
  ps->bursts = {{0, 40}};
  // With no steady rate, the burst of 40 is the only source of particles.
  ps->rateOverTime = 0;
  ps->colorOverLifetime = true;
  ps->colorEnd = Color::White().WithAlpha(0.2f);
  ps->sortingLayerName = "Characters";
  ps->sortingOrder = 1;
  ps->Play();
  // 20 steps of 1/60 s come to about 0.33 s. The shortest lifetime is 0.8 s, so the whole burst is
  // still there to be drawn, partly faded. Many more steps would thin it out.
  for (int i = 0; i < 20; ++i) ps->Simulate(1 / 60.f);

  // The fill bar over the left fighter: a world canvas.
  auto* bar = GameObject::Create("ChangeAttackFillBar", &left->gameObject()->transform);
  // Measured from the fighter's feet, as the bar is its child: 4.3 clears the 3.9 units of its
  // height. The bar also tilts with the fighter.
  bar->transform.localPosition = {0, 4.3f, 0};
  // Canvas sizes are in design pixels, so the scale brings them down to world units: 220 by 36
  // becomes 2.2 by 0.36.
  bar->transform.localScale = {0.01f, 0.01f, 1};
  bar->AddComponent<RectTransform>()->sizeDelta = {220, 36};
  bar->AddComponent<Canvas>()->renderMode = RenderMode::WorldSpace;
  bar->AddComponent<Image>()->color = Color::Hex("#2b1d2e");
  auto* fill = GameObject::Create("Fill", &bar->transform);
  fill->AddComponent<RectTransform>()->Stretch(6);
  auto* fillImg = fill->AddComponent<Image>();
  fillImg->color = Color::Hex("#7dff6b");
  fillImg->type = ImageType::Filled;
  fillImg->fillMethod = FillMethod::Horizontal;
  fillImg->fillAmount = 0.65f;

  // HUD.
  Canvas* canvas = MakeCanvas();
  Sprite panelSprite = Sprite::FromSvg("demo-panel", kPanel, 100);
  auto* panel = MakeElement<Image>("Panel", canvas->transform(), {0, 0}, {760, 170});
  // Set replaces the centred placement that MakeElement gave. Its arguments are both anchors, the
  // pivot, the position and the size; here all three points are the top middle, so the panel hangs
  // 24 below the frame's top edge.
  panel->GetComponent<RectTransform>()->Set({0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -24}, {760, 170});
  panel->sprite = panelSprite;
  panel->type = ImageType::Sliced;
  panel->border = {40, 40, 40, 40};
  auto* floor = MakeElement<Text>("Floor", panel->transform(), {0, 30}, {700, 80});
  floor->text = "Floor 12  —  Triple!";
  floor->fontSize = 60;
  floor->color = Color::Hex("#f2d16b");
  auto* jp = MakeElement<Text>("Japanese", panel->transform(), {0, -40}, {700, 60});
  jp->text = "じゃんけん勝負！最強の挑戦者";
  jp->fontSize = 44;
  // An absolute path, so how this line looks depends on the fonts installed on the machine. No
  // check below reads the text.
  jp->font = "/usr/share/fonts/opentype/mplus/Mplus2-Bold.otf";
  jp->color = Color::Hex("#d4f4dd");

  const char* names[] = {"Rock", "Paper", "Scissors"};
  for (int i = 0; i < 3; ++i) {
    auto* b = MakeElement<Image>(names[i], canvas->transform(), {0, 0}, {240, 110});
    // Offsets of -280, 0 and 280 with a width of 240 leave gaps of 40 between the buttons, which
    // sit 40 above the bottom edge.
    b->GetComponent<RectTransform>()->Set({0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {(i - 1) * 280.f, 40}, {240, 110});
    b->sprite = panelSprite;
    b->type = ImageType::Sliced;
    b->border = {40, 40, 40, 40};
    b->gameObject()->AddComponent<Button>()->interactable = i != 2;  // the last one shows disabled
    auto* label = MakeElement<Text>("Label", b->transform(), {0, 0}, {220, 100});
    label->text = names[i];
    label->fontSize = 44;
    label->outlineWidth = 3;
    label->outlineColor = Color::Hex("#2b1d2e");
  }
  auto* timer = MakeElement<Image>("Countdown", canvas->transform(), {0, 0}, {160, 160});
  timer->GetComponent<RectTransform>()->Set({1, 1}, {1, 1}, {1, 1}, {-40, -40}, {160, 160});
  timer->sprite = Sprite::FromSvg("demo-fist", kFist, 100);
  timer->type = ImageType::Filled;
  timer->fillAmount = 0.7f;
  auto* grey = MakeElement<Image>("Stack0", canvas->transform(), {0, 0}, {130, 130});
  // Anchored at the top left. This icon spans x 40 to 170 and the next starts at 190, a gap of 20.
  grey->GetComponent<RectTransform>()->Set({0, 1}, {0, 1}, {0, 1}, {40, -40}, {130, 130});
  grey->sprite = Sprite::FromSvg("demo-fist", kFist, 100);
  grey->grayscaleAmount = 1;
  auto* colour = MakeElement<Image>("Stack1", canvas->transform(), {0, 0}, {130, 130});
  colour->GetComponent<RectTransform>()->Set({0, 1}, {0, 1}, {0, 1}, {190, -40}, {130, 130});
  // The same sprite as the grey icon at the same size, so any difference in colour between the two
  // comes from grayscaleAmount.
  colour->sprite = grey->sprite;
  colour->preserveAspect = true;

  World::Get().UpdateComponents();  // buttons take their state tints
  Draw();
  std::string path = std::string(JANKEN_BINARY_DIR) + "/render-demo.png";
  ASSERT_TRUE(Renderer::Get().SaveScreenshot(path));
  // The frame is 1280×720 from y = 40: bars above and below, art inside.
  EXPECT_TRUE(Near(Pixel(640, 10), Color::Hex("#2b1d2e")));
  // The panel's box begins at y 56 (40 + 24 · 2/3), so this pixel lies near its top edge. The
  // panel's fill is the bar colour at 0.85 opacity, and the sky showing through shifts green by
  // about 0.1, just past Near's 0.06. A more opaque panel could make this check fail.
  EXPECT_FALSE(Near(Pixel(640, 60), Color::Hex("#2b1d2e")));
  // The renderer is shared between tests and neither SetUp nor TearDown touches this colour, so it
  // is put back here.
  Renderer::Get().letterboxColor = Color::Black();
}

}  // namespace
}  // namespace rt
