// An online match scene's connection to the game server, the same for public play and private
// rooms: the socket opened on the configured server, the first connection starting the session
// and a later one resuming it (or finding it lost), the offline panel while there is no
// connection, the rival's away notice, and the way out (this side's goodbye, or the session lost).
// The scene's controller adds its own events on `manager` and says what each moment does to its
// screen through the handlers.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/object.h"

namespace engine::net {
class SocketManager;
}
class AwayRivalNotice;
class OfflinePanel;

class SessionConnection {
 public:
  struct Handlers {
    /// The first connection: the session starts (the controller sends its SETUP).
    std::function<void()> startSession;
    /// A reconnection the server resumed: what going offline hid comes back.
    std::function<void()> resumed;
    /// The connection dropped and a reconnection follows: nothing can be sent meanwhile.
    std::function<void()> wentOffline;
    /// The server no longer knows this session (its grace is over, it restarted or dropped this
    /// player): the connection is closed already, the controller takes the scene away.
    std::function<void()> lost;
  };

  SessionConnection();
  ~SessionConnection();
  SessionConnection(const SessionConnection&) = delete;
  SessionConnection& operator=(const SessionConnection&) = delete;

  /// Opens the socket to `serverUrl` (the configured server when empty) and wires the life
  /// cycle's events; the panel's Retry reconnects at once. The handlers run from the next frame.
  void Open(std::string serverUrl, engine::Ref<OfflinePanel> panel, engine::Ref<AwayRivalNotice> awayNotice,
            Handlers handlers);
  /// This side ends the session: the connection closes, and its closing is not a drop.
  void Leave();
  /// The scene goes: the connection closes and no handler runs any more.
  void Close();
  /// What the panel says once the session is lost (the session lost, unless the server said why
  /// it turned the player away).
  void SetLostMessage(std::string messageKey) { lostMessage_ = std::move(messageKey); }

  /// No connection to the server right now (before the first one too).
  bool offline() const { return offline_; }
  /// The session is over on this side (left, lost or the scene gone).
  bool leaving() const { return leaving_; }
  /// The server could not resume the session; the scene is on its way out.
  bool lost() const { return lost_; }

  std::unique_ptr<engine::net::SocketManager> manager;

 private:
  void OnConnect();
  void OnDisconnect(const std::string& reason);
  void LoseSession();

  Handlers handlers_;
  engine::Ref<OfflinePanel> panel_;
  engine::Ref<AwayRivalNotice> awayNotice_;
  std::string lostMessage_;
  bool offline_ = true;
  bool started_ = false;  // SETUP went out on a connection
  bool leaving_ = false;
  bool lost_ = false;
};
