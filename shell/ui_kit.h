// The one set of builders for every screen's UI, laid out in the 1920×1080 reference frame:
// canvases, rectangles by anchor and offset, pictures, boxes, texts in the game's font and
// buttons named after the operation they call (a script taps them by that name). Every builder
// takes the parent first, then the element's name.
#pragma once
#include <SDL_keycode.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"

namespace engine {
class Button;
class Canvas;
class Component;
class Image;
class RectTransform;
class Text;
}  // namespace engine

namespace ui {

/// A root screen canvas drawn at `order` among canvases (higher on top).
engine::Canvas* Canvas(const std::string& name, int order = 0);
/// An element of `size` under `parent`, anchored at `anchor` (fractions of the parent) with its
/// pivot there too, `pos` from the anchor.
engine::RectTransform* Rect(engine::Transform* parent, const std::string& name, engine::Vec2 anchor, engine::Vec2 pos,
                            engine::Vec2 size);
/// Stretches over the whole parent.
engine::RectTransform* Full(engine::Transform* parent, const std::string& name);
/// A picture from the art folder (none when `art` is empty), fitted inside its box keeping its
/// proportions.
engine::Image* Image(engine::Transform* parent, const std::string& name, const std::string& art, engine::Vec2 anchor,
                     engine::Vec2 pos, engine::Vec2 size, engine::Color color = {1, 1, 1, 1});
/// Lets an element's picture fill its whole box (drawn stretched, not fitted); returns `element`.
engine::Image* Stretch(engine::Image* element);
engine::Button* Stretch(engine::Button* element);
/// A plain coloured box.
engine::Image* Box(engine::Transform* parent, const std::string& name, engine::Color color, engine::Vec2 anchor,
                   engine::Vec2 pos, engine::Vec2 size);
/// The ribbon a title or a name stands on (the referee's banner), fitted in its box; texts on it
/// keep inside the flat of the ribbon, between its stars (its inner box).
engine::Image* Ribbon(engine::Transform* parent, const std::string& name, engine::Vec2 anchor, engine::Vec2 pos,
                      engine::Vec2 size);
/// A text in the game's display font with the ink outline.
engine::Text* Label(engine::Transform* parent, const std::string& name, const std::string& text, float fontSize,
                    engine::Vec2 anchor, engine::Vec2 pos, engine::Vec2 size, engine::Color color = {1, 1, 1, 1});
/// A text in the default font without outline (the caller picks font and outline).
engine::Text* PlainText(engine::Transform* parent, const std::string& name, const std::string& text, float fontSize,
                        engine::Vec2 anchor, engine::Vec2 pos, engine::Vec2 size, engine::Color color = {1, 1, 1, 1});
/// A picture that calls `onClick` when tapped; `name` is what a script taps.
engine::Button* Button(engine::Transform* parent, const std::string& name, const std::string& art, engine::Vec2 anchor,
                       engine::Vec2 pos, engine::Vec2 size, std::function<void()> onClick,
                       engine::Color color = {1, 1, 1, 1});
/// The three kinds of text button, one look each: the screen's main action (gold), a side action
/// (white) and one that gives something up, such as leaving a match (coral).
enum class ButtonStyle { Primary, Secondary, Danger };
/// The pill art of a button style.
const char* ButtonArt(ButtonStyle style);
/// The round art of steppers, previous and next: a chevron pointing left, mirrored for "more"
/// and "next". Never the back button's look.
inline constexpr const char* kArrowArt = "assets/art/ui/button_arrow.svg";
/// A wide button with a caption child "Label", centred on the button's face.
engine::Button* WideButton(engine::Transform* parent, const std::string& name, const std::string& caption,
                           engine::Vec2 anchor, engine::Vec2 pos, engine::Vec2 size, std::function<void()> onClick,
                           engine::Text** label = nullptr, ButtonStyle style = ButtonStyle::Secondary);
/// Gives an existing wide button `style`'s look (for buttons built from other parts).
void Restyle(engine::Button* button, ButtonStyle style);
/// Where a caption's middle sits on a wide button of height `height`: the face's middle, above
/// the lip (the art's face is 12 of 160 units above its box's middle).
float FaceLift(float height);
/// The one panel style: light on screens of their own, `dark` over a scene (dialogs, waits,
/// pop-ups). Stretched to its box.
engine::Image* Panel(engine::Transform* parent, const std::string& name, engine::Vec2 anchor, engine::Vec2 pos,
                     engine::Vec2 size, bool dark = false);
inline constexpr const char* kPanelArt = "assets/art/ui/panel.svg";
inline constexpr const char* kDarkPanelArt = "assets/art/ui/panel_dark.svg";
/// What a back button does when tapped: the click, and the back key pressed for the next frame.
void PressBackKey();
/// The on-screen back key: the dark round turn-back button, the only control with that look (a
/// script taps it by `name`). It presses the
/// back key, so it does exactly what the key does on its screen: closes a pop-up, asks before
/// leaving a match, is refused while the doors move.
engine::Button* BackButton(engine::Transform* parent, engine::Vec2 anchor = {0, 1}, engine::Vec2 pos = {110, -110},
                           engine::Vec2 size = {140, 140}, const std::string& name = "Back");
/// A caption child "Text" over a button (or any element), filling it with a margin.
engine::Text* Caption(engine::Component* on, const std::string& text, float fontSize,
                      engine::Color color = {1, 1, 1, 1});

/// Lets `keys` press the element (as a tap, see engine::KeyShortcut) and, on desktop, shows
/// `label` on a small key cap at its top-left corner.
void KeyHint(engine::Component* on, const std::string& label, std::vector<SDL_Keycode> keys);

/// The game's outline colour and palette.
inline constexpr engine::Color kInk{0.169f, 0.114f, 0.180f, 1};   // #2b1d2e
inline constexpr engine::Color kMint{0.831f, 0.957f, 0.867f, 1};  // pale mint white
inline constexpr engine::Color kGold{0.949f, 0.820f, 0.420f, 1};  // #f2d16b
inline constexpr engine::Color kCoral{1.f, 0.42f, 0.35f, 1};
inline constexpr engine::Color kSky{0.56f, 0.83f, 1.f, 1};

}  // namespace ui
