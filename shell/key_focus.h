// Keyboard play on a screen of stacked buttons (the menu): the arrow keys move an "Enter" chip
// from one button to the next, Enter or Space taps the button it stands on, through the same hit
// testing as a tap (a covered button takes no key). The chip shows once a keyboard has been used
// in this run, as every key chip does.
#pragma once
#include <vector>

#include "engine/object.h"

class KeyFocus : public engine::Component {
 public:
  std::vector<engine::Ref<engine::GameObject>> buttons;  ///< in the order the arrows walk them
  std::vector<engine::Ref<engine::GameObject>> chips;    ///< the chip on each button, or null
  int focused = 0;

  /// Makes the chip for `button` and adds it to the walk.
  void Add(engine::Component* button);
  void Update() override;
};
