// The language flags of the options screen.
#pragma once
#include <string>

#include "engine/object.h"
#include "engine/render/image.h"
#include "engine/sequence.h"

class LanguageController : public engine::Component {
 public:
  engine::Ref<engine::Image> enButton, esButton, esClButton, jaButton, ptBrButton;
  engine::Color activeColor{1, 1, 1, 1};
  engine::Color inactiveColor{1, 1, 1, 0.7f};

  void Start() override;
  /// Selects and stores the language of `langCode` and marks its flag; an unknown code does nothing.
  void OnFlagClicked(const std::string& langCode);

 private:
  engine::Sequence MarkSelected();
};
