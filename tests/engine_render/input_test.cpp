// Pointer routing: buttons by tap and by real SDL mouse events, UI over world objects, sliders,
// input fields, keys.
#include "engine/automation.h"
#include "engine/render/button.h"
#include "engine/systems.h"
#include "engine/render/input_field.h"
#include "engine/render/slider.h"
#include "engine/render/toggle.h"
#include "fixture.h"

namespace rt {
namespace {

SDL_Event Mouse(Uint32 type, int x, int y) {
  SDL_Event e{};
  e.type = type;
  if (type == SDL_MOUSEMOTION) {
    e.motion.x = x;
    e.motion.y = y;
  } else {
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
  }
  return e;
}

void Click(int x, int y) {
  Input::HandleEvent(Mouse(SDL_MOUSEBUTTONDOWN, x, y));
  Input::HandleEvent(Mouse(SDL_MOUSEBUTTONUP, x, y));
}

class InputTest : public RenderTest {
 protected:
  Button* MakeButton(Canvas* canvas, const char* name, Vec2 pos, int* clicks) {
    auto* img = MakeElement<Image>(name, canvas->transform(), pos, {200, 100});
    auto* b = img->gameObject()->AddComponent<Button>();
    b->onClick.AddListener([clicks] { ++*clicks; });
    return b;
  }
};

TEST_F(InputTest, ButtonClicksThroughTapAndThroughMouseEventsAtItsPlace) {
  Canvas* canvas = MakeCanvas();
  int clicks = 0;
  Button* b = MakeButton(canvas, "Play", {-300, 0}, &clicks);  // centre at output (220, 180)
  EXPECT_TRUE(Input::Tap(b->gameObject()));
  EXPECT_EQ(clicks, 1);
  Click(220, 180);
  EXPECT_EQ(clicks, 2);
  Click(420, 180);  // elsewhere
  EXPECT_EQ(clicks, 2);
  // Down on the button, up elsewhere: no click; the pressed tint comes and goes.
  Input::HandleEvent(Mouse(SDL_MOUSEBUTTONDOWN, 220, 180));
  EXPECT_EQ(b->GetComponent<Image>()->tint, b->pressedColor);
  Input::HandleEvent(Mouse(SDL_MOUSEBUTTONUP, 420, 180));
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(b->GetComponent<Image>()->tint, b->normalColor);
  // Not interactable, inactive, or in a locked group: nothing.
  b->interactable = false;
  EXPECT_FALSE(Input::Tap(b->gameObject()));
  Click(220, 180);
  b->interactable = true;
  canvas->gameObject()->AddComponent<CanvasGroup>()->interactable = false;
  Click(220, 180);
  canvas->gameObject()->GetComponent<CanvasGroup>()->interactable = true;
  b->gameObject()->SetActive(false);
  EXPECT_FALSE(Input::Tap(b->gameObject()));
  EXPECT_EQ(clicks, 2);
  // A tap on a child of the button reaches the button.
  b->gameObject()->SetActive(true);
  auto* label = MakeElement<Text>("Label", b->transform(), {0, 0}, {200, 100});
  label->text = "Play";
  EXPECT_TRUE(Input::Tap(label->gameObject()));
  EXPECT_EQ(clicks, 3);
}

TEST_F(InputTest, MouseEventsConvertThroughTheLetterbox) {
  Renderer::Get().Resize(800, 600);  // frame at y 75..525
  Canvas* canvas = MakeCanvas();
  int clicks = 0;
  auto* b = MakeButton(canvas, "Corner", {0, 0}, &clicks);
  auto* r = b->GetComponent<RectTransform>();
  r->Set({0, 0}, {0, 0}, {0, 0}, {0, 0}, {192, 108});  // bottom-left tenth of the frame
  Click(40, 520);
  EXPECT_EQ(clicks, 1);
  Click(40, 540);  // the bar below the frame
  EXPECT_EQ(clicks, 1);
  Vec2 c[4];
  r->GetScreenCorners(c);
  EXPECT_TRUE(Input::TapScreen((c[0] + c[2]) * 0.5f));
  EXPECT_EQ(clicks, 2);
}

TEST_F(InputTest, TopMostUiElementTakesTheTapBeforeTheWorld) {
  MakeCamera();
  auto* fighter = MakeSprite("#ff0000", {0, 0});
  auto* tapped = fighter->gameObject()->AddComponent<Clicker>();
  Canvas* canvas = MakeCanvas();
  int clicks = 0;
  Button* b = MakeButton(canvas, "Over", {0, 0}, &clicks);
  Click(320, 180);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(tapped->clicks, 0);
  // An image that does not stop taps lets them through to the world.
  b->gameObject()->SetActive(false);
  auto* ghost = MakeElement<Image>("Ghost", canvas->transform(), {0, 0}, {400, 400});
  ghost->raycastTarget = false;
  Click(320, 180);
  EXPECT_EQ(tapped->clicks, 1);
  // One that does stop them, with no handler, swallows them.
  ghost->raycastTarget = true;
  bool blocked = false;
  EXPECT_EQ(Input::HitTest({320, 180}, &blocked), nullptr);
  EXPECT_TRUE(blocked);
  Click(320, 180);
  EXPECT_EQ(tapped->clicks, 1);
  ghost->gameObject()->SetActive(false);
  // Down, up and click all arrive, in that order of counts.
  Click(320, 180);
  EXPECT_EQ(tapped->downs, 2);
  EXPECT_EQ(tapped->ups, 2);
  EXPECT_EQ(tapped->clicks, 2);
}

TEST_F(InputTest, WorldTapsGoToTheTopMostClickableSprite) {
  MakeCamera();
  auto* low = MakeSprite("#ff0000", {0, 0}, "Default", 0)->gameObject()->AddComponent<Clicker>();
  auto* high = MakeSprite("#0000ff", {0.5f, 0}, "Default", 3)->gameObject()->AddComponent<Clicker>();
  MakeSprite("#00ff00", {0.25f, 0}, "Foreground", 0);  // on top, but nothing on it takes taps
  Click(329, 180);  // the overlap
  EXPECT_EQ(high->clicks, 1);
  EXPECT_EQ(low->clicks, 0);
  Click(320 - 14, 180);  // red alone
  EXPECT_EQ(low->clicks, 1);
  // A click area makes an object tappable without a picture; rotation and scale count.
  auto* area = GameObject::Create("Area");
  area->transform.localPosition = {-3, 0, 0};
  area->transform.localScale = {1, 3, 1};
  area->AddComponent<ClickArea>();
  auto* clicker = area->AddComponent<Clicker>();
  Click(320 - 3 * 36, 180 - 50);  // 1.4 units up: inside the 3-unit-tall area
  EXPECT_EQ(clicker->clicks, 1);
  area->transform.localRotation = 90;  // now 3 wide, 1 tall
  Click(320 - 3 * 36, 180 - 50);
  EXPECT_EQ(clicker->clicks, 1);
  Click(320 - 3 * 36 + 50, 180);
  EXPECT_EQ(clicker->clicks, 2);
}

TEST_F(InputTest, SliderFollowsTapsAndDrags) {
  Renderer::Get().Resize(1920, 1080);
  Canvas* canvas = MakeCanvas();
  auto* track = MakeElement<Image>("Music", canvas->transform(), {0, 0}, {1000, 40});  // x 460..1460
  auto* slider = track->gameObject()->AddComponent<Slider>();
  auto* fill = GameObject::Create("Fill", track->transform())->AddComponent<RectTransform>();
  fill->sizeDelta = {0, 0};
  slider->fillRect = Ref<RectTransform>(fill);
  slider->maxValue = 0.4f;
  std::vector<float> seen;
  slider->onValueChanged.AddListener([&](float v) { seen.push_back(v); });
  Input::HandleEvent(Mouse(SDL_MOUSEBUTTONDOWN, 460 + 250, 540));
  EXPECT_NEAR(slider->value(), 0.1f, 1e-3f);
  Input::HandleEvent(Mouse(SDL_MOUSEMOTION, 460 + 750, 700));  // dragging may leave the track
  EXPECT_NEAR(slider->value(), 0.3f, 1e-3f);
  Input::HandleEvent(Mouse(SDL_MOUSEMOTION, 2000, 540));
  EXPECT_NEAR(slider->value(), 0.4f, 1e-3f);
  Input::HandleEvent(Mouse(SDL_MOUSEBUTTONUP, 2000, 540));
  Input::HandleEvent(Mouse(SDL_MOUSEMOTION, 460, 540));  // released: no longer follows
  EXPECT_NEAR(slider->value(), 0.4f, 1e-3f);
  EXPECT_EQ(seen.size(), 3u);
  EXPECT_NEAR(fill->anchorMax.x, 1, 1e-4f);
  slider->SetValueWithoutNotify(0.2f);
  EXPECT_NEAR(fill->anchorMax.x, 0.5f, 1e-4f);
  slider->SetValue(7);
  EXPECT_EQ(slider->value(), 0.4f);
  EXPECT_EQ(seen.size(), 4u);
}

TEST_F(InputTest, InputFieldTakesFocusOnTapAndTypedText) {
  Canvas* canvas = MakeCanvas();
  auto* box = MakeElement<Image>("Name", canvas->transform(), {0, 0}, {600, 100});
  auto* field = box->gameObject()->AddComponent<InputField>();
  auto* shown = MakeElement<Text>("Text", box->transform(), {0, 0}, {600, 100});
  auto* hint = MakeElement<Text>("Placeholder", box->transform(), {0, 0}, {600, 100});
  hint->text = "Enter name...";
  field->textComponent = Ref<Text>(shown);
  field->placeholder = Ref<Text>(hint);
  field->characterLimit = 5;
  std::string ended;
  field->onEndEdit.AddListener([&](const std::string& s) { ended = s; });
  EXPECT_EQ(InputField::focused(), nullptr);
  Click(320, 180);
  EXPECT_EQ(InputField::focused(), field);
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  std::snprintf(text.text.text, sizeof text.text.text, "%s", "Aこ");
  Input::HandleEvent(text);
  field->InsertText("b\n\x01ん\xff" "defgh");  // control and broken bytes dropped, limit in characters
  EXPECT_EQ(field->text, "Aこbんd");
  EXPECT_TRUE(hint->enabled == false);
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_BACKSPACE;
  Input::HandleEvent(key);
  Input::HandleEvent(key);
  EXPECT_EQ(field->text, "Aこb");
  Click(20, 20);  // a tap elsewhere ends the edit
  EXPECT_EQ(InputField::focused(), nullptr);
  EXPECT_EQ(ended, "Aこb");
  EXPECT_EQ(shown->text, "Aこb");  // no caret without focus
}

TEST_F(InputTest, KeysAndBackLastOneFrame) {
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_ESCAPE;
  Input::BeginFrame();
  Input::HandleEvent(key);
  EXPECT_TRUE(Input::BackPressed());
  EXPECT_TRUE(Input::GetKeyDown(SDLK_ESCAPE));
  EXPECT_TRUE(Input::GetKey(SDLK_ESCAPE));
  Input::BeginFrame();
  EXPECT_FALSE(Input::BackPressed());
  EXPECT_FALSE(Input::GetKeyDown(SDLK_ESCAPE));
  EXPECT_TRUE(Input::GetKey(SDLK_ESCAPE));  // still held
  key.key.repeat = 1;
  Input::HandleEvent(key);
  EXPECT_FALSE(Input::BackPressed());  // auto-repeat is not a new press
  // The driver presses back after a frame's behaviour: it counts for the next frame, once.
  Input::PressBack();
  EXPECT_FALSE(Input::BackPressed());
  Input::BeginFrame();
  EXPECT_TRUE(Input::BackPressed());
  Input::BeginFrame();
  EXPECT_FALSE(Input::BackPressed());
}

TEST_F(InputTest, ToggleFlipsAndShowsItsMark) {
  Canvas* canvas = MakeCanvas();
  auto* bg = MakeElement<Image>("Vibrate", canvas->transform(), {0, 0}, {100, 100});
  auto* toggle = bg->gameObject()->AddComponent<Toggle>();
  auto* mark = MakeElement<Image>("Check", bg->transform(), {0, 0}, {80, 80});
  toggle->graphic = Ref<Graphic>(mark);
  bool last = true;
  toggle->onValueChanged.AddListener([&](bool on) { last = on; });
  EXPECT_TRUE(Input::Tap(bg->gameObject()));
  EXPECT_FALSE(toggle->isOn());
  EXPECT_FALSE(last);
  EXPECT_FALSE(mark->enabled);
  Click(320, 180);
  EXPECT_TRUE(toggle->isOn());
  EXPECT_TRUE(mark->enabled);
}

// A tap by object goes where the object shows on screen, through the same hit testing as the
// mouse: what covers it takes the tap (or refuses it) and the tap says what did.
TEST_F(InputTest, TapByObjectGoesThroughWhatCoversIt) {
  MakeCamera();
  auto* fighter = MakeSprite("#ff0000", {0, 0})->gameObject();
  auto* tapped = fighter->AddComponent<Clicker>();
  Canvas* canvas = MakeCanvas();
  int clicks = 0;
  Button* b = MakeButton(canvas, "Play", {-200, 0}, &clicks);
  auto* cover = MakeElement<Image>("Door", canvas->transform(), {-200, 0}, {260, 160});  // wholly over Play
  std::string why;
  EXPECT_FALSE(Input::Tap(b->gameObject(), &why));
  EXPECT_EQ(why, "'Play' is covered by 'Door'");
  EXPECT_EQ(clicks, 0);
  EXPECT_TRUE(Input::TapDirect(b->gameObject()));  // the raw delivery ignores covers
  EXPECT_EQ(clicks, 1);
  // Half covered: the tap lands on the part that shows.
  cover->GetComponent<RectTransform>()->SetAnchoredPosition({-300, 0});
  EXPECT_TRUE(Input::Tap(b->gameObject(), &why)) << why;
  EXPECT_EQ(clicks, 2);
  auto p = Input::TapPoint(b->gameObject());
  ASSERT_TRUE(p);
  EXPECT_EQ(Input::HitTest(*p), b->gameObject());
  // A world object under a UI panel with a handler of its own: the panel's handler is named.
  cover->gameObject()->SetActive(false);
  Button* panel = MakeButton(canvas, "Dialog", {0, 0}, &clicks);
  EXPECT_FALSE(Input::Tap(fighter, &why));
  EXPECT_EQ(why, "'sprite #ff0000' is covered by 'Dialog'");
  EXPECT_EQ(tapped->clicks, 0);
  panel->gameObject()->SetActive(false);
  EXPECT_TRUE(Input::Tap(fighter, &why)) << why;
  EXPECT_EQ(tapped->clicks, 1);
  // Off screen: nothing can reach it.
  fighter->transform.localPosition = {40, 0, 0};
  EXPECT_FALSE(Input::Tap(fighter, &why));
  EXPECT_EQ(why, "'sprite #ff0000' is off screen");
}

TEST_F(InputTest, ScriptTapWaitsForACoverToGoAndTapRawGoesThrough) {
  systems::PlugAutomation();
  Canvas* canvas = MakeCanvas();
  int clicks = 0;
  MakeButton(canvas, "Play", {0, 0}, &clicks);
  auto* cover = MakeElement<Image>("Door", canvas->transform(), {0, 0}, {640, 360});
  auto run = [](const std::string& text, int frames) {
    std::string error;
    auto s = Automation::Script::Parse(text, &error);
    EXPECT_TRUE(s) << error;
    for (int i = 0; s && i < frames && !s->finished(); ++i) s->Step(0.1f);
    return s;
  };
  auto covered = run("tap Play\n", 100);
  EXPECT_TRUE(covered->failed());
  EXPECT_NE(covered->error().find("'Play' is covered by 'Door'"), std::string::npos) << covered->error();
  EXPECT_EQ(clicks, 0);
  EXPECT_FALSE(run("tap? Play\n", 5)->failed());
  EXPECT_EQ(clicks, 0);
  EXPECT_FALSE(run("tap-raw Play\n", 5)->failed());
  EXPECT_EQ(clicks, 1);
  // The cover goes while the tap waits: the tap lands then.
  auto waiting = run("tap Play\n", 3);
  EXPECT_FALSE(waiting->finished());
  cover->gameObject()->SetActive(false);
  waiting->Step(0.1f);
  waiting->Step(0.1f);
  EXPECT_TRUE(waiting->finished());
  EXPECT_FALSE(waiting->failed()) << waiting->error();
  EXPECT_EQ(clicks, 2);
  Automation::SetHooks({});
}

TEST_F(RenderTest, AGamepadPlaysThroughTheKeysItsButtonsStandFor) {
  auto press = [](int button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.button = static_cast<Uint8>(button);
    Input::HandleEvent(e);
  };
  Input::BeginFrame();
  press(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
  press(SDL_CONTROLLER_BUTTON_A, true);
  EXPECT_TRUE(Input::GetKeyDown(SDLK_UP));
  EXPECT_TRUE(Input::GetKeyDown(SDLK_RETURN));
  EXPECT_FALSE(Input::BackPressed());
  // One press acts once: the first control that takes it uses it up.
  EXPECT_TRUE(Input::TakeKeyDown(SDLK_RETURN));
  EXPECT_FALSE(Input::GetKeyDown(SDLK_RETURN));
  press(SDL_CONTROLLER_BUTTON_B, true);
  EXPECT_TRUE(Input::BackPressed());
  press(SDL_CONTROLLER_BUTTON_DPAD_UP, false);
  EXPECT_FALSE(Input::GetKey(SDLK_UP));
  press(SDL_CONTROLLER_BUTTON_GUIDE, true);  // not a game control
  Input::BeginFrame();
  EXPECT_FALSE(Input::GetKeyDown(SDLK_UP));
}

}  // namespace
}  // namespace rt
