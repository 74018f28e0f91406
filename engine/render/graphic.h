// Base of the drawn UI elements (images, texts): a colour, whether taps stop on it, and a
// state tint that buttons and other controls set without touching the colour.
#pragma once
#include "engine/math.h"
#include "engine/object.h"

namespace engine {

struct UiPainter;
class RectTransform;

class Graphic : public Component {
 public:
  Color color = Color::White();  ///< the element's own colour (tweens animate this)
  bool raycastTarget = true;     ///< taps stop on it (and go to handlers up its parents)
  Color tint = Color::White();   ///< multiplies `color`; owned by controls (pressed, disabled)

  /// Draws the element into its own rectangle. Called by its canvas once per frame.
  virtual void Populate(const UiPainter& painter) = 0;
  /// The layout rectangle on the same object, or null.
  RectTransform* rectTransform() const;
  /// Colour × tint × the canvas groups' alpha.
  Color DrawColor(float groupAlpha) const {
    return {color.r * tint.r, color.g * tint.g, color.b * tint.b, color.a * tint.a * groupAlpha};
  }
};

}  // namespace engine
