// Small builders for the shell's screens: canvases, pictures, texts and buttons laid out in the
// 1920×1080 reference frame. Buttons are named after the operation they call, so a script can
// tap them by that name.
#pragma once
#include <functional>
#include <string>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/render/button.h"
#include "engine/render/canvas.h"
#include "engine/render/image.h"
#include "engine/render/rect_transform.h"
#include "engine/render/text.h"

namespace ui {

/// A root screen canvas drawn at `sortingOrder` (higher on top).
engine::Canvas* MakeCanvas(const std::string& name, int sortingOrder = 0);
/// An element anchored at `anchor` of its parent (pivot at the same point), at `position`
/// from that anchor, `size` in reference pixels.
engine::RectTransform* MakeRect(const std::string& name, engine::Transform* parent, engine::Vec2 anchor,
                                engine::Vec2 position, engine::Vec2 size);
/// Stretched over the whole parent.
engine::RectTransform* MakeStretched(const std::string& name, engine::Transform* parent);
engine::Image* MakeImage(const std::string& name, engine::Transform* parent, const std::string& spritePath,
                         engine::Vec2 anchor, engine::Vec2 position, engine::Vec2 size,
                         engine::Color color = engine::Color::White());
engine::Text* MakeText(const std::string& name, engine::Transform* parent, const std::string& text,
                       engine::Vec2 anchor, engine::Vec2 position, engine::Vec2 size, float fontSize,
                       engine::Color color = engine::Color::White());
/// A picture that calls `onClick` when tapped (after the click sound, when `click` is set).
engine::Button* MakeButton(const std::string& name, engine::Transform* parent, const std::string& spritePath,
                           engine::Vec2 anchor, engine::Vec2 position, engine::Vec2 size,
                           std::function<void()> onClick, engine::Color color = engine::Color::White());
/// A caption over a button (or any element), filling it with a margin.
engine::Text* AddCaption(engine::Component* on, const std::string& text, float fontSize,
                         engine::Color color = engine::Color::White());

/// The game's outline colour and palette.
inline constexpr engine::Color kInk{0.169f, 0.114f, 0.180f, 1};         // #2b1d2e
inline constexpr engine::Color kMint{0.831f, 0.957f, 0.867f, 1};        // pale mint white
inline constexpr engine::Color kGold{0.949f, 0.820f, 0.420f, 1};        // #f2d16b
inline constexpr engine::Color kCoral{1.f, 0.42f, 0.35f, 1};
inline constexpr engine::Color kSky{0.56f, 0.83f, 1.f, 1};

}  // namespace ui
