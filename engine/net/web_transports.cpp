// The browser's own HTTP requests (fetch) and WebSocket, behind the same connection interfaces as
// the desktop's Beast transports, so the Engine.IO session above is the same code on both.
// The page's event loop delivers results between frames; each one wakes the waiting coroutine
// through a timer of the session's io_context. TLS, proxies and cookies are the browser's business.
#include <emscripten/fetch.h>
#include <emscripten/websocket.h>

#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <cstring>
#include <deque>
#include <memory>
#include <stdexcept>
#include <vector>
#include <boost/beast/http/verb.hpp>

#include "engine/net/transports.h"

namespace engine::net::io {
namespace {

using boost::system::error_code;
using boost::system::system_error;

// The same bound as the desktop's: the game's messages are a few kilobytes.
constexpr std::size_t kMaxMessage = 64u * 1024 * 1024;

std::string Origin(const wire::Url& url, bool websocket) {
  const char* scheme = websocket ? (url.tls ? "wss://" : "ws://") : (url.tls ? "https://" : "http://");
  return scheme + url.hostHeader();
}

// Something a callback completes and a coroutine waits for. The callback may come after the
// connection is gone, so it holds the waiter by shared pointer, never the connection.
struct Signal {
  explicit Signal(asio::io_context& io) : timer(io, asio::steady_timer::time_point::max()) {}
  void Raise() { timer.cancel(); }
  asio::steady_timer timer;
};

// Waits until `ready()` or `stopped()`; throws operation_aborted when stopped first.
template <class Ready, class Stopped>
asio::awaitable<void> WaitFor(Signal& signal, Ready ready, Stopped stopped) {
  while (!ready()) {
    if (stopped()) throw system_error(asio::error::operation_aborted);
    signal.timer.expires_at(asio::steady_timer::time_point::max());
    error_code ec;
    co_await signal.timer.async_wait(asio::redirect_error(asio::use_awaitable, ec));
  }
}

// --- HTTP ----------------------------------------------------------------------------------------

struct Exchange : Signal {
  using Signal::Signal;
  bool done = false;
  bool failed = false;
  HttpResult result;
  std::string body;  // kept alive while the browser sends it
  HttpRequestOptions options;
  std::vector<const char*> headers;
};

void FetchFinished(emscripten_fetch_t* fetch, bool ok) {
  auto* held = static_cast<std::shared_ptr<Exchange>*>(fetch->userData);
  auto& exchange = **held;
  exchange.done = true;
  exchange.result.status = fetch->status;
  // A fetch that never reached the server (network down, refused) reports status 0.
  exchange.failed = !ok && fetch->status == 0;
  if (fetch->data && fetch->numBytes > 0 && static_cast<std::size_t>(fetch->numBytes) <= kMaxMessage)
    exchange.result.body.assign(fetch->data, static_cast<std::size_t>(fetch->numBytes));
  else if (static_cast<std::size_t>(fetch->numBytes) > kMaxMessage)
    exchange.failed = true;
  exchange.Raise();
  delete held;
  emscripten_fetch_close(fetch);
}

class FetchConnection final : public HttpConnection {
 public:
  FetchConnection(asio::io_context& io, wire::Url url) : io_(io), origin_(Origin(url, false)) {}

  asio::awaitable<HttpResult> Request(boost::beast::http::verb verb, std::string target, std::string body,
                                      const HttpRequestOptions* given) override {
    if (closed_) throw system_error(asio::error::operation_aborted);
    auto exchange = std::make_shared<Exchange>(io_);
    exchange->body = std::move(body);
    current_ = exchange;

    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    bool withBody = verb != boost::beast::http::verb::get && verb != boost::beast::http::verb::head;
    auto method = boost::beast::http::to_string(verb);
    std::snprintf(attr.requestMethod, sizeof attr.requestMethod, "%.*s", static_cast<int>(method.size()), method.data());
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY | EMSCRIPTEN_FETCH_REPLACE;
    // The header texts live in the exchange, which outlives the fetch.
    if (given) exchange->options = *given;
    auto& headers = exchange->headers;
    if (withBody) headers.insert(headers.end(), {"Content-Type", exchange->options.contentType.c_str()});
    if (!exchange->options.authorization.empty())
      headers.insert(headers.end(), {"Authorization", exchange->options.authorization.c_str()});
    headers.push_back(nullptr);
    attr.requestHeaders = headers.data();
    if (withBody) {
      attr.requestData = exchange->body.data();
      attr.requestDataSize = exchange->body.size();
    }
    attr.onsuccess = [](emscripten_fetch_t* f) { FetchFinished(f, true); };
    attr.onerror = [](emscripten_fetch_t* f) { FetchFinished(f, false); };
    attr.userData = new std::shared_ptr<Exchange>(exchange);
    std::string url = origin_ + target;
    if (!emscripten_fetch(&attr, url.c_str())) {
      delete static_cast<std::shared_ptr<Exchange>*>(attr.userData);
      throw std::runtime_error("the browser refused the request to " + url);
    }

    co_await WaitFor(*exchange, [&] { return exchange->done; }, [&] { return closed_; });
    current_.reset();
    if (exchange->failed) throw std::runtime_error("the request to " + url + " failed");
    co_return std::move(exchange->result);
  }

  // The browser finishes what it was sending; its answer is thrown away.
  void Close() override {
    closed_ = true;
    if (auto pending = current_.lock()) pending->Raise();
  }

 private:
  asio::io_context& io_;
  std::string origin_;
  std::weak_ptr<Exchange> current_;
  bool closed_ = false;
};

// --- WebSocket -----------------------------------------------------------------------------------

struct Channel : Signal {
  using Signal::Signal;
  struct Message {
    std::string data;
    bool binary;
  };
  std::deque<Message> inbox;
  bool opened = false;
  bool ended = false;  // closed or failed; nothing more arrives
  std::string why;
};

// userData of the browser socket's callbacks; freed with the socket.
using HeldChannel = std::shared_ptr<Channel>;

EM_BOOL OnOpen(int, const EmscriptenWebSocketOpenEvent*, void* user) {
  auto& ch = **static_cast<HeldChannel*>(user);
  ch.opened = true;
  ch.Raise();
  return EM_TRUE;
}

EM_BOOL OnMessage(int, const EmscriptenWebSocketMessageEvent* e, void* user) {
  auto& ch = **static_cast<HeldChannel*>(user);
  std::size_t n = e->numBytes;
  if (e->isText && n > 0) --n;  // the browser hands text over with a terminating NUL
  if (n > kMaxMessage) {
    ch.ended = true;
    ch.why = "message too big";
  } else {
    ch.inbox.push_back({std::string(reinterpret_cast<const char*>(e->data), n), !e->isText});
  }
  ch.Raise();
  return EM_TRUE;
}

EM_BOOL OnError(int, const EmscriptenWebSocketErrorEvent*, void* user) {
  auto& ch = **static_cast<HeldChannel*>(user);
  ch.ended = true;
  if (ch.why.empty()) ch.why = "websocket error";
  ch.Raise();
  return EM_TRUE;
}

EM_BOOL OnClose(int, const EmscriptenWebSocketCloseEvent* e, void* user) {
  auto& ch = **static_cast<HeldChannel*>(user);
  ch.ended = true;
  if (ch.why.empty()) ch.why = "websocket closed (code " + std::to_string(e->code) + ")";
  ch.Raise();
  return EM_TRUE;
}

class BrowserWebSocket final : public WsConnection {
 public:
  BrowserWebSocket(asio::io_context& io, wire::Url url) : io_(io), origin_(Origin(url, true)) {}
  ~BrowserWebSocket() override { Release(); }

  asio::awaitable<void> Connect(std::string target) override {
    if (closed_) throw system_error(asio::error::operation_aborted);
    Release();
    channel_ = std::make_shared<Channel>(io_);
    std::string url = origin_ + target;
    EmscriptenWebSocketCreateAttributes attr;
    emscripten_websocket_init_create_attributes(&attr);
    attr.url = url.c_str();
    attr.protocols = nullptr;
    socket_ = emscripten_websocket_new(&attr);
    if (socket_ <= 0) {
      socket_ = 0;
      throw std::runtime_error("the browser refused a WebSocket to " + url);
    }
    held_ = new HeldChannel(channel_);
    emscripten_websocket_set_onopen_callback(socket_, held_, OnOpen);
    emscripten_websocket_set_onmessage_callback(socket_, held_, OnMessage);
    emscripten_websocket_set_onerror_callback(socket_, held_, OnError);
    emscripten_websocket_set_onclose_callback(socket_, held_, OnClose);
    auto ch = channel_;
    co_await WaitFor(*ch, [&] { return ch->opened || ch->ended; }, [&] { return closed_; });
    if (!ch->opened) throw std::runtime_error(ch->why + " while connecting to " + url);
  }

  asio::awaitable<std::string> Read(bool& binary) override {
    auto ch = channel_;
    if (!ch) throw system_error(asio::error::not_connected);
    co_await WaitFor(*ch, [&] { return !ch->inbox.empty() || ch->ended; }, [&] { return closed_; });
    if (ch->inbox.empty()) throw std::runtime_error(ch->why);
    auto message = std::move(ch->inbox.front());
    ch->inbox.pop_front();
    binary = message.binary;
    co_return std::move(message.data);
  }

  asio::awaitable<void> Write(std::string text) override {
    if (closed_) throw system_error(asio::error::operation_aborted);
    if (!channel_ || channel_->ended) throw std::runtime_error(channel_ ? channel_->why : "not connected");
    // Engine.IO text packets never hold a NUL byte; the browser queues what it cannot send yet.
    if (emscripten_websocket_send_utf8_text(socket_, text.c_str()) != EMSCRIPTEN_RESULT_SUCCESS)
      throw std::runtime_error("the browser could not send on the WebSocket");
    co_return;
  }

  asio::awaitable<void> CloseGracefully() override {
    auto ch = channel_;
    if (!ch || ch->ended || !socket_) co_return;
    emscripten_websocket_close(socket_, 1000, nullptr);
    co_await WaitFor(*ch, [&] { return ch->ended; }, [&] { return closed_; });
  }

  void Close() override {
    closed_ = true;
    Release();
  }

 private:
  void Release() {
    if (socket_) {
      emscripten_websocket_close(socket_, 1000, nullptr);
      emscripten_websocket_delete(socket_);  // detaches the callbacks
      socket_ = 0;
    }
    delete held_;
    held_ = nullptr;
    if (channel_) {
      channel_->ended = true;
      if (channel_->why.empty()) channel_->why = "websocket closed";
      channel_->Raise();
    }
  }

  asio::io_context& io_;
  std::string origin_;
  EMSCRIPTEN_WEBSOCKET_T socket_ = 0;
  std::shared_ptr<Channel> channel_;
  HeldChannel* held_ = nullptr;
  bool closed_ = false;
};

}  // namespace

std::unique_ptr<HttpConnection> MakeHttpConnection(asio::io_context& io, asio::ssl::context*, const wire::Url& url) {
  return std::make_unique<FetchConnection>(io, url);
}

std::unique_ptr<WsConnection> MakeWsConnection(asio::io_context& io, asio::ssl::context*, const wire::Url& url) {
  return std::make_unique<BrowserWebSocket>(io, url);
}

}  // namespace engine::net::io
