// A UI picture: a sprite (or plain colour) in its layout rectangle, stretched, nine-sliced or
// partly filled, with a grey amount ("_GrayscaleAmount": 1 grey, 0 own colours).
#pragma once
#include <string>

#include "engine/render/graphic.h"
#include "engine/render/texture.h"

namespace engine {

enum class ImageType { Simple, Sliced, Filled };
/// Fill origins: Horizontal 0 left, 1 right; Vertical 0 bottom, 1 top;
/// Radial360 0 bottom, 1 right, 2 top, 3 left.
enum class FillMethod { Horizontal, Vertical, Radial360 };

/// Nine-slice borders in design pixels of the sprite.
struct SliceBorder {
  float left = 0, bottom = 0, right = 0, top = 0;
};

class Image : public Graphic {
 public:
  ENGINE_CLONEABLE(Image)

  Sprite sprite;                               ///< none: a plain rectangle of `color`
  ImageType type = ImageType::Simple;
  bool preserveAspect = false;                 ///< fit the sprite inside the rectangle, aligned by pivot
  FillMethod fillMethod = FillMethod::Radial360;
  float fillAmount = 1;                        ///< Filled: the shown part in [0, 1]
  int fillOrigin = 0;                          ///< where filling starts (see FillMethod)
  bool fillClockwise = true;                   ///< Radial360 direction
  float grayscaleAmount = 0;                   ///< 0 = own colours, 1 = fully grey
  SliceBorder border;                          ///< Sliced: the parts that keep their size
  /// The part of the picture that holds content (a speech bubble's white, inside its outline and
  /// tail), in fractions of the picture as drawn (the rectangle, or the part of it a kept aspect
  /// fills) from its bottom-left corner; empty: the whole picture.
  /// Texts laid on the picture keep their boxes inside it (the text fit check says so).
  Rect innerBox;

  /// Material-style access; "_GrayscaleAmount" is the one property (others are ignored, read 0).
  void SetFloat(const std::string& property, float value);
  float GetFloat(const std::string& property) const;
  /// Sizes the rectangle to the sprite's design size (canvas units at 100 pixels per unit).
  void SetNativeSize();

  /// Where the picture is drawn, in the rectangle's own space: the rectangle, or with
  /// preserveAspect the part of it the sprite fills (aligned by the pivot).
  Rect DrawnRect() const;

  void Populate(const UiPainter& painter) override;

 private:
  void DrawFilled(const UiPainter& p, Rect r, Color c);
  void DrawSliced(const UiPainter& p, Rect r, Color c);
};

}  // namespace engine
