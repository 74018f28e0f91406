/*
 * Keeps one text in step with the selected language: Start subscribes and fills the text, each
 * change of language runs RefreshString again, and OnDestroy unsubscribes.
 */
#include "shell/localize_string_event.h"

#include "shell/localization_settings.h"
#include "shell/shown_entries.h"

void LocalizeStringEvent::Start() {
  // The tables must be loaded before the first lookup, or it would find no entry and show the bare
  // key.
  if (!LocalizationSettings::IsInitialized()) LocalizationSettings::Initialize();
  engine::Ref<LocalizeStringEvent> self(this);
  listener_ = LocalizationSettings::AddSelectedLocaleChanged([self] {
    if (self) self->RefreshString();
  });
  RefreshString();
}

void LocalizeStringEvent::OnDestroy() {
  if (listener_) LocalizationSettings::RemoveSelectedLocaleChanged(listener_);
  listener_ = 0;
}

void LocalizeStringEvent::RefreshString() {
  std::string text = LocalizationSettings::GetLocalizedString(table, key);
  if (onUpdateString)
    onUpdateString(text);
  else if (target)
    target->text = text;
  // A callback usually writes the text on this same object.
  engine::Text* shown = target ? target.get() : GetComponent<engine::Text>();
  if (shown) shown_entries::Record(shown, table, key);
}
