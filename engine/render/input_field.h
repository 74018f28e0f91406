// A one-line text entry. Tapping it takes the keyboard focus (SDL text input starts); typed text
// goes in up to the character limit; Return, or a tap elsewhere, ends the edit.
#pragma once
#include <string>

#include "engine/render/text.h"
#include "engine/render/ui_event.h"

namespace engine {

class InputField : public Component {
 public:
  ENGINE_CLONEABLE(InputField)
  ~InputField() override;

  std::string text;                            ///< UTF-8; written by the game or by typing
  int characterLimit = 0;                      ///< in characters (code points); 0 = no limit
  bool interactable = true;
  Ref<Text> textComponent;                     ///< shows `text` (with a caret while focused)
  Ref<Text> placeholder;                       ///< shown while `text` is empty
  UiEvent<const std::string&> onValueChanged;  ///< after each typed change
  UiEvent<const std::string&> onEndEdit;       ///< when the focus leaves

  /// The field with the keyboard focus, or null.
  static InputField* focused();
  bool isFocused() const { return focused() == this; }
  void ActivateInputField();
  /// Ends the edit (runs onEndEdit) if this field has the focus.
  void DeactivateInputField();
  /// Types `utf8` at the end, as far as the limit allows; control characters are dropped.
  void InsertText(const std::string& utf8);
  /// What typing `utf8` into an empty field with `characterLimit` leaves in it (the same
  /// filtering as InsertText), for text that arrives by other roads than the keyboard.
  static std::string Typed(const std::string& utf8, int characterLimit);
  /// Removes the last character.
  void Backspace();

  bool AcceptsClicks() const override;
  void OnPointerDown() override;
  void Update() override;
  void OnDisable() override;
  void RemapReferences(const std::function<GameObject*(GameObject*)>& map) override;

 private:
  void Refresh();
};

}  // namespace engine
