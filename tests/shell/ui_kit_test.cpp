// The UI kit's buttons as drawn: a caption stands in the middle of the button's face (above the
// lip under it), by its capitals rather than its font's line box.
#include <algorithm>
#include <cmath>

#include "engine/render/button.h"
#include "engine/render/canvas.h"
#include "engine/render/rect_transform.h"
#include "engine/render/renderer.h"
#include "engine/render/text.h"
#include "shell/ui_kit.h"
#include "shell_fixture.h"

namespace {

class UiKitTest : public ShellTest {};

TEST_F(UiKitTest, ACaptionStandsInTheMiddleOfTheButtonsFace) {
  for (auto style : {ui::ButtonStyle::Primary, ui::ButtonStyle::Secondary, ui::ButtonStyle::Danger}) {
    SCOPED_TRACE(static_cast<int>(style));
    auto* canvas = ui::Canvas("KitCanvas");
    // 900 by 300 reference units, in the middle of the frame.
    const float height = 300;
    ui::WideButton(canvas->transform(), "Button", "HEH", {0.5f, 0.5f}, {0, 0}, {900, height}, nullptr, nullptr, style);
    engine::Renderer::Get().DrawFrame();
    const engine::Vec2 screen = engine::Renderer::Get().ScreenSize();
    const float scale = screen.y / 1080;  // pixels per reference unit
    const float top = screen.y / 2 - height / 2 * scale, bottom = screen.y / 2 + height / 2 * scale;
    // The caption's ink outline, in the middle third of the button and inside its face (the art's
    // own outline and lip lie outside that band).
    float first = screen.y, last = 0;
    for (int y = static_cast<int>(top + 22.f / 160 * height * scale); y < static_cast<int>(top + 134.f / 160 * height * scale); ++y)
      for (int x = static_cast<int>(screen.x / 2 - 150 * scale); x < static_cast<int>(screen.x / 2 + 150 * scale); ++x) {
        engine::Color c = engine::Renderer::Get().ReadPixel(x, y);
        if (c.r + c.g + c.b < 0.6f) {
          first = std::min(first, static_cast<float>(y));
          last = std::max(last, static_cast<float>(y));
        }
      }
    ASSERT_LT(first, last) << "no caption drawn";
    // The face, over its lip, spans rows 20 to 116 of the art's 160.
    const float face = top + 68.f / 160 * (bottom - top);
    EXPECT_NEAR((first + last) / 2, face, 0.02f * height * scale) << "letters " << first << ".." << last;
    Reset();
  }
}

}  // namespace
