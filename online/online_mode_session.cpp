/*
 * Keeps the online counters up to date in two ways. A local Win or Lose goes to the base session
 * first and then moves the floor one step, while SetResults overwrites the counters and the floor
 * with the server's totals. Name, room code and pending error are stored beside them.
 */
#include "online/online_mode_session.h"

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "online/online_payload.h"
#include "rules/game_controller.h"
#include "staging/roster/character_configuration.h"

namespace {
// Farther than any run climbs or falls; keeps the floor steps clear of overflow.
constexpr int32_t kMaxFloor = 100000;

std::string Trimmed(const std::string& text) {
  const char* space = " \t\r\n\f\v";
  auto first = text.find_first_not_of(space);
  // Text of nothing but white space ends here; substr would throw if it were given npos as its
  // start.
  if (first == std::string::npos) return "";
  auto last = text.find_last_not_of(space);
  return text.substr(first, last - first + 1);
}
}  // namespace

void OnlineModeSession::Awake() { JankenSession::Awake(); }

void OnlineModeSession::SetName(const std::string& name) {
  // The raw text is compared with the stored name: after "Ann", the input "Ann " passes this test
  // and is trimmed to "Ann" again.
  if (name == playerName) return;
  playerName = Trimmed(name);
}

// The floor numbers skip 4, as the building's lifts do.
void OnlineModeSession::UpLevel() {
  isGoingUp = true;
  // A win and then a loss from floor 3 goes 3, 5, 3, since DownLevel mirrors the skip.
  level = level == 3 ? 5 : level + 1;
}

void OnlineModeSession::DownLevel() {
  isGoingUp = false;
  level = level == 5 ? 3 : level - 1;
}

void OnlineModeSession::Win() {
  JankenSession::Win();
  UpLevel();
}

void OnlineModeSession::Lose() {
  JankenSession::Lose();
  DownLevel();
}

void OnlineModeSession::Reset() {
  JankenSession::Reset();
  // The name is read back from the save, so one set here but not saved is lost.
  playerName = GameController::Load().name;
  level = 0;
  kos = 0;
  timeMaster = magicWand = zandoka = 0;
}

void OnlineModeSession::SetCode(const std::string& code) {
  if (code.empty())
    roomCode.reset();
  else
    roomCode = code;
}

std::optional<std::string> OnlineModeSession::GetError() {
  auto message = std::move(errorMessage);
  // Moving from an optional leaves it engaged, so without this reset a second call would still
  // return a message.
  errorMessage.reset();
  return message;
}

void OnlineModeSession::SetResults(const nlohmann::ordered_json& args) {
  try {
    // Each within what the results screen and the floor steps hold.
    victories = online_payload::Int(args, "victories", 0, INT32_MAX);
    // A negative count is raised to 0.
    defeats = online_payload::Int(args, "defeats", 0, INT32_MAX);
    ties = online_payload::Int(args, "ties", 0, INT32_MAX);
    level = online_payload::Int(args, "floor", -kMaxFloor, kMaxFloor);
    kos = online_payload::Int(args, "kos", 0, INT32_MAX);
  } catch (const std::exception& e) {
    // The exception stops here, so the caller is not told that only some of the totals were taken.
    engine::LogError(std::string("ENDSESSION totals: ") + e.what());
  }
}

std::string OnlineModeSession::CharacterIdentifier() const { return IdentifierOf(GetPlayer()); }
