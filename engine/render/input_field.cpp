#include "engine/render/input_field.h"

#include <SDL.h>

#include <cmath>

#include "engine/render/button.h"
#include "engine/render/remap.h"
#include "engine/time.h"

namespace engine {

namespace {

// Never destroyed: a field destroyed at exit still looks here.
Ref<InputField>& Focus() {
  static auto* focus = new Ref<InputField>;
  return *focus;
}

// Length in bytes of the UTF-8 sequence starting with `c`, 0 if `c` cannot start one.
int SequenceLength(unsigned char c) {
  return c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
}

size_t CountCodePoints(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

}  // namespace

InputField* InputField::focused() { return Focus().get(); }

InputField::~InputField() {
  if (Focus().get() == this) Focus().reset();
}

bool InputField::AcceptsClicks() const {
  return interactable && isActiveAndEnabled() && GroupsAllowInteraction(*this);
}

void InputField::ActivateInputField() {
  if (!AcceptsClicks() || isFocused()) return;
  if (InputField* other = focused()) other->DeactivateInputField();
  Focus() = Ref<InputField>(this);
  SDL_StartTextInput();
  Refresh();
}

void InputField::DeactivateInputField() {
  if (!isFocused()) return;
  Focus().reset();
  SDL_StopTextInput();
  Refresh();
  onEndEdit.Invoke(text);
}

namespace {
// Appends what can be typed of `utf8`: whole UTF-8 sequences, no control characters, up to
// `limit` code points in all (0 = no limit).
void AppendTyped(std::string& text, const std::string& utf8, int limit) {
  size_t count = CountCodePoints(text);
  size_t i = 0;
  while (i < utf8.size()) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    int len = SequenceLength(c);
    bool valid = len > 0 && i + len <= utf8.size();
    for (int k = 1; valid && k < len; ++k) valid = (static_cast<unsigned char>(utf8[i + k]) & 0xC0) == 0x80;
    if (!valid) {  // a stray byte: skip it
      ++i;
      continue;
    }
    bool control = len == 1 && (c < 0x20 || c == 0x7F);
    if (!control) {
      if (limit > 0 && count >= static_cast<size_t>(limit)) break;
      text.append(utf8, i, len);
      ++count;
    }
    i += len;
  }
}
}  // namespace

std::string InputField::Typed(const std::string& utf8, int limit) {
  std::string text;
  AppendTyped(text, utf8, limit);
  return text;
}

void InputField::InsertText(const std::string& utf8) {
  std::string before = text;
  AppendTyped(text, utf8, characterLimit);
  Refresh();
  if (text != before) onValueChanged.Invoke(text);
}

void InputField::Backspace() {
  if (text.empty()) return;
  size_t i = text.size() - 1;
  while (i > 0 && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) --i;
  text.erase(i);
  Refresh();
  onValueChanged.Invoke(text);
}

void InputField::OnPointerDown() { ActivateInputField(); }

void InputField::Refresh() {
  if (Text* t = textComponent.get()) {
    // A caret that blinks on real time, so it blinks in a paused game too.
    bool caret = isFocused() && std::fmod(Time::unscaledTime, 1.0) < 0.5;
    t->text = caret ? text + "|" : text;
  }
  if (Text* p = placeholder.get()) p->enabled = text.empty();
}

void InputField::Update() {
  if (characterLimit > 0 && CountCodePoints(text) > static_cast<size_t>(characterLimit)) {
    // Text set by code is held to the limit as well.
    size_t keep = 0, n = 0;
    while (keep < text.size() && n < static_cast<size_t>(characterLimit)) {
      keep += std::max(1, SequenceLength(static_cast<unsigned char>(text[keep])));
      ++n;
    }
    text.resize(std::min(keep, text.size()));
  }
  Refresh();
}

void InputField::OnDisable() { DeactivateInputField(); }

void InputField::RemapReferences(const std::function<GameObject*(GameObject*)>& map) {
  textComponent = RemapRef(textComponent, map);
  placeholder = RemapRef(placeholder, map);
}

}  // namespace engine
