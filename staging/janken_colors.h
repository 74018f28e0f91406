// The game's two signature colours: a pale mint and the same mint fully transparent.
#pragma once
#include "engine/math.h"

struct JankenColors {
  static constexpr engine::Color white{0.83137256f, 0.95686275f, 0.8666667f, 1.f};
  static constexpr engine::Color clearWhite{0.83137256f, 0.95686275f, 0.8666667f, 0.f};
};
