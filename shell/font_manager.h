// Which font the headings use: the main M+ face, or its Japanese variant while the selected
// language is Japanese. One object for the whole run.
#pragma once
#include <string>

#include "engine/object.h"

class FontManager : public engine::Component {
 public:
  std::string CPMainFont = "/usr/share/fonts/opentype/mplus/Mplus1-Black.otf";
  std::string CPJapaseneFont = "/usr/share/fonts/opentype/mplus/Mplus2-Black.otf";
  std::string CPMainFontPlain = "/usr/share/fonts/opentype/mplus/Mplus1-Bold.otf";
  std::string CPJapaseneFontPlain = "/usr/share/fonts/opentype/mplus/Mplus2-Bold.otf";

  static inline FontManager* _mainManager = nullptr;

  void Awake() override;
  void OnDestroy() override;

  /// The heading font for the selected language (defaults when no font manager exists).
  static std::string GetCPFont();
  /// The same for plain-text buttons and captions.
  static std::string GetCPFontPlain();

 private:
  bool duplicate_ = false;
};
