/*
 * Carries one Engine.IO session: it shakes hands over long-polling, then moves packets between an
 * outbox, the server and a listener, and switches to WebSocket when that is wanted and offered.
 * Run does the handshake and starts separate coroutines for reading, writing and upgrading. They
 * share plain flags without a lock, so io_ has to run them one at a time. Timers serve as signals:
 * a coroutine sleeps on one and others cancel it to wake it. A session ends through Fail, which
 * tells the listener, through Abort, which is silent, or through Leave, which sends the outbox
 * first.
 */
#include "engine/net/eio_session.h"

#include <algorithm>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/http/verb.hpp>
#include <stdexcept>

#include "engine/log.h"

namespace engine::net::io {

using asio::use_awaitable;
using boost::beast::http::verb;

// Polling and sending have a connection each, so a send need not wait for a poll the server is
// holding open. The connections are built from url_, so url_ must be declared before them.
EioSession::EioSession(asio::io_context& io, asio::ssl::context* tls, wire::Url url, bool upgrade,
                       Listener& listener)
    : io_(io),
      url_(std::move(url)),
      upgrade_(upgrade),
      listener_(&listener),
      poll_(MakeHttpConnection(io, tls, url_)),
      send_(MakeHttpConnection(io, tls, url_)),
      ws_(MakeWsConnection(io, tls, url_)),
      watchdog_(io),
      wake_(io),
      idle_(io),
      probe_(io),
      deadline_(io) {}

EioSession::~EioSession() = default;

// The coroutine gets its own shared pointer, so the session must already be owned by one.
void EioSession::Start() { asio::co_spawn(io_, Run(shared_from_this()), asio::detached); }

std::string EioSession::Target(const char* transport) {
  return wire::EngineTarget(url_, transport, open_ ? handshake_.sid : "", ++requests_);
}

// The timer never runs out by itself; a cancel ends the wait and its error is swallowed. A cancel
// with nobody waiting is lost, so callers test their condition in a loop right before waiting.
asio::awaitable<void> EioSession::Wait(asio::steady_timer& timer) {
  timer.expires_at(asio::steady_timer::time_point::max());
  boost::system::error_code ec;
  co_await timer.async_wait(asio::redirect_error(use_awaitable, ec));
}

asio::awaitable<void> EioSession::Run(std::shared_ptr<EioSession> self) {
  try {
    auto res = co_await poll_->Request(verb::get, Target("polling"), "");
    // Abort or Leave may have run during the wait, so done_ is tested again after each one.
    if (done_) co_return;
    if (res.status != 200)
      throw std::runtime_error("handshake answered HTTP " + std::to_string(res.status) + ": " +
                               wire::Excerpt(res.body));
    auto packets = wire::SplitPayload(res.body);
    if (packets[0].empty() || packets[0][0] != static_cast<char>(wire::EioType::Open))
      throw std::runtime_error("handshake without an open packet: " + wire::Excerpt(res.body));
    std::string error;
    auto handshake = wire::ParseHandshake(packets[0].substr(1), error);
    if (!handshake) throw std::runtime_error("handshake: " + error + ": " + wire::Excerpt(res.body));
    handshake_ = std::move(*handshake);
    open_ = true;
    ArmWatchdog();
    if (listener_) listener_->OnTransport("polling");
    // listener_ is tested afresh for each call, since a callback may have called Abort or Leave,
    // which clear it.
    if (listener_) listener_->OnOpen();
    // The handshake answer may carry more packets; they are handled after OnOpen so the listener
    // hears of the opening first.
    for (size_t i = 1; i < packets.size() && !done_; ++i) OnPacket(packets[i]);
    if (done_) co_return;
    asio::co_spawn(io_, WriteLoop(self), asio::detached);
    asio::co_spawn(io_, PollLoop(self), asio::detached);
    bool offered = std::find(handshake_.upgrades.begin(), handshake_.upgrades.end(), "websocket") !=
                   handshake_.upgrades.end();
    if (upgrade_ && offered) asio::co_spawn(io_, Upgrade(self), asio::detached);
  } catch (const std::exception& e) {
    Fail("transport error", e.what());
  }
}

// The parameter keeps the session alive while the coroutine runs.
asio::awaitable<void> EioSession::PollLoop(std::shared_ptr<EioSession> /*self*/) {
  pollRunning_ = true;
  try {
    while (!done_ && !pollPaused_ && transport_ == Transport::Polling) {
      auto res = co_await poll_->Request(verb::get, Target("polling"), "");
      if (done_) break;
      if (res.status != 200) {
        Fail("transport error", "poll answered HTTP " + std::to_string(res.status) + ": " + wire::Excerpt(res.body));
        break;
      }
      for (auto packet : wire::SplitPayload(res.body)) {
        if (done_) break;
        OnPacket(packet);
      }
    }
  } catch (const std::exception& e) {
    Fail("transport error", std::string("poll failed: ") + e.what());
  }
  // Cleared before the cancel, because Upgrade wakes on idle_ and looks at this flag.
  pollRunning_ = false;
  idle_.cancel();
}

// The limit is inclusive: a packet of exactly maxPayload bytes passes. On true the caller must
// discard the packet.
bool EioSession::Oversized(const std::string& packet) const {
  if (static_cast<std::int64_t>(packet.size()) <= handshake_.maxPayload) return false;
  // The server would end the whole session over it; losing this one message is the lesser harm.
  LogError("socket.io: dropped an outgoing message of " + std::to_string(packet.size()) +
           " bytes, over the server's limit of " + std::to_string(handshake_.maxPayload));
  return true;
}

// Joins whole packets while they fit. With a limit of 100, packets of 60 and 39 bytes go together,
// since the separator makes it exactly 100; 60 and 40 go separately. The result is empty when
// every packet was oversized.
std::string EioSession::TakeBatch() {
  std::string body;
  while (!outbox_.empty()) {
    std::string& next = outbox_.front();
    auto size = static_cast<std::int64_t>(next.size());
    if (Oversized(next)) {
      outbox_.pop_front();
      continue;
    }
    std::int64_t grown = static_cast<std::int64_t>(body.size()) + (body.empty() ? 0 : 1) + size;
    if (!body.empty() && grown > handshake_.maxPayload) break;
    if (!body.empty()) body += wire::kRecordSeparator;
    body += next;
    outbox_.pop_front();
  }
  return body;
}

// The parameter keeps the session alive while the coroutine runs.
asio::awaitable<void> EioSession::WriteLoop(std::shared_ptr<EioSession> /*self*/) {
  try {
    while (!done_) {
      if (outbox_.empty() || writePaused_) {
        if (leaving_ && outbox_.empty()) break;
        co_await Wait(wake_);
        continue;
      }
      // Stays true across the request, so Upgrade can tell that a send is still in flight.
      writing_ = true;
      if (transport_ == Transport::Polling) {
        std::string body = TakeBatch();
        if (!body.empty()) {
          auto res = co_await send_->Request(verb::post, Target("polling"), std::move(body));
          if (!done_ && res.status != 200) {
            writing_ = false;
            Fail("transport error", "send answered HTTP " + std::to_string(res.status) + ": " +
                                        wire::Excerpt(res.body));
            co_return;
          }
        }
      } else {
        // Over WebSocket each packet is a message of its own, with no batching or separator.
        std::string packet = std::move(outbox_.front());
        outbox_.pop_front();
        if (!Oversized(packet)) co_await ws_->Write(std::move(packet));
      }
      writing_ = false;
      idle_.cancel();
    }
    if (leaving_ && !done_) {
      // The goodbye goes out only after everything before it has been delivered: the server handles
      // a Socket.IO disconnect a tick later than a transport close that came in the same request.
      if (transport_ == Transport::WebSocket)
        co_await ws_->CloseGracefully();
      else
        co_await send_->Request(verb::post, Target("polling"), std::string(1, static_cast<char>(wire::EioType::Close)));
      // Set directly rather than through Fail, since Leave has already dropped the listener.
      done_ = true;
      CloseAll();
    }
  } catch (const std::exception& e) {
    writing_ = false;
    idle_.cancel();
    Fail("transport error", std::string("send failed: ") + e.what());
  }
}

asio::awaitable<void> EioSession::Upgrade(std::shared_ptr<EioSession> self) {
  // Tells the handler below which way to recover: before the switch the session returns to
  // polling, after it a failure ends the session.
  bool switched = false;
  try {
    // The server gives an upgrade 10 s; so do we, then carry on with polling.
    probe_.expires_after(std::chrono::seconds(10));
    // The weak pointer keeps a pending timer from holding the session alive. The transport test
    // stops a late expiry from closing a socket already in use.
    probe_.async_wait([weak = weak_from_this()](boost::system::error_code ec) {
      if (auto s = weak.lock(); s && !ec && s->transport_ == Transport::Polling) s->ws_->Close();
    });
    co_await ws_->Connect(Target("websocket"));
    if (done_) co_return;
    // The first character is the packet type: 2 is a ping, 3 its pong, and the 5 sent further down
    // commits the upgrade.
    co_await ws_->Write("2probe");
    bool binary = false;
    std::string answer = co_await ws_->Read(binary);
    if (done_) co_return;
    if (leaving_) throw std::runtime_error("leaving");
    if (binary || answer != "3probe") throw std::runtime_error("unexpected probe answer: " + wire::Excerpt(answer));
    // Let the last poll and send finish over HTTP (the server answers the poll with a noop), so that
    // nothing is in flight on the old transport when the switch is made.
    pollPaused_ = true;
    // Queue still accepts packets during the pause; they stay in the outbox and leave over
    // whichever transport comes next.
    writePaused_ = true;
    while (!done_ && (pollRunning_ || writing_)) co_await Wait(idle_);
    if (done_) co_return;
    co_await ws_->Write("5");
    if (done_) co_return;
    probe_.cancel();
    switched = true;
    // The writer picks its route from transport_ on each pass, so this changes before the writer
    // is let go.
    transport_ = Transport::WebSocket;
    writePaused_ = false;
    wake_.cancel();
    poll_->Close();
    send_->Close();
    if (listener_) listener_->OnTransport("websocket");
    // Started only now because Upgrade itself read the probe answer from this socket.
    asio::co_spawn(io_, WsReadLoop(self), asio::detached);
  } catch (const std::exception& e) {
    if (done_) co_return;
    if (switched) {
      Fail("transport error", e.what());
      co_return;
    }
    LogInfo(std::string("socket.io: no WebSocket upgrade, staying on long-polling: ") + e.what());
    probe_.cancel();
    ws_->Close();
    pollPaused_ = false;
    writePaused_ = false;
    wake_.cancel();
    // A poll still in flight sees the pause lifted and carries on; starting another beside it
    // would run two polls at once.
    if (!pollRunning_ && !leaving_) asio::co_spawn(io_, PollLoop(self), asio::detached);
  }
}

// The parameter keeps the session alive while the coroutine runs.
asio::awaitable<void> EioSession::WsReadLoop(std::shared_ptr<EioSession> /*self*/) {
  try {
    while (!done_) {
      bool binary = false;
      std::string message = co_await ws_->Read(binary);
      if (done_) break;
      if (binary) {
        if (listener_) listener_->OnBinary();
      } else {
        OnPacket(message);
      }
    }
  } catch (const std::exception& e) {
    // When our own CloseAll broke the read, done_ is already set and Fail does nothing.
    Fail("transport close", e.what());
  }
}

void EioSession::OnPacket(std::string_view packet) {
  if (packet.empty()) {
    LogWarning("socket.io: dropped an empty packet");
    return;
  }
  switch (packet[0]) {
    case static_cast<char>(wire::EioType::Close):
      Fail("transport close", "the server closed the session");
      return;
    case static_cast<char>(wire::EioType::Ping):
      Queue("3" + std::string(packet.substr(1)));
      // Only a ping restarts the watchdog; ordinary messages do not put off the time-out.
      ArmWatchdog();
      return;
    case static_cast<char>(wire::EioType::Message):
      if (listener_) listener_->OnMessage(packet.substr(1));
      return;
    case static_cast<char>(wire::EioType::Pong):
    case static_cast<char>(wire::EioType::Upgrade):
    case static_cast<char>(wire::EioType::Noop):
      return;
    case 'b':  // a base64 binary message over polling
      if (listener_) listener_->OnBinary();
      return;
    default:
      LogWarning("socket.io: dropped a malformed transport packet: " + wire::Excerpt(packet));
      return;
  }
}

// Packets queued before the handshake wait in the outbox until WriteLoop starts; after the end
// they are dropped.
void EioSession::Queue(std::string packet) {
  if (done_) return;
  outbox_.push_back(std::move(packet));
  wake_.cancel();
}

void EioSession::SendMessage(std::string text) { Queue("4" + text); }

void EioSession::ArmWatchdog() {
  // An interval of 25000 and a time-out of 20000 allow 45 s between pings. Setting a new expiry
  // cancels the previous wait, whose handler then returns on its error.
  watchdog_.expires_after(std::chrono::milliseconds(handshake_.pingInterval + handshake_.pingTimeout));
  watchdog_.async_wait([weak = weak_from_this()](boost::system::error_code ec) {
    if (ec) return;  // re-armed or closed
    if (auto s = weak.lock()) s->Fail("ping timeout", "no heartbeat from the server in time");
  });
}

// Callers set done_ first, so the coroutines woken by these cancels see it and stop.
void EioSession::CloseAll() {
  watchdog_.cancel();
  wake_.cancel();
  idle_.cancel();
  probe_.cancel();
  deadline_.cancel();
  poll_->Close();
  send_->Close();
  ws_->Close();
}

void EioSession::Fail(const std::string& reason, const std::string& detail) {
  if (done_) return;
  // OnClosed may release the last outside reference, so this one holds the session until the call
  // returns.
  auto keep = shared_from_this();
  done_ = true;
  CloseAll();
  // Clearing listener_ before the call means it hears of the end at most once.
  if (auto* listener = std::exchange(listener_, nullptr)) listener->OnClosed(reason, detail);
}

void EioSession::Abort() {
  // Cleared even when the session is already over, so no later callback reaches the listener.
  listener_ = nullptr;
  if (done_) return;
  done_ = true;
  CloseAll();
}

void EioSession::Leave(std::string lastMessage, std::chrono::milliseconds deadline) {
  listener_ = nullptr;
  if (done_) return;
  // Without a finished handshake there is no session on record to say goodbye to.
  if (!open_) {
    Abort();
    return;
  }
  if (!lastMessage.empty()) SendMessage(std::move(lastMessage));
  leaving_ = true;  // the writer sends the rest, then the close
  wake_.cancel();
  deadline_.expires_after(deadline);
  // The strong pointer keeps the session alive while the writer drains the outbox. If that
  // finishes in time, CloseAll cancels the timer and the pointer is released.
  deadline_.async_wait([keep = shared_from_this()](boost::system::error_code ec) {
    if (!ec) keep->Abort();
  });
}

}  // namespace engine::net::io
