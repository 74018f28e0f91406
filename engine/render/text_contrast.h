// How well a text reads against what is drawn around it, measured from rendered pixels: the
// frame is drawn with and without the text, and the colour of its letters is compared (WCAG
// contrast ratio) with what the letters stand on — their outline when it is at least two
// pixels wide, else the picture behind them.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace engine {

class Text;

struct TextContrast {
  float ratio = 21;       ///< WCAG contrast ratio, 1..21
  float required = 4.5f;  ///< 4.5 for body text, 3 for large text
  bool passes() const { return ratio + 1e-3f >= required; }
};

/// WCAG relative luminance of an sRGB colour.
float RelativeLuminance(float r, float g, float b);
/// Measures one text as drawn now; nothing when it shows no letters on screen, captions a
/// control that cannot be used now, or is fading (a tween it owns is running).
std::optional<TextContrast> MeasureTextContrast(Text* text);
/// Every visible text below the WCAG AA level, one line each ("Path: "text" 2.1:1, needs 4.5:1").
std::vector<std::string> LowContrastTexts();

}  // namespace engine
