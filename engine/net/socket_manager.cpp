#include "engine/net/socket_manager.h"

#include <atomic>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/steady_timer.hpp>
#ifndef __EMSCRIPTEN__
#include <openssl/crypto.h>
#endif
#include <cmath>
#include <condition_variable>
#include <deque>
#include <limits>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <stdexcept>
#include <thread>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/frame_hooks.h"
#include "engine/log.h"
#include "engine/net/eio_session.h"
#include "engine/net/sio_codec.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace engine::net {

int AsInt32(const nlohmann::ordered_json& value) {
  if (value.is_number_integer()) {
    if (value.is_number_unsigned()) {
      auto u = value.get<std::uint64_t>();
      if (u > static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
        throw std::out_of_range("number out of int range: " + value.dump());
      return static_cast<int>(u);
    }
    auto i = value.get<std::int64_t>();
    if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max())
      throw std::out_of_range("number out of int range: " + value.dump());
    return static_cast<int>(i);
  }
  if (value.is_number_float()) {
    double d = std::nearbyint(value.get<double>());  // default rounding: to nearest, ties to even
    if (!(d >= std::numeric_limits<int>::min() && d <= std::numeric_limits<int>::max()))
      throw std::out_of_range("number out of int range: " + value.dump());
    return static_cast<int>(d);
  }
  throw std::invalid_argument("not a number: " + value.dump());
}

namespace {

namespace asio = boost::asio;
std::atomic<int> liveIoThreads{0};

// What the io thread hands to the main thread, in arrival order.
struct Delivery {
  enum class Kind { Connect, Disconnect, Event, Dropped } kind;
  std::string text;  // socket id, disconnect reason or event name
  nlohmann::ordered_json payload;
  bool recovered = false;  // Connect: the server restored the previous session
  std::uint64_t epoch = 0; // Connect: the session count after it; Dropped: how many messages
};

// The only state both threads touch. The main thread takes everything queued in one go, once a
// frame; the io thread wakes it only when it is blocked in WaitForEvents (tools), never per packet
// for the game, which does not wait.
struct Mailbox {
  std::mutex mutex;
  std::condition_variable arrived;
  std::vector<Delivery> queue;
  int waiting = 0;        // threads blocked in WaitForEvents
  bool accepting = true;  // false once the main thread stops listening
  std::atomic<int> transport{0};  // 0 none, 1 polling, 2 websocket

  void Push(Delivery d) {
    bool wake;
    {
      std::lock_guard lock(mutex);
      if (!accepting) return;
      queue.push_back(std::move(d));
      wake = waiting > 0;
    }
    if (wake) arrived.notify_all();
  }
};

// The manager's state on the io thread: the current Engine.IO session, the Socket.IO connection
// on top of it and the reconnection schedule.
class Core final : public io::EioSession::Listener {
 public:
  Core(std::string url, SocketManager::Options options, std::shared_ptr<Mailbox> mailbox)
      : options_(std::move(options)),
        mailbox_(std::move(mailbox)),
        work_(asio::make_work_guard(io_)),
        reconnectTimer_(io_),
        connectTimer_(io_),
        random_(std::random_device{}()) {
    std::string error;
    if (auto parsed = wire::ParseUrl(url, error)) {
      url_ = std::move(*parsed);
    } else {
      LogError("socket.io: cannot use the server address '" + url + "': " + error);
    }
#ifndef __EMSCRIPTEN__  // in a page the browser makes and checks TLS connections itself
    if (url_ && url_->tls) {
      tls_ = std::make_unique<asio::ssl::context>(asio::ssl::context::tls_client);
      boost::system::error_code ec;
      tls_->set_default_verify_paths(ec);
      if (ec) LogWarning("socket.io: no system certificates: " + ec.message());
      if (!options_.caFile.empty()) {
        tls_->load_verify_file(options_.caFile, ec);
        if (ec) LogError("socket.io: cannot read certificates from " + options_.caFile + ": " + ec.message());
      }
      tls_->set_verify_mode(options_.verifyCertificates ? asio::ssl::verify_peer : asio::ssl::verify_none);
    }
#endif
  }

  asio::io_context& io() { return io_; }
  bool usable() const { return url_.has_value(); }

  // Runs what is ready without waiting (a page has no thread to spare); false once all is done.
  bool Poll() {
    try {
      io_.poll();
    } catch (const std::exception& e) {
      LogError(std::string("socket.io: unexpected error in the network handlers: ") + e.what());
    }
    return !io_.stopped();
  }

  // The first connection attempt, queued for whoever runs the io_context.
  void Begin() {
    if (url_) asio::post(io_, [this] { Attempt(); });
  }

  // The io thread's whole life.
  void Run() {
    Begin();
    for (;;) {
      try {
        io_.run();
        return;
      } catch (const std::exception& e) {
        // Nothing should escape the handlers; if something does, keep the thread serving.
        LogError(std::string("socket.io: unexpected error on the network thread: ") + e.what());
      }
    }
  }

  // `epoch` is the server session the main thread knew of when the message was made; a message
  // for a session that has since ended without recovery is dropped, never sent into a new one.
  void Emit(std::string packet, std::uint64_t epoch) {
    if (closing_ || kicked_) return;
    if (epoch != epoch_) {
      mailbox_->Push({Delivery::Kind::Dropped, "", {}, false, 1});
      return;
    }
    if (connected_ && session_)
      session_->SendMessage(std::move(packet));
    else
      pending_.push_back(std::move(packet));
  }

  // Skips the wait before the next attempt (a player's Retry). Nothing while connected or trying.
  void ReconnectNow() {
    if (closing_ || kicked_ || connected_ || session_ || !url_) return;
    reconnectTimer_.cancel();
    attempts_ = 0;
    Attempt();
  }

  // Closes the connection cleanly now, as a lost one (the page is about to be frozen: the server
  // should not wait for its ping time-out to see the player gone). The reconnection follows as
  // after any loss, or at once through ReconnectNow().
  void Suspend() {
    if (closing_ || kicked_ || !session_) return;
    session_->Abort();
    OnClosed("transport close", "the page was put to sleep");
  }

  void Shutdown() {
    if (closing_) return;
    closing_ = true;
    reconnectTimer_.cancel();
    connectTimer_.cancel();
    pending_.clear();
    if (session_) {
      if (connected_)
        session_->Leave(std::string(1, '0' + static_cast<int>(wire::SioType::Disconnect)), kLeaveDeadline);
      else
        session_->Abort();
      session_.reset();
    }
    connected_ = false;
    mailbox_->transport = 0;
    work_.reset();  // the thread ends once the goodbye is done
  }

  // --- EioSession::Listener ---

  // Joins the default namespace. With a session the server can restore, the connect packet names
  // it and the offset of the last event seen, so the server sends the missed ones after its ack.
  void OnOpen() override {
    if (!pid_) {
      session_->SendMessage("0");
      return;
    }
    nlohmann::ordered_json auth = nlohmann::ordered_json::object();
    auth["pid"] = *pid_;
    if (offset_) auth["offset"] = *offset_;
    session_->SendMessage("0" + auth.dump());
  }

  void OnTransport(const char* name) override {
    mailbox_->transport = std::string_view(name) == "websocket" ? 2 : 1;
  }

  void OnMessage(std::string_view text) override {
    std::string error;
    auto packet = wire::ParseSioPacket(text, error);
    if (!packet) {
      LogWarning("socket.io: dropped a malformed packet (" + error + "): " + wire::Excerpt(text));
      return;
    }
    if (packet->nsp != "/") {
      LogWarning("socket.io: dropped a packet for namespace " + wire::Excerpt(packet->nsp));
      return;
    }
    switch (packet->type) {
      case wire::SioType::Connect: {
        if (connected_) {
          LogWarning("socket.io: dropped a second connect packet");
          return;
        }
        connected_ = true;
        attempts_ = 0;
        connectTimer_.cancel();
        std::string sid = packet->data["sid"].get<std::string>();
        const auto& pid = packet->data.contains("pid") ? packet->data["pid"] : nlohmann::ordered_json();
        bool recovered = pid_ && pid.is_string() && pid.get<std::string>() == *pid_;
        // A new server session after an earlier one: what was meant for the old one is void.
        bool newSession = !recovered && everConnected_;
        if (!recovered) offset_.reset();
        if (newSession) ++epoch_;
        if (pid.is_string())
          pid_ = pid.get<std::string>();
        else
          pid_.reset();  // the server keeps no sessions
        everConnected_ = true;
        LogInfo("socket.io: connected as " + sid + (recovered ? " (session recovered)" : ""));
        mailbox_->Push({Delivery::Kind::Connect, std::move(sid), pid_.has_value(), recovered, epoch_});
        if (recovered)
          for (auto& event : early_) mailbox_->Push(std::move(event));
        else if (!early_.empty())
          LogWarning("socket.io: dropped events sent before a connection that restored nothing");
        early_.clear();
        if (newSession && !pending_.empty()) {
          LogWarning("socket.io: dropped " + std::to_string(pending_.size()) +
                     " message(s) made for a session the server no longer has");
          mailbox_->Push({Delivery::Kind::Dropped, "", {}, false, pending_.size()});
        } else {
          for (auto& p : pending_) session_->SendMessage(std::move(p));
        }
        pending_.clear();
        return;
      }
      case wire::SioType::Disconnect:
        if (!connected_) return;
        LogInfo("socket.io: the server disconnected this client");
        connected_ = false;
        kicked_ = true;  // the server meant it: do not come back on our own
        connectTimer_.cancel();
        pending_.clear();
        mailbox_->Push({Delivery::Kind::Disconnect, "io server disconnect", {}});
        session_->Leave("", kLeaveDeadline);
        session_.reset();
        mailbox_->transport = 0;
        return;
      case wire::SioType::Event: {
        // A server restoring a session sends the missed events before its connect ack; they are
        // held and delivered right after the connection, as the standard client does.
        if (!connected_ && (!pid_ || early_.size() >= kMaxEarlyEvents)) {
          LogWarning("socket.io: dropped an event that came before the connection: " + wire::Excerpt(text));
          return;
        }
        auto& array = packet->data;
        // With sessions on, the server appends each event's offset as its last argument; it is
        // remembered for the next connect packet and not shown to the handlers.
        if (pid_ && array.size() > 1 && array.back().is_string()) {
          offset_ = array.back().get<std::string>();
          array.erase(array.size() - 1);
        }
        std::string name = array[0].get<std::string>();
        nlohmann::ordered_json payload = array.size() > 1 ? std::move(array[1]) : nlohmann::ordered_json();
        Delivery event{Delivery::Kind::Event, std::move(name), std::move(payload)};
        if (connected_)
          mailbox_->Push(std::move(event));
        else
          early_.push_back(std::move(event));
        return;
      }
      case wire::SioType::ConnectError: {
        std::string message = packet->data.is_object() && packet->data.contains("message")
                                  ? packet->data["message"].dump()
                                  : packet->data.dump();
        LogError("socket.io: the server refused the connection: " + wire::Excerpt(message));
        connectTimer_.cancel();
        session_->Abort();
        session_.reset();
        mailbox_->transport = 0;
        ScheduleReconnect();
        return;
      }
      case wire::SioType::Ack:
        return;  // this client never asks for acknowledgements
      case wire::SioType::BinaryEvent:
      case wire::SioType::BinaryAck:
        LogWarning("socket.io: dropped a binary event (not used by this game): " + wire::Excerpt(text));
        skipAttachments_ += packet->attachments;
        return;
    }
  }

  void OnBinary() override {
    if (skipAttachments_ > 0)
      --skipAttachments_;
    else
      LogWarning("socket.io: dropped an unexpected binary message");
  }

  void OnClosed(const std::string& reason, const std::string& detail) override {
    session_.reset();
    connectTimer_.cancel();
    mailbox_->transport = 0;
    skipAttachments_ = 0;
    if (connected_) {
      LogWarning("socket.io: connection lost (" + reason + "): " + detail);
      connected_ = false;
      mailbox_->Push({Delivery::Kind::Disconnect, reason, {}});
    } else {
      LogWarning("socket.io: connection attempt failed: " + detail);
    }
    if (!closing_ && !kicked_) ScheduleReconnect();
  }

 private:
  static constexpr std::chrono::milliseconds kLeaveDeadline{1000};
  static constexpr size_t kMaxEarlyEvents = 10000;  // missed events held for one restoring connection

  void Attempt() {
    if (closing_ || kicked_) return;
    early_.clear();
    session_ = std::make_shared<io::EioSession>(io_, tls_.get(), *url_, options_.upgrade, *this);
    session_->Start();
    connectTimer_.expires_after(std::chrono::milliseconds(options_.timeoutMs));
    connectTimer_.async_wait([this](boost::system::error_code ec) {
      if (ec || connected_ || !session_) return;
      LogWarning("socket.io: connection attempt timed out");
      session_->Abort();
      session_.reset();
      mailbox_->transport = 0;
      ScheduleReconnect();
    });
  }

  // Exponential backoff with jitter: 1000 ms doubling up to 5000 ms, each moved by up to half.
  std::chrono::milliseconds NextDelay() {
    double base = options_.reconnectionDelayMs * std::pow(2.0, std::min(attempts_, 30));
    ++attempts_;
    base = std::min(base, static_cast<double>(options_.reconnectionDelayMaxMs));
    std::uniform_real_distribution<double> spread(-options_.randomizationFactor, options_.randomizationFactor);
    double delay = std::min(base * (1.0 + spread(random_)), static_cast<double>(options_.reconnectionDelayMaxMs));
    return std::chrono::milliseconds(static_cast<long long>(std::max(delay, 0.0)));
  }

  void ScheduleReconnect() {
    if (closing_ || kicked_) return;
    auto delay = NextDelay();
    LogInfo("socket.io: reconnecting in " + std::to_string(delay.count()) + " ms");
    reconnectTimer_.expires_after(delay);
    reconnectTimer_.async_wait([this](boost::system::error_code ec) {
      if (!ec) Attempt();
    });
  }

  asio::io_context io_;
  SocketManager::Options options_;
  std::shared_ptr<Mailbox> mailbox_;
  asio::executor_work_guard<asio::io_context::executor_type> work_;
  std::optional<wire::Url> url_;
#ifdef __EMSCRIPTEN__
  struct NoTls {  // the browser makes and checks TLS connections itself
    asio::ssl::context* get() const { return nullptr; }
  } tls_;
#else
  std::unique_ptr<asio::ssl::context> tls_;
#endif
  std::shared_ptr<io::EioSession> session_;
  asio::steady_timer reconnectTimer_;
  asio::steady_timer connectTimer_;
  std::mt19937 random_;
  std::deque<std::string> pending_;  // emitted while disconnected
  std::vector<Delivery> early_;      // events of a restoring connection that came before its ack
  std::optional<std::string> pid_;     // the server's private session id, while it keeps sessions
  std::optional<std::string> offset_;  // the last event's offset in that session
  std::uint64_t epoch_ = 0;            // server sessions begun after the first
  bool everConnected_ = false;
  int attempts_ = 0;
  int skipAttachments_ = 0;
  bool connected_ = false;
  bool closing_ = false;
  bool kicked_ = false;
};

#ifdef __EMSCRIPTEN__
// A page has one thread: every manager's network work runs between frames, until its goodbye
// to the server is done (what the io thread's life is on the desktop).
std::vector<std::shared_ptr<Core>> running;  // every manager's network work, until it ends
void RunBetweenFrames(std::shared_ptr<Core> core) {
  static FrameHookId hook = 0;
  core->Begin();
  running.push_back(std::move(core));
  if (hook) return;
  hook = AddBetweenFramesHook([] {
    auto now = running;  // a handler may start another manager
    for (auto& c : now) {
      if (c->Poll()) continue;
      std::erase(running, c);
      --liveIoThreads;
    }
  });
}
}  // namespace
}  // namespace engine::net

// The page (tools/web/hidden_tab.js): the network is back (the browser's `online` event, a page
// that wakes up), so a connection waiting out its back-off tries again at once.
extern "C" EMSCRIPTEN_KEEPALIVE void janken_network_retry_now() {
  for (auto& c : engine::net::running) {
    c->ReconnectNow();
    c->Poll();
  }
}
// The page is about to be frozen (no timers either): every connection is closed cleanly now.
extern "C" EMSCRIPTEN_KEEPALIVE void janken_network_suspend() {
  for (auto& c : engine::net::running) {
    c->Suspend();
    c->Poll();
  }
}

namespace engine::net {
namespace {
#endif

}  // namespace

// The manager's main-thread half. Shared with its frame hook so that a handler may destroy the
// manager while its events are being delivered.
struct SocketManager::Front {
  std::shared_ptr<Mailbox> mailbox = std::make_shared<Mailbox>();
  std::shared_ptr<Core> core;
  ConnectHandler onConnect;
  DisconnectHandler onDisconnect;
  std::unordered_map<std::string, EventHandler> handlers;
  std::function<void(const std::string&, const nlohmann::ordered_json&)> onAny;
  std::function<void(int)> onDropped;
  std::string id;
  std::uint64_t epoch = 0;
  bool connected = false;
  bool recovered = false;
  bool keepsSessions = false;
  bool left = false;       // Disconnect() was called
  bool destroyed = false;  // the manager is gone; deliver nothing more
  bool delivering = false;
  std::vector<Delivery> batch;  // what Deliver() is handing out, taken from the mailbox at once
  size_t next = 0;              // the delivery being handled
  FrameHookId hook = 0;

  void Stop() {
    if (!core) return;
    asio::post(core->io(), [c = core.get()] { c->Shutdown(); });
    core.reset();
  }

  void Deliver() {
    if (delivering) return;  // a handler asked for delivery again: the outer loop goes on
    delivering = true;
    {
      // Only what is queued now, so a flood cannot hold the frame forever.
      std::lock_guard lock(mailbox->mutex);
      if (batch.empty()) {
        batch.swap(mailbox->queue);
      } else {  // Disconnect() left its event here
        for (auto& d : mailbox->queue) batch.push_back(std::move(d));
        mailbox->queue.clear();
      }
    }
    for (next = 0; next < batch.size() && !destroyed; ++next) {
      Delivery d = std::move(batch[next]);  // a handler may add to the batch (Disconnect)
      try {
        switch (d.kind) {
          case Delivery::Kind::Connect:
            id = d.text;
            connected = true;
            recovered = d.recovered;
            keepsSessions = d.payload.is_boolean() && d.payload.get<bool>();
            epoch = d.epoch;
            if (auto h = onConnect) h();
            break;
          case Delivery::Kind::Disconnect:
            id.clear();
            connected = false;
            if (auto h = onDisconnect) h(d.text);
            break;
          case Delivery::Kind::Event:
            if (auto it = handlers.find(d.text); it != handlers.end()) {
              auto h = it->second;  // the handler may replace itself
              h(d.payload);
            } else if (auto any = onAny) {
              any(d.text, d.payload);
            }
            break;
          case Delivery::Kind::Dropped:
            if (auto h = onDropped) h(static_cast<int>(d.epoch));
            break;
        }
      } catch (const std::exception& e) {
        LogError("socket.io: the handler of '" + d.text + "' failed: " + e.what());
      } catch (...) {
        LogError("socket.io: the handler of '" + d.text + "' failed");
      }
    }
    batch.clear();
    delivering = false;
  }

  // Disconnect(): what is queued and not delivered yet is dropped; the disconnect event comes next.
  void DropUndelivered() {
    {
      std::lock_guard lock(mailbox->mutex);
      mailbox->accepting = false;
      mailbox->queue.clear();
    }
    if (delivering) batch.erase(batch.begin() + static_cast<std::ptrdiff_t>(std::min(next + 1, batch.size())), batch.end());
    else batch.clear();
  }
};

SocketManager::SocketManager(std::string url) : SocketManager(std::move(url), Options{}) {}

SocketManager::SocketManager(std::string url, Options options) : front_(std::make_shared<Front>()) {
  auto core = std::make_shared<Core>(std::move(url), std::move(options), front_->mailbox);
  front_->core = core;
  front_->hook = AddBetweenFramesHook([weak = std::weak_ptr<Front>(front_)] {
    if (auto front = weak.lock()) front->Deliver();
  });
  ++liveIoThreads;  // counted before it starts, so that a test never sees it missing
#ifdef __EMSCRIPTEN__
  RunBetweenFrames(std::move(core));
#else
  try {
    std::thread([core = std::move(core)]() mutable {
      core->Run();
      core.reset();
      // OpenSSL keeps error and random state per thread, freed as the thread ends; freed here,
      // a thread counted as ended holds nothing more (the game may exit right after).
      OPENSSL_thread_stop();
      --liveIoThreads;
    }).detach();
  } catch (...) {
    --liveIoThreads;
    RemoveBetweenFramesHook(front_->hook);
    throw;
  }
#endif
}

SocketManager::~SocketManager() {
  RemoveBetweenFramesHook(front_->hook);
  front_->destroyed = true;
  {
    std::lock_guard lock(front_->mailbox->mutex);
    front_->mailbox->accepting = false;
    front_->mailbox->queue.clear();
  }
  front_->Stop();
}

void SocketManager::OnConnect(ConnectHandler handler) { front_->onConnect = std::move(handler); }
void SocketManager::OnDisconnect(DisconnectHandler handler) { front_->onDisconnect = std::move(handler); }
void SocketManager::On(std::string event, EventHandler handler) {
  front_->handlers[std::move(event)] = std::move(handler);
}

void SocketManager::OnDropped(std::function<void(int count)> handler) { front_->onDropped = std::move(handler); }

void SocketManager::OnAny(
    std::function<void(const std::string& event, const nlohmann::ordered_json& payload)> handler) {
  front_->onAny = std::move(handler);
}

void SocketManager::Emit(std::string_view event, const nlohmann::ordered_json& payload) {
  if (front_->left || !front_->core || !front_->core->usable()) return;
  std::string packet;
  try {
    packet = wire::EncodeEvent(event, &payload);
  } catch (const nlohmann::json::exception& e) {
    LogError("socket.io: cannot send '" + std::string(event) + "': " + e.what());
    return;
  }
  asio::post(front_->core->io(), [c = front_->core.get(), p = std::move(packet), e = front_->epoch]() mutable {
    c->Emit(std::move(p), e);
  });
}

void SocketManager::Emit(std::string_view event) {
  if (front_->left || !front_->core || !front_->core->usable()) return;
  std::string packet;
  try {
    packet = wire::EncodeEvent(event, nullptr);
  } catch (const nlohmann::json::exception& e) {
    LogError("socket.io: cannot send '" + std::string(event) + "': " + e.what());
    return;
  }
  asio::post(front_->core->io(), [c = front_->core.get(), p = std::move(packet), e = front_->epoch]() mutable {
    c->Emit(std::move(p), e);
  });
}

void SocketManager::ReconnectNow() {
  if (front_->left || !front_->core) return;
  asio::post(front_->core->io(), [c = front_->core.get()] { c->ReconnectNow(); });
}

const std::string& SocketManager::Id() const { return front_->id; }
bool SocketManager::IsConnected() const { return front_->connected; }
bool SocketManager::Recovered() const { return front_->recovered; }
bool SocketManager::ServerKeepsSessions() const { return front_->keepsSessions; }

std::string SocketManager::TransportName() const {
  switch (front_->mailbox->transport.load()) {
    case 1:
      return "polling";
    case 2:
      return "websocket";
    default:
      return "";
  }
}

void SocketManager::Disconnect() {
  if (front_->left) return;
  front_->left = true;
  front_->DropUndelivered();
  if (front_->connected) front_->batch.push_back({Delivery::Kind::Disconnect, "io client disconnect", {}});
  front_->Stop();
}

void SocketManager::DeliverEvents() {
  auto front = front_;  // a handler may destroy this manager
  front->Deliver();
}

bool SocketManager::WaitForEvents(std::chrono::milliseconds timeout) const {
  if (!front_->batch.empty()) return true;  // the disconnect event of Disconnect()
  auto& mailbox = *front_->mailbox;
  std::unique_lock lock(mailbox.mutex);
  ++mailbox.waiting;
  bool arrived = mailbox.arrived.wait_for(lock, timeout, [&] { return !mailbox.queue.empty(); });
  --mailbox.waiting;
  return arrived;
}

int SocketManager::LiveIoThreads() { return liveIoThreads.load(); }

bool SocketManager::WaitForIoThreads(std::chrono::milliseconds timeout) {
  auto giveUp = std::chrono::steady_clock::now() + timeout;
  while (liveIoThreads.load() > 0) {
    if (std::chrono::steady_clock::now() >= giveUp) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace engine::net
