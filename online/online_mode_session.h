// The ledger of one visit to the online modes: the name shown to other players, the public
// floor and knockouts, the private room's code and the last server error waiting to be shown.
// It is the session of the online screens (created by "OnlineModeSelection", kept until the
// player goes home or enters that screen again) and carries the fighter, the counters and the
// super-power stocks of every session.
#pragma once
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

#include "rules/janken_session.h"

class OnlineModeSession : public JankenSession {
 public:
  std::string playerName;                   ///< sent in SETUP; empty until the name field or Reset sets it
  int32_t level = 0;                        ///< the public floor; never 4, may go below 0
  int32_t kos = 0;                          ///< knockouts dealt in public play
  bool isGoingUp = false;                   ///< the last floor change went up
  std::optional<std::string> roomCode;      ///< typed when joining, or received in JOINED
  std::optional<std::string> errorMessage;  ///< the last server error, shown once

  /// Bound to the name field: a different name is stored without its outer white space.
  void SetName(const std::string& name);
  const std::string& GetName() const { return playerName; }
  int32_t GetLevel() const { return level; }
  bool IsGoingUp() const { return isGoingUp; }
  /// A won game: counted, and one floor up.
  void Win();
  /// A lost game: counted, and one floor down.
  void Lose();
  // A tie is the ledger's Draw(); the floor stays.
  void AddKO() { ++kos; }
  int32_t GetKOs() const { return kos; }
  /// A fresh public visit: the ledger's reset, the saved name, floor, knockouts and stocks to 0.
  /// The room code and a pending error are kept.
  void Reset();
  /// An empty code clears it.
  void SetCode(const std::string& code);
  const std::optional<std::string>& GetCode() const { return roomCode; }
  void ResetCode() { roomCode.reset(); }
  void SetError(std::string message) { errorMessage = std::move(message); }
  /// The pending error, which is cleared: it is shown once.
  std::optional<std::string> GetError();
  /// The totals of the server's public ENDSESSION, in the order victories, defeats, ties, floor,
  /// knockouts; a missing or non-number value is logged and stops there (earlier ones stay).
  void SetResults(const nlohmann::ordered_json& args);
  void SetMagicWand(int32_t howMany) { magicWand = howMany; }
  void SetZandoka(int32_t howMany) { zandoka = howMany; }
  /// The character identifier of the chosen fighter ("" when none was chosen).
  std::string CharacterIdentifier() const;

  void Awake() override;

 private:
  void UpLevel();
  void DownLevel();
};
