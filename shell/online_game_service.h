// The game service on our own server: the player's account (an id and a bearer token, kept in an
// owner-only file of the data folder), achievements that follow the account, single-mode climbs
// opened and finished through the server, and the global leaderboards. The local store
// (LocalGameService) stays the record the game reads when offline and the queue of what the
// server has not heard yet: every call here may fail, and nothing in the game waits on it.
#pragma once
#include <functional>
#include <string>
#include <vector>

class OnlineGameService {
 public:
  struct BoardEntry {
    int rank = 0;
    std::string playerId;
    std::string name;
    long long score = 0;
  };
  enum class Period { AllTime, Week };

  /// The server the service talks to ("serverUrl" of the settings, or `--server`); "" turns the
  /// online side off (the local store alone serves).
  static void Configure(const std::string& serverBase);
  static bool Enabled();

  /// Whether this device holds an account (the player agreed to sign in here before).
  static bool HasAccount();
  static std::string Token();
  static std::string PlayerId();
  static std::string AccountPath();

  /// After the player agreed to sign in: creates the account if there is none (with `name`), then
  /// syncs. `done(true)` once the device has an account.
  static void EnsureAccount(const std::string& name, std::function<void(bool)> done);
  /// Sends what waited (achievements, finished climbs) and takes in what the account holds.
  static void Sync(std::function<void()> done = {});

  /// The player's online name changed: the boards show the new one.
  static void Rename(const std::string& name);
  /// An achievement the game just unlocked: sent now, or kept for the next sync.
  static void AchievementUnlocked(const std::string& id);
  /// A single-mode climb starts: the server opens it, so that its result can be checked.
  static void ClimbStarted();
  /// The climb's result at the results screen; kept and sent again until the server has it.
  static void ClimbFinished(int floor, long long score, int combo, int levels);

  /// One page of a board: the top `limit`, or `limit` rows around the player.
  static void FetchBoard(const std::string& board, Period period, bool aroundMe, int limit,
                         std::function<void(bool ok, std::vector<BoardEntry> entries)> done);
  /// A code that moves this account to another device (10 minutes, one use).
  static void RequestTransferCode(std::function<void(bool ok, std::string code)> done);
  /// Takes over the account of a code from another device; this device's achievements go with it.
  /// `done` gets "" on success, else the reason ("CODE_UNKNOWN", "OFFLINE", ...).
  static void ClaimTransferCode(const std::string& code, std::function<void(std::string error)> done);

  /// Requests still waiting for their answer.
  static int Pending();
  /// Forgets the run's state (tests; the files stay).
  static void ResetForTests();
};
