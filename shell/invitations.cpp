/*
 * Carries out the accepted invitations: start the fade-out, note a survey answer in the
 * preferences, then open the link held in the settings. Fading first means closing() already holds
 * when the link opens.
 */
#include "engine/platform.h"
#include "engine/prefs.h"
#include "engine/settings.h"
#include "shell/discord_invitation.h"
#include "shell/google_forms_invitation.h"

std::string DiscordInvitation::discordLink() { return engine::Settings::Get("discordLink"); }

void DiscordInvitation::Join() {
  Fade(false);
  engine::Platform::OpenURL(discordLink());
}

std::string GoogleFormsInvitation::googleFormsLinkSinglePlayer() {
  return engine::Settings::Get("googleFormsLinkSinglePlayer");
}
std::string GoogleFormsInvitation::googleFormsLinkOnline() { return engine::Settings::Get("googleFormsLinkOnline"); }

void GoogleFormsInvitation::SinglePlayer() {
  Fade(false);
  // Written before the link opens and whatever comes of it, so the flag records the press, not a
  // completed survey.
  engine::Prefs::SetInt(GOOGLEFORMSINGLEPLAYERREADY, 1);
  engine::Platform::OpenURL(googleFormsLinkSinglePlayer());
}

void GoogleFormsInvitation::MultiPlayer() {
  Fade(false);
  engine::Prefs::SetInt(GOOGLEFORMONLINEREADY, 1);
  engine::Platform::OpenURL(googleFormsLinkOnline());
}
