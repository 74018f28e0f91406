// Pop-ups of the two invitations, ready to show over any scene: each fades in when made.
#pragma once
#include "shell/discord_invitation.h"
#include "shell/google_forms_invitation.h"

namespace shell {
/// The survey's picture, on its pop-up and on the button that opens it.
extern const char* const kSurveyArt;
/// The community invitation on a canvas of its own ("Join", "Cancel").
DiscordInvitation* MakeDiscordInvitation();
/// The survey invitation; its accept button answers the online survey when `online`.
GoogleFormsInvitation* MakeGoogleFormsInvitation(bool online);
}  // namespace shell
