// One Engine.IO 4 session: the long-polling handshake, the upgrade to WebSocket, heartbeats and the
// ordered sending of packets. A lost session is never revived; the manager starts a new one.
// Lives on the manager's io thread; nothing here is thread-safe.
#pragma once
#include <utility>  // Boost 1.74 awaitable.hpp uses std::exchange without including it
#include <boost/asio/awaitable.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <deque>
#include <memory>
#include <string>

#include "engine/net/sio_codec.h"
#include "engine/net/transports.h"

namespace engine::net::io {

class EioSession : public std::enable_shared_from_this<EioSession> {
 public:
  /// What the session tells its owner. No call comes after `OnClosed`, `Abort` or `Leave`.
  struct Listener {
    virtual ~Listener() = default;
    virtual void OnOpen() = 0;
    /// The text of one Engine.IO message (a Socket.IO packet).
    virtual void OnMessage(std::string_view text) = 0;
    /// A binary message (a Socket.IO attachment).
    virtual void OnBinary() = 0;
    /// `name` is "polling" or "websocket".
    virtual void OnTransport(const char* name) = 0;
    /// `reason` is one of the standard disconnect reasons; `detail` is for the log.
    virtual void OnClosed(const std::string& reason, const std::string& detail) = 0;
  };

  EioSession(asio::io_context& io, asio::ssl::context* tls, wire::Url url, bool upgrade, Listener& listener);
  ~EioSession();

  void Start();
  /// Queues an Engine.IO message carrying `text`; sent in order once the transport allows.
  void SendMessage(std::string text);
  /// Closes at once, silently.
  void Abort();
  /// Sends `lastMessage` (if any) and a close, then closes, silently; gives up after `deadline`.
  void Leave(std::string lastMessage, std::chrono::milliseconds deadline);

 private:
  enum class Transport { Polling, WebSocket };

  asio::awaitable<void> Run(std::shared_ptr<EioSession> self);
  asio::awaitable<void> PollLoop(std::shared_ptr<EioSession> self);
  asio::awaitable<void> WriteLoop(std::shared_ptr<EioSession> self);
  asio::awaitable<void> Upgrade(std::shared_ptr<EioSession> self);
  asio::awaitable<void> WsReadLoop(std::shared_ptr<EioSession> self);
  asio::awaitable<void> Wait(asio::steady_timer& timer);

  void OnPacket(std::string_view packet);
  void Queue(std::string packet);
  std::string TakeBatch();
  bool Oversized(const std::string& packet) const;  // logs what it refuses
  void ArmWatchdog();
  void Fail(const std::string& reason, const std::string& detail);
  void CloseAll();
  std::string Target(const char* transport);

  asio::io_context& io_;
  wire::Url url_;
  bool upgrade_;
  Listener* listener_;
  std::unique_ptr<HttpConnection> poll_;  // long-running GETs
  std::unique_ptr<HttpConnection> send_;  // POSTs, one at a time
  std::unique_ptr<WsConnection> ws_;
  asio::steady_timer watchdog_;  // no ping from the server within interval + timeout: dead
  asio::steady_timer wake_;      // the writer waits on it for packets
  asio::steady_timer idle_;      // the upgrade waits on it for the polling requests to finish
  asio::steady_timer probe_;     // bounds the WebSocket probe
  asio::steady_timer deadline_;  // bounds a leave
  wire::Handshake handshake_;
  std::deque<std::string> outbox_;  // whole Engine.IO packets
  Transport transport_ = Transport::Polling;
  std::uint64_t requests_ = 0;
  bool open_ = false;
  bool done_ = false;
  bool leaving_ = false;
  bool pollRunning_ = false;
  bool pollPaused_ = false;
  bool writing_ = false;
  bool writePaused_ = false;
};

}  // namespace engine::net::io
