// Invitations to a private room: the link "PUBLIC_URL/?room=CODE" opens the private question
// screen with the code filled in. A code from a link is taken only when the code field would
// hold it exactly as it is; anything else is dropped.
#pragma once
#include <optional>
#include <string>

namespace room_invitation {

/// The code field's length, in characters.
constexpr int kCodeCharacterLimit = 12;

/// The code a link carries, when typing it into the code field would leave it unchanged (no
/// control characters or broken UTF-8, at most kCodeCharacterLimit characters) and it is not
/// only white space; its outer white space is removed. Otherwise none.
std::optional<std::string> CodeFromLink(const std::string& raw);

/// "BASE/?room=CODE", the code percent-encoded. BASE is the "publicUrl" deployment setting, or
/// the game server's address when that is empty.
std::string Link(const std::string& code);

/// The code of the link the game was opened with, waiting for the question screen.
void SetPending(std::string code);
bool HasPending();
/// The waiting code, once.
std::optional<std::string> TakePending();

}  // namespace room_invitation
