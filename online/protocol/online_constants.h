// Everything that names the wire between the game and its server: event names, the texts of the
// match scenes, error codes and their messages, the online rule numbers. Every event constant's
// value is its own name. Header-only so that tools and tests can use it without the game.
#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace Zandoka::Online {

struct Events {
  /// Events of both modes.
  struct General {
    static inline const std::string SETUP = "SETUP";      ///< client → server, on every connection
    static inline const std::string JKERROR = "JKERROR";  ///< server → client, a private-room error
    /// server → client: a reconnection that could not resume the player's session
    static inline const std::string SESSIONLOST = "SESSIONLOST";
    /// server → client: another player's connection dropped; the server holds it {id, name, seconds}
    static inline const std::string PLAYERAWAY = "PLAYERAWAY";
    /// server → client: that player is back {id}
    static inline const std::string PLAYERBACK = "PLAYERBACK";
  };
  /// Events of the public mode.
  struct Public {
    static inline const std::string SETUP = "SETUP";  ///< defined only; the general SETUP is sent
    static inline const std::string MATCHING = "MATCHING";
    static inline const std::string OPEN = "OPEN";
    static inline const std::string READY = "READY";  ///< defined; not used by the client
    static inline const std::string WIN = "WIN";      ///< defined; not used by the client
    static inline const std::string LOSE = "LOSE";    ///< defined; not used by the client
    static inline const std::string DRAW = "DRAW";    ///< defined; not used by the client
    static inline const std::string RESULTS = "RESULTS";
    static inline const std::string ENDSESSION = "ENDSESSION";  ///< both ways
    static inline const std::string UPDATEPLAYERS = "UPDATEPLAYERS";
    static inline const std::string UPDATERANKING = "UPDATERANKING";
  };
  /// Server events of a private room, then the "type" values of the client's room messages.
  struct Private {
    static inline const std::string JOINED = "JOINED";
    static inline const std::string UPDATE = "UPDATE";
    static inline const std::string UPDATEDEATHMATCH = "UPDATEDEATHMATCH";
    static inline const std::string MATCH = "MATCH";
    static inline const std::string RESULTS = "RESULTS";
    static inline const std::string FINISH = "FINISH";
    static inline const std::string HORN = "HORN";  ///< server event and client "type"
    static inline const std::string START = "START";
    static inline const std::string SETUP = "SETUP";
    static inline const std::string ATTACK = "ATTACK";
    static inline const std::string READYTOMATCH = "READYTOMATCH";
  };
};

/// Texts of the match scenes. Those marked "key" are keys of the localization table "Online"; the
/// others are written to their label as they stand.
struct Messages {
  struct General {
    static inline const std::string CONNECTING = "Connecting";             ///< key
    static inline const std::string RECONNECTING = "Reconnecting";         ///< key
    static inline const std::string WAITED = "Waited";                     ///< key, argument {Seconds}
    /// key, arguments {Name} and {Seconds}: a dropped player the server holds
    static inline const std::string WAITING_RECONNECT = "Waiting reconnect";
    static inline const std::string NO_SERVER = "No server";               ///< key: gave up waiting
    static inline const std::string SESSION_LOST = "Session lost";         ///< key: not resumed
    static inline const std::string NOT_SENT = "Not sent";                 ///< key: offline messages dropped
    static inline const std::string RETRY = "Retry";                       ///< key
    static inline const std::string BACK = "Back";                         ///< key
    static inline const std::string SELECT_ATTACK = "Select your attack";  ///< defined; not shown
    static inline const std::string WAITING_MOVE = "Waiting opponent move";
    static inline const std::string WIN = "You Win!";
    static inline const std::string LOSE = "You Lose";
    static inline const std::string DRAW = "Tie. Repeat";
  };
  struct Public {
    static inline const std::string MATCHING = "Matching";  ///< key
  };
  struct Private {
    static inline const std::string WAITING_FOR_PLAYERS = "Wating for players";          ///< key
    static inline const std::string TOURNAMENT_READY = "The tournament will start soon";  ///< key
    /// Defined; not shown.
    static inline const std::array<std::string, 3> WAITING = {"¿Quién ganará?", "¡Es hora del DU-DU-DUELO!",
                                                             "¡Vamos! ¡Peleen!"};
    /// Shown as they stand; spectators see one drawn at random.
    static inline const std::array<std::string, 3> RESULT = {"¡Bueena!", "¡Critical HIT!", "Niceeee"};

    /// The rounds of a tournament: `identifier` on the wire, `text` a key of the table "Online".
    struct TOURNAMENT_PHASE {
      struct QUARTERFINALS {
        static inline const std::string identifier = "QUARTERFINALS";
        static inline const std::string text = "Quarterfinals";
      };
      struct SEMIFINALS {
        static inline const std::string identifier = "SEMIFINALS";
        static inline const std::string text = "Semifinals";
      };
      struct FINAL {
        static inline const std::string identifier = "FINAL";
        static inline const std::string text = "Final";
      };
    };
  };
};

/// Optional field of SETUP: the game-service account's bearer token, so that the server books the
/// end of a public run on the account's online leaderboards. Never logged.
struct SetupFields {
  static inline const std::string TOKEN = "token";
};

/// The "connectionType" of SETUP.
struct ConnectionType {
  static inline const std::string PUBLIC = "PUBLIC";
  static inline const std::string PRIVATE = "PRIVATE";
};

/// Error codes of JKERROR; each message is also a key of the table "Online".
struct Error {
  struct General {
    struct Unknow {
      static inline const std::string code = "UNKNOW";
      static inline const std::string message = "Connection could not be established";
    };
    /// The server takes no more connections or rooms for now (too many from one address, or
    /// every room in use).
    struct ServerFull {
      static inline const std::string code = "SERVER_FULL";
      static inline const std::string message = "The server is full, try again in a minute";
    };
  };
  struct Public {};
  struct Private {
    struct RoomIsFull {
      static inline const std::string code = "ROOM_FULL";
      static inline const std::string message = "Room is full";
    };
    struct RoomNoExists {
      static inline const std::string code = "ROOM_NO_EXISTS";
      static inline const std::string message = "Invalid code";
    };
  };

  /// The message of an error code; every code it does not know, and a missing one, is the general
  /// "could not connect".
  static const std::string& GetErrorMessage(std::optional<std::string_view> code) {
    if (code && *code == Private::RoomIsFull::code) return Private::RoomIsFull::message;
    if (code && *code == Private::RoomNoExists::code) return Private::RoomNoExists::message;
    if (code && *code == General::ServerFull::code) return General::ServerFull::message;
    return General::Unknow::message;
  }
};

/// Numbers of the online rules. The client reads only the public ones; the private ones match them.
struct Other {
  struct Public {
    static constexpr int streakGoal = 3;        ///< won games in a row that earn a life back
    static constexpr int maxLives = 3;          ///< most lives a player can hold
    static constexpr int superZandokaCode = 4;  ///< the super attack's hand code on the wire
  };
  struct Private {
    static constexpr int streakGoal = 3;
    static constexpr int maxLives = 3;
    static constexpr int superZandokaCode = 4;
    /// The kinds of private room, as integers on the wire ("Deathmatch" on screen for the second).
    struct Type {
      static constexpr int TOURNAMENT = 0;
      static constexpr int ALL_VS_ALL = 1;
    };
  };
};

}  // namespace Zandoka::Online
