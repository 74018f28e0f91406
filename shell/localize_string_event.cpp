#include "shell/localize_string_event.h"

#include "shell/localization_settings.h"

void LocalizeStringEvent::Start() {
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
}
