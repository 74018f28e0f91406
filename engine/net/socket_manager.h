// Socket.IO client (Engine.IO 4, Socket.IO 5) for the game's online scenes: one connection to the
// default namespace of a `socket.io` 4 server.
//
// When the server keeps sessions (socket.io's connection state recovery), a reconnection names the
// lost session and the last event seen; the server then restores the same socket id and sends the
// events missed meanwhile, in order. `Recovered()` tells which happened.
//
// The network runs on a background thread owned by the manager; handlers run on the main thread,
// between frames, in the order the server's packets arrived. Every public member is main-thread only.
#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

namespace engine::net {

/// A payload number as a 32-bit integer: integral values exactly, fractions to the nearest (ties to
/// even). Throws for a non-number or a value outside the int range, so a handler's guard sees it.
int AsInt32(const nlohmann::ordered_json& value);

class SocketManager {
 public:
  /// Tunables with the client's standard defaults; the game uses them as they are.
  struct Options {
    int timeoutMs = 20000;               ///< one connection attempt, from the first request to the connect ack
    int reconnectionDelayMs = 1000;      ///< wait before the first reconnection; doubles per failed attempt
    int reconnectionDelayMaxMs = 5000;   ///< the longest wait between attempts
    double randomizationFactor = 0.5;    ///< each wait is moved by up to this fraction, either way
    bool upgrade = true;                 ///< move from long-polling to WebSocket when the server offers it
    bool verifyCertificates = true;      ///< https/wss: check the server's certificate and name
    std::string caFile;                  ///< extra trusted certificates (PEM), e.g. a test server's own
  };

  using ConnectHandler = std::function<void()>;
  using DisconnectHandler = std::function<void(const std::string& reason)>;
  using EventHandler = std::function<void(const nlohmann::ordered_json& payload)>;

  /// `url` is the Socket.IO endpoint, e.g. "http://127.0.0.1:7355/socket.io/" (http or https).
  /// Connecting starts at once; a bad URL is logged and the manager stays disconnected.
  explicit SocketManager(std::string url);
  SocketManager(std::string url, Options options);
  /// Disconnects. Never waits for the network: the background thread says goodbye to the server
  /// (bounded by a short deadline) and then ends by itself.
  ~SocketManager();
  SocketManager(const SocketManager&) = delete;
  SocketManager& operator=(const SocketManager&) = delete;

  /// Raised on every successful connection, reconnections included; `Id()` and `Recovered()` are
  /// set by then.
  void OnConnect(ConnectHandler handler);
  /// Raised when a connection is lost ("transport close", "ping timeout", "transport error"), when
  /// the server drops this client ("io server disconnect"; no reconnection follows, as with the
  /// standard client) and after `Disconnect()` ("io client disconnect").
  void OnDisconnect(DisconnectHandler handler);
  /// The handler of a named server event, replacing an earlier one. It gets the event's first
  /// argument (keys in the server's order), or null when the event had none.
  void On(std::string event, EventHandler handler);
  /// Raised when messages were thrown away because the server session they were made for ended
  /// without being recovered (they are never sent into a new session). `count` messages each time.
  void OnDropped(std::function<void(int count)> handler);
  /// Gets every named event that has no handler of its own (for tools and logs).
  void OnAny(std::function<void(const std::string& event, const nlohmann::ordered_json& payload)> handler);

  /// Sends `event` with one argument; object keys keep their insertion order. While disconnected
  /// the message waits: it goes out on the first connection, or on a reconnection that recovers
  /// the session it was made in; otherwise it is dropped (see `OnDropped`). A payload that cannot
  /// be encoded (invalid UTF-8) is logged and not sent.
  void Emit(std::string_view event, const nlohmann::ordered_json& payload);
  /// Sends `event` with no argument.
  void Emit(std::string_view event);

  /// This client's socket id as of the last delivered connect event; empty while disconnected.
  const std::string& Id() const;
  bool IsConnected() const;
  /// Whether the last delivered connection restored the session before it (same socket id, the
  /// missed events follow). False on a first connection and when the server could not restore it.
  bool Recovered() const;
  /// Whether the server of the last delivered connection keeps lost sessions for resuming.
  bool ServerKeepsSessions() const;
  /// "polling" or "websocket" while a transport is open, else "". Read from the network thread's
  /// current state, so it may run ahead of the delivered events.
  std::string TransportName() const;

  /// While disconnected, tries again at once instead of after the current wait (a Retry button);
  /// the session stays resumable. Nothing while connected, connecting or after `Disconnect()`.
  void ReconnectNow();

  /// Leaves the server for good (no reconnection). Events still queued are dropped; a disconnect
  /// event follows if the client was connected.
  void Disconnect();

  /// Runs the handlers of everything queued so far. The frame loop does this between frames through
  /// a frame hook; tools without a frame loop call it themselves.
  void DeliverEvents();
  /// Blocks until something is queued for delivery or `timeout` passes; for tools and benchmarks,
  /// never for the game's frame loop. True when something is queued.
  bool WaitForEvents(std::chrono::milliseconds timeout) const;

  /// Background network threads still running in this process (each ends shortly after its
  /// manager is destroyed).
  static int LiveIoThreads();
  /// Waits up to `timeout` for every network thread to end; for the end of a program, so that no
  /// goodbye is cut off by the process exiting. True when none is left.
  static bool WaitForIoThreads(std::chrono::milliseconds timeout);

 private:
  struct Front;
  std::shared_ptr<Front> front_;
};

}  // namespace engine::net
