/*
 * Builds UI elements in code: each builder creates a game object, adds the components it needs and
 * returns one of them, so the caller can go on adjusting its fields. The builders stack on one
 * another: Rect makes the placed object, Image, Box and PlainText add what is drawn, and Button,
 * Label, WideButton and Panel refine those results. Later steps overwrite earlier defaults, so
 * their order matters. Nothing is kept here between calls.
 */
#include "shell/ui_kit.h"

#include "engine/render/button.h"
#include "engine/render/canvas.h"
#include "engine/render/image.h"
#include "engine/render/input.h"
#include "engine/render/key_shortcut.h"
#include "engine/render/rect_transform.h"
#include "engine/render/text.h"
#include "shell/font_manager.h"
#include "shell/master_sfx_player.h"

namespace ui {

using engine::Vec2;

engine::Canvas* Canvas(const std::string& name, int order) {
  auto* go = engine::GameObject::Create(name);
  go->tag = "Canvas";
  go->AddComponent<engine::RectTransform>();
  auto* c = go->AddComponent<engine::Canvas>();
  c->sortingOrder = order;
  return c;
}

// One point serves as both anchors and pivot, so offsets run from matching corners: anchor {0, 1}
// with pos {110, -110} puts the element's top-left corner 110 right of and 110 below the parent's.
engine::RectTransform* Rect(engine::Transform* parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size) {
  auto* go = engine::GameObject::Create(name, parent);
  auto* r = go->AddComponent<engine::RectTransform>();
  r->Set(anchor, anchor, anchor, pos, size);
  return r;
}

engine::RectTransform* Full(engine::Transform* parent, const std::string& name) {
  auto* go = engine::GameObject::Create(name, parent);
  auto* r = go->AddComponent<engine::RectTransform>();
  r->Stretch();
  return r;
}

engine::Image* Image(engine::Transform* parent, const std::string& name, const std::string& art, Vec2 anchor, Vec2 pos,
                     Vec2 size, engine::Color color) {
  auto* r = Rect(parent, name, anchor, pos, size);
  auto* img = r->gameObject()->AddComponent<engine::Image>();
  // With empty art the image component is still added, only without a sprite, so Button can rely
  // on it.
  if (!art.empty()) img->sprite = engine::Sprite::Load(art);
  img->preserveAspect = true;
  img->color = color;
  return img;
}

engine::Image* Stretch(engine::Image* element) {
  element->preserveAspect = false;
  return element;
}

engine::Button* Stretch(engine::Button* element) {
  // The picture is looked up on the button's own object; a button without one comes back
  // unchanged.
  if (auto* img = element->GetComponent<engine::Image>()) img->preserveAspect = false;
  return element;
}

// The inner box is in fractions of the picture with y counted from the bottom: 240 - 158 = 82 up,
// 158 - 52 = 106 high and 748 - 152 = 596 wide.
engine::Image* Ribbon(engine::Transform* parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size) {
  auto* img = Image(parent, name, "assets/art/referee/banner.svg", anchor, pos, size);
  img->raycastTarget = false;
  // The flat of the body, inside its outline, under its arched top and between its two stars
  // (the picture is 900 by 240: x 152 to 748, y 52 to 158 from the top).
  img->innerBox = {152.f / 900, 82.f / 240, 596.f / 900, 106.f / 240};
  return img;
}

engine::Image* Box(engine::Transform* parent, const std::string& name, engine::Color color, Vec2 anchor, Vec2 pos,
                   Vec2 size) {
  auto* r = Rect(parent, name, anchor, pos, size);
  auto* img = r->gameObject()->AddComponent<engine::Image>();
  img->color = color;
  return img;
}

engine::Text* PlainText(engine::Transform* parent, const std::string& name, const std::string& text, float fontSize,
                        Vec2 anchor, Vec2 pos, Vec2 size, engine::Color color) {
  auto* r = Rect(parent, name, anchor, pos, size);
  auto* t = r->gameObject()->AddComponent<engine::Text>();
  t->text = text;
  t->fontSize = fontSize;
  t->color = color;
  t->raycastTarget = false;
  // A text too long for its box shrinks, but not below 0.4 of the asked size: 34 may drop to 13.6.
  t->bestFit = true;
  t->minSize = fontSize * 0.4f;
  return t;
}

// The outline grows with the font, and the smallest size set by PlainText is raised: at 48 the
// outline is 4 and the text stops shrinking at 24, not 19.2.
engine::Text* Label(engine::Transform* parent, const std::string& name, const std::string& text, float fontSize,
                    Vec2 anchor, Vec2 pos, Vec2 size, engine::Color color) {
  auto* t = PlainText(parent, name, text, fontSize, anchor, pos, size, color);
  t->font = FontManager::GetCPFont();
  t->outlineWidth = fontSize / 12;
  t->outlineColor = kInk;
  t->minSize = fontSize / 2;
  return t;
}

engine::Button* Button(engine::Transform* parent, const std::string& name, const std::string& art, Vec2 anchor,
                       Vec2 pos, Vec2 size, std::function<void()> onClick, engine::Color color) {
  auto* img = Image(parent, name, art, anchor, pos, size, color);
  auto* b = img->gameObject()->AddComponent<engine::Button>();
  // Greyed but solid when it cannot be pressed: nothing behind shows through a disabled button.
  b->disabledColor = {0.7f, 0.7f, 0.74f, 1};
  // An empty function is not registered, since calling one would throw.
  if (onClick) b->onClick.AddListener(std::move(onClick));
  return b;
}

const char* ButtonArt(ButtonStyle style) {
  switch (style) {
    case ButtonStyle::Primary: return "assets/art/ui/button_primary.svg";
    case ButtonStyle::Danger: return "assets/art/ui/button_danger.svg";
    // Secondary leaves the switch for the final return, which also covers a value outside the
    // enum.
    case ButtonStyle::Secondary: break;
  }
  return "assets/art/ui/button_wide.svg";
}

float FaceLift(float height) { return height * 12.f / 160.f; }

// Everything is sized from the height: at 100 the font is 42, the caption box 70 high and the lift
// 7.5. The caption is handed back through `label` unless that is null.
engine::Button* WideButton(engine::Transform* parent, const std::string& name, const std::string& caption,
                           Vec2 anchor, Vec2 pos, Vec2 size, std::function<void()> onClick, engine::Text** label,
                           ButtonStyle style) {
  auto* b = Button(parent, name, ButtonArt(style), anchor, pos, size, std::move(onClick));
  b->gameObject()->GetComponent<engine::Image>()->preserveAspect = false;
  auto* t = Label(&b->gameObject()->transform, "Label", caption, size.y * 0.42f, {0.5f, 0.5f}, {0, FaceLift(size.y)},
                  {size.x * 0.85f, size.y * 0.7f});
  t->centreOnCapitals = true;
  if (label) *label = t;
  return b;
}

// Only the sprite changes; size, caption and listeners stay.
void Restyle(engine::Button* button, ButtonStyle style) {
  if (auto* img = button->GetComponent<engine::Image>()) img->sprite = engine::Sprite::Load(ButtonArt(style));
}

engine::Image* Panel(engine::Transform* parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size, bool dark) {
  auto* img = Stretch(Image(parent, name, dark ? kDarkPanelArt : kPanelArt, anchor, pos, size));
  // Slicing keeps the 40-unit borders unstretched, so the corners hold their shape at any panel
  // size.
  img->type = engine::ImageType::Sliced;
  img->border = {40, 40, 40, 40};
  return img;
}

void PressBackKey() {
  // The click needs a living player; the key press goes out either way.
  if (MasterSFXPlayer::_player) MasterSFXPlayer::_player->UISFX();
  engine::Input::PressBack();
}

engine::Button* BackButton(engine::Transform* parent, Vec2 anchor, Vec2 pos, Vec2 size, const std::string& name) {
  auto* b = Button(parent, name, "assets/art/ui/button_back.svg", anchor, pos, size, PressBackKey);
  Stretch(b);
  return b;
}

engine::Text* Caption(engine::Component* on, const std::string& text, float fontSize, engine::Color color) {
  auto* rt = Full(on->transform(), "Text");
  // The margin is 12 on each side. The lift below is read from the element's height once, so a
  // later resize does not update it.
  rt->Stretch(12);
  // On the button's face, above its lip.
  if (auto* button = on->GetComponent<engine::RectTransform>()) rt->SetAnchoredPosition({0, FaceLift(button->rect().h)});
  auto* t = rt->gameObject()->AddComponent<engine::Text>();
  t->text = text;
  t->fontSize = fontSize;
  t->color = color;
  t->raycastTarget = false;
  t->bestFit = true;
  t->minSize = fontSize * 0.4f;
  t->outlineWidth = 4;
  t->outlineColor = kInk;
  t->centreOnCapitals = true;
  return t;
}

// Calling this again replaces the keys and the cap instead of adding a second set. On Android only
// the keys are set.
void KeyHint(engine::Component* on, const std::string& label, std::vector<SDL_Keycode> keys) {
  auto* go = on->gameObject();
  auto* shortcut = go->GetComponent<engine::KeyShortcut>();
  if (!shortcut) shortcut = go->AddComponent<engine::KeyShortcut>();
  shortcut->keys = std::move(keys);
#if !defined(__ANDROID__)
  if (auto* old = on->transform()->Find("KeyHint")) engine::Destroy(old->gameObject());
  // The cap's width follows the label's length in bytes: "E" gets 60, "Esc" 96.
  auto* cap = Stretch(Image(on->transform(), "KeyHint", "assets/art/hud/plate.svg", {0, 1}, {-6, 6},
                            {label.size() > 1 ? 96.f : 60.f, 50}, kInk.WithAlpha(0.9f)));
  // Taps on the cap must not be caught by it, as it overlaps the element's corner.
  cap->raycastTarget = false;
  auto* text = PlainText(cap->transform(), "Key", label, 34, {0.5f, 0.5f}, {0, 1}, {label.size() > 1 ? 90.f : 54.f, 46},
                         kMint);
  text->font = FontManager::GetCPFontPlain();
  shortcut->chip = cap->gameObject();
  // The cap starts hidden until a keyboard has been used.
  cap->gameObject()->SetActive(engine::Input::KeyboardUsed());
#endif
}

}  // namespace ui
