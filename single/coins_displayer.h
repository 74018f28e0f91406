// The coin counter: an icon and a label that counts to each new total.
#pragma once
#include "engine/object.h"

namespace engine {
class Text;
}

class CoinsDisplayer : public engine::Component {
 public:
  ENGINE_CLONEABLE(CoinsDisplayer)
  void SetLabel(int number);
  /// The child "Label"'s text (looked up again when missing).
  engine::Text* Label();

 private:
  engine::Ref<engine::Text> label_;
};
