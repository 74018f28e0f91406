/*
 * Turns a room code into a link and a link's raw text back into a code, and keeps one code in a
 * process-wide slot until it is taken.
 */
#include "online/room_invitation.h"

#include "engine/net/percent_encoding.h"
#include "engine/render/input_field.h"
#include "engine/settings.h"

namespace room_invitation {
namespace {
std::optional<std::string> pending;

std::string Stripped(const std::string& text) {
  const char* space = " \t\r\n\f\v";
  auto first = text.find_first_not_of(space);
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(space) - first + 1);
}
}  // namespace

std::optional<std::string> CodeFromLink(const std::string& raw) {
  // The check runs on the untrimmed text, so twelve letters and a trailing space make 13
  // characters and are refused.
  if (engine::InputField::Typed(raw, kCodeCharacterLimit) != raw) return std::nullopt;
  std::string code = Stripped(raw);
  if (code.empty()) return std::nullopt;
  return code;
}

std::string Link(const std::string& code) {
  std::string base = engine::Settings::Get("publicUrl");
  if (base.empty()) base = engine::Settings::Get("serverUrl");
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base + "/?room=" + engine::net::PercentEncode(code);
}

void SetPending(std::string code) { pending = std::move(code); }
bool HasPending() { return pending.has_value(); }
std::optional<std::string> TakePending() {
  // Moving out of an optional leaves it engaged, so without the reset HasPending would stay true.
  auto code = std::move(pending);
  pending.reset();
  return code;
}

}  // namespace room_invitation
