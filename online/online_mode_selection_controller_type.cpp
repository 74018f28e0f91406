/*
 * Labels the choice between public and private play and hands the community link to the platform
 * to open; the interface sound is a separate call.
 */
#include "online/online_mode_selection_controller_type.h"

#include "engine/log.h"
#include "engine/platform.h"
#include "shell/discord_invitation.h"
#include "shell/localization.h"
#include "shell/localization_helper.h"
#include "shell/master_sfx_player.h"

void OnlineModeSelectionControllerType::Localize() {
  using Online = Localization::tables::Online;
  LocalizationHelper::Translate(privateText.get(), Online::tableName, Online::Keys::publicSession);
  LocalizationHelper::Translate(publicText.get(), Online::tableName, Online::Keys::privateSession);
}

void OnlineModeSelectionControllerType::JoinDiscord() {
  std::string link = DiscordInvitation::discordLink();
  // With nothing configured the press only leaves a warning in the log, and OpenURL is not called
  // with an empty link.
  if (link.empty()) {
    engine::LogWarning("no community invitation link is configured (setting \"discordLink\")");
    return;
  }
  engine::Platform::OpenURL(link);
}

void OnlineModeSelectionControllerType::UIButtonSFX() {
  if (MasterSFXPlayer::_player) MasterSFXPlayer::_player->UISFX();
}
