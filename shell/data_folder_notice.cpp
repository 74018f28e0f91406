/*
 * Start decides whether the warning appears and arms a timer; Update runs it down and hides the
 * object. With no label, or in a writable folder, the timer stays at zero and Update does nothing.
 */
#include "shell/data_folder_notice.h"

#include "engine/atomic_file.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/time.h"
#include "shell/localization.h"
#include "shell/localization_helper.h"

void DataFolderNotice::Start() {
  if (!label) return;
  const std::string folder = engine::Platform::DataPath();
  if (shown || engine::IsWritableFolder(folder)) {
    gameObject()->SetActive(false);
    return;
  }
  shown = true;
  engine::LogError("nothing can be written in the data folder " + folder +
                   ": the saved game and the preferences will not be kept");
  using Menu = Localization::tables::Menu;
  LocalizationHelper::Translate(label.get(), Menu::tableName, Menu::Keys::readOnlyDataFolder);
  gameObject()->SetActive(true);
  left_ = showSeconds;
}

void DataFolderNotice::Update() {
  if (left_ <= 0 || !label) return;
  // Unscaled time keeps to real seconds even while the game's time is slowed or stopped.
  left_ -= engine::Time::unscaledDeltaTime;
  if (left_ <= 0) gameObject()->SetActive(false);
}
