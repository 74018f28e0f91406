// Small builders for the single-player screens' UI, laid out on the 1920×1080 reference canvas:
// rectangles by anchor and offset, images from the art folder, outlined texts in the game's
// font, and buttons named after the operation they call (the automation scripts tap by name).
#pragma once
#include <functional>
#include <string>

#include "engine/math.h"
#include "engine/object.h"

namespace engine {
class Button;
class Canvas;
class Image;
class RectTransform;
class Text;
}  // namespace engine

namespace ui {

/// A screen canvas drawn at `order` among canvases.
engine::Canvas* Canvas(const std::string& name, int order);
/// An element of `size` under `parent`, anchored at `anchor` (fractions of the parent) with its
/// pivot there too, `pos` from the anchor.
engine::RectTransform* Rect(engine::Transform* parent, const std::string& name, engine::Vec2 anchor, engine::Vec2 pos,
                            engine::Vec2 size);
/// Stretches over the whole parent.
engine::RectTransform* Full(engine::Transform* parent, const std::string& name);
engine::Image* Image(engine::Transform* parent, const std::string& name, const std::string& art, engine::Vec2 anchor,
                     engine::Vec2 pos, engine::Vec2 size);
engine::Image* Box(engine::Transform* parent, const std::string& name, engine::Color color, engine::Vec2 anchor,
                   engine::Vec2 pos, engine::Vec2 size);
engine::Text* Label(engine::Transform* parent, const std::string& name, const std::string& text, float fontSize,
                    engine::Vec2 anchor, engine::Vec2 pos, engine::Vec2 size, engine::Color color = {1, 1, 1, 1});
/// A button with a picture; `name` is what a script taps.
engine::Button* Button(engine::Transform* parent, const std::string& name, const std::string& art, engine::Vec2 anchor,
                       engine::Vec2 pos, engine::Vec2 size, std::function<void()> onClick);
/// A wide button with a caption child "Label".
engine::Button* WideButton(engine::Transform* parent, const std::string& name, const std::string& caption,
                           engine::Vec2 anchor, engine::Vec2 pos, engine::Vec2 size, std::function<void()> onClick,
                           engine::Text** label = nullptr);

/// The game's ink colour (outlines, dark texts).
inline constexpr engine::Color kInk{0.169f, 0.114f, 0.180f, 1};

}  // namespace ui
