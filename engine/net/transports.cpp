/*
 * Carries HTTP requests and WebSocket messages over TCP, with or without TLS, as Asio coroutines.
 * The factories at the end choose the TLS or plain instantiation from the URL, and both connection
 * classes then open their stream through MakeStream and Dial. The HTTP side dials inside Request
 * when it has no open stream, while the WebSocket needs a finished Connect before Read or Write.
 * Nothing here locks, so calls and completions must not overlap on different threads. Close sets a
 * flag that is never cleared, so a closed object stays closed.
 */
#include "engine/net/transports.h"

#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <chrono>
#include <optional>
#include <type_traits>

namespace engine::net::io {
namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace ssl = asio::ssl;
using asio::ip::tcp;
using asio::use_awaitable;

// Node's http server drops idle kept-alive connections after 5 s; reusing one older than this risks
// writing into a socket the server is closing, so such a connection is replaced before use.
constexpr auto kMaxIdleReuse = std::chrono::seconds(3);
// Long-polling answers and WebSocket messages above this are refused; the game's largest payloads
// are a few kilobytes, a burst of queued events a few hundred.
constexpr std::uint64_t kMaxMessage = 64u * 1024 * 1024;

template <bool Tls>
using Stream = std::conditional_t<Tls, beast::ssl_stream<beast::tcp_stream>, beast::tcp_stream>;

// Server name for SNI and the identity the certificate must prove (a host name or an IP address).
void PrepareTls(SSL* ssl, const std::string& host) {
  boost::system::error_code ec;
  asio::ip::make_address(host, ec);
  if (ec) {
    SSL_set_tlsext_host_name(ssl, host.c_str());
    SSL_set1_host(ssl, host.c_str());
  } else {
    X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), host.c_str());
  }
}

// The TLS variant dereferences `tls`, so it must not be null there; the plain one ignores it.
template <bool Tls>
Stream<Tls> MakeStream(asio::io_context& io, ssl::context* tls) {
  if constexpr (Tls)
    return Stream<Tls>(io, *tls);
  else
    return Stream<Tls>(io);
}

// Resolve, connect and (for TLS) shake hands on `stream`.
template <bool Tls>
asio::awaitable<void> Dial(Stream<Tls>& stream, tcp::resolver& resolver, const wire::Url& url) {
  auto results = co_await resolver.async_resolve(url.host, url.port, use_awaitable);
  auto& tcpStream = beast::get_lowest_layer(stream);
  // Tries the resolved endpoints in turn until one accepts.
  co_await tcpStream.async_connect(results, use_awaitable);
  // Small packets go out at once instead of waiting for earlier data to be acknowledged.
  tcpStream.socket().set_option(tcp::no_delay(true));
  if constexpr (Tls) {
    // Must precede the handshake, which sends the SNI name and checks the certificate against the
    // expected identity.
    PrepareTls(stream.native_handle(), url.host);
    co_await stream.async_handshake(ssl::stream_base::client, use_awaitable);
  }
}

template <bool Tls>
class HttpConnectionImpl final : public HttpConnection {
 public:
  HttpConnectionImpl(asio::io_context& io, ssl::context* tls, wire::Url url)
      : io_(io), tls_(tls), url_(std::move(url)), resolver_(io) {}

  asio::awaitable<HttpResult> Request(http::verb verb, std::string target, std::string body,
                                      const HttpRequestOptions* given) override {
    static const HttpRequestOptions kDefaults;
    const HttpRequestOptions& options = given ? *given : kDefaults;
    if (open_ && std::chrono::steady_clock::now() - lastUse_ > kMaxIdleReuse) Drop();
    // Taken before the loop, so it still says after a Drop whether the first attempt ran on an old
    // connection. If that attempt fails, attempt 1 dials afresh and a second failure is thrown; a
    // request that began on a new connection throws at its first failure.
    bool reused = open_;
    for (int attempt = 0;; ++attempt) {
      if (closed_) throw boost::system::system_error(asio::error::operation_aborted);
      try {
        if (!open_) {
          stream_.emplace(MakeStream<Tls>(io_, tls_));
          // Bytes left from the previous connection would otherwise be parsed as the start of the
          // next response.
          buffer_.clear();
          co_await Dial<Tls>(*stream_, resolver_, url_);
          open_ = true;
        }
        http::request<http::string_body> req{verb, target, 11};
        req.set(http::field::host, url_.hostHeader());
        req.set(http::field::user_agent, "janken-sio");
        req.set(http::field::accept, "*/*");
        if (!options.authorization.empty()) req.set(http::field::authorization, options.authorization);
        if (verb != http::verb::get && verb != http::verb::head) {
          req.set(http::field::content_type, options.contentType);
          // Copied, not moved: a second attempt needs the body again.
          req.body() = body;
        }
        req.keep_alive(true);
        // Sets Content-Length from the body, so it has to follow the body assignment.
        req.prepare_payload();
        co_await http::async_write(*stream_, req, use_awaitable);
        http::response_parser<http::string_body> parser;
        parser.body_limit(kMaxMessage);
        co_await http::async_read(*stream_, buffer_, parser, use_awaitable);
        auto res = parser.release();
        lastUse_ = std::chrono::steady_clock::now();
        // The server announced that it will close, so the next request has to dial.
        if (!res.keep_alive()) Drop();
        co_return HttpResult{res.result_int(), std::move(res.body())};
      } catch (const boost::system::system_error&) {
        Drop();
        // A kept-alive connection the server had closed meanwhile: one more try on a fresh one.
        if (!reused || attempt > 0 || closed_) throw;
      }
    }
  }

  void Close() override {
    // A request cancelled here resumes in its catch block, where this flag keeps it from retrying
    // on a new connection.
    closed_ = true;
    resolver_.cancel();
    Drop();
  }

 private:
  // Only closes: the stream object stays until the next request replaces it, since a pending
  // operation may still be completing on it.
  void Drop() {
    open_ = false;
    if (stream_) {
      // With an error code, closing a socket that is already closed does not throw.
      boost::system::error_code ec;
      beast::get_lowest_layer(*stream_).socket().close(ec);
    }
  }

  asio::io_context& io_;
  // Not owned, and neither is `io_`: both must outlive the connection. May be null for the plain
  // variant.
  ssl::context* tls_;
  wire::Url url_;
  tcp::resolver resolver_;
  std::optional<Stream<Tls>> stream_;
  beast::flat_buffer buffer_;
  bool open_ = false;
  bool closed_ = false;
  // When the last complete response arrived; read only while `open_` is true.
  std::chrono::steady_clock::time_point lastUse_;
};

template <bool Tls>
class WsConnectionImpl final : public WsConnection {
 public:
  WsConnectionImpl(asio::io_context& io, ssl::context* tls, wire::Url url)
      : io_(io), tls_(tls), url_(std::move(url)), resolver_(io) {}

  asio::awaitable<void> Connect(std::string target) override {
    if (closed_) throw boost::system::system_error(asio::error::operation_aborted);
    ws_.emplace(MakeStream<Tls>(io_, tls_));
    co_await Dial<Tls>(ws_->next_layer(), resolver_, url_);
    // Close may have run while Dial was suspended, so the flag is checked again before the upgrade
    // request goes out.
    if (closed_) throw boost::system::system_error(asio::error::operation_aborted);
    // The decorator edits the upgrade request, so it must be set before the handshake.
    ws_->set_option(websocket::stream_base::decorator(
        [](websocket::request_type& req) { req.set(http::field::user_agent, "janken-sio"); }));
    ws_->read_message_max(kMaxMessage);
    co_await ws_->async_handshake(url_.hostHeader(), target, use_awaitable);
    // Outgoing messages are sent as text frames from here on.
    ws_->text(true);
  }

  asio::awaitable<std::string> Read(bool& binary) override {
    beast::flat_buffer buffer;
    // Completes with one whole message, however many frames it came in; the fresh buffer keeps
    // messages apart.
    co_await ws_->async_read(buffer, use_awaitable);
    binary = !ws_->got_text();
    co_return beast::buffers_to_string(buffer.data());
  }

  // `text` is taken by value because the buffer below merely points into it; the coroutine frame
  // keeps it alive until the write ends.
  asio::awaitable<void> Write(std::string text) override {
    co_await ws_->async_write(asio::buffer(text), use_awaitable);
  }

  asio::awaitable<void> CloseGracefully() override {
    // Does nothing before Connect or once the WebSocket is closed; a failed closing handshake
    // throws.
    if (ws_ && ws_->is_open()) co_await ws_->async_close(websocket::close_code::normal, use_awaitable);
  }

  // Cuts the TCP connection without a closing handshake, so pending reads and writes fail. The
  // stream object stays, as their completions may still use it.
  void Close() override {
    closed_ = true;
    resolver_.cancel();
    if (ws_) {
      boost::system::error_code ec;
      beast::get_lowest_layer(*ws_).socket().close(ec);
    }
  }

 private:
  asio::io_context& io_;
  ssl::context* tls_;
  wire::Url url_;
  tcp::resolver resolver_;
  // Empty until Connect fills it; Read and Write dereference it unchecked.
  std::optional<websocket::stream<Stream<Tls>>> ws_;
  bool closed_ = false;
};

}  // namespace

// The URL is copied into the connection, so the caller's may go away; `tls` is kept as a pointer
// and must stay valid.
std::unique_ptr<HttpConnection> MakeHttpConnection(asio::io_context& io, ssl::context* tls,
                                                   const wire::Url& url) {
  if (url.tls) return std::make_unique<HttpConnectionImpl<true>>(io, tls, url);
  return std::make_unique<HttpConnectionImpl<false>>(io, tls, url);
}

std::unique_ptr<WsConnection> MakeWsConnection(asio::io_context& io, ssl::context* tls, const wire::Url& url) {
  if (url.tls) return std::make_unique<WsConnectionImpl<true>>(io, tls, url);
  return std::make_unique<WsConnectionImpl<false>>(io, tls, url);
}

}  // namespace engine::net::io
