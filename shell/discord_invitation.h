// The invitation to the game's community chat.
#pragma once
#include <string>

#include "shell/invitation_popup.h"

class DiscordInvitation : public InvitationPopup {
 public:
  /// The community invitation link (deployment setting "discordLink").
  static std::string discordLink();
  /// Hides the pop-up and opens the link.
  void Join();
};
