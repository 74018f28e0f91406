// The invitation to a survey: one for single-player, one for online play.
#pragma once
#include <string>

#include "shell/invitation_popup.h"

class GoogleFormsInvitation : public InvitationPopup {
 public:
  /// The survey links (deployment settings of the same names).
  static std::string googleFormsLinkSinglePlayer();
  static std::string googleFormsLinkOnline();
  static constexpr const char* GOOGLEFORMSINGLEPLAYERREADY = "googleformsingleplayerready";
  static constexpr const char* GOOGLEFORMONLINEREADY = "googleformonlineready";

  /// Hide, open the single-player survey and mark it answered (even if the link cannot open).
  void SinglePlayer();
  void MultiPlayer();
};
