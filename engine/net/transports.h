// HTTP/1.1 keep-alive requests and a WebSocket, plain or over TLS, as coroutines on one io_context.
// Internal to engine/net: this is where Boost.Beast lives.
#pragma once
#include <utility>  // Boost 1.74 awaitable.hpp uses std::exchange without including it
#include <boost/asio/awaitable.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/beast/http/verb.hpp>
#include <memory>
#include <string>

#include "engine/net/sio_codec.h"

namespace engine::net::io {

namespace asio = boost::asio;

struct HttpResult {
  unsigned status = 0;
  std::string body;
};

/// What a request says beyond its method and target; without one, Engine.IO's long-polling defaults.
/// Passed by pointer: the caller keeps it alive while it awaits the request (a class-type default
/// argument of a coroutine is destroyed twice by GCC 12).
struct HttpRequestOptions {
  std::string contentType = "text/plain;charset=UTF-8";
  std::string authorization;  ///< the whole header value ("Bearer ..."), empty for none
};

/// One kept-alive HTTP connection: requests go one after another; a connection the server dropped
/// while idle is replaced transparently.
class HttpConnection {
 public:
  virtual ~HttpConnection() = default;
  virtual asio::awaitable<HttpResult> Request(boost::beast::http::verb verb, std::string target,
                                              std::string body,
                                              const HttpRequestOptions* options = nullptr) = 0;
  /// Cancels what is pending (it fails with operation_aborted); later requests fail at once.
  virtual void Close() = 0;
};

/// One WebSocket; at most one read and one write pending at a time.
class WsConnection {
 public:
  virtual ~WsConnection() = default;
  virtual asio::awaitable<void> Connect(std::string target) = 0;
  /// The next message; `binary` tells binary frames apart.
  virtual asio::awaitable<std::string> Read(bool& binary) = 0;
  virtual asio::awaitable<void> Write(std::string text) = 0;
  /// The WebSocket closing handshake; not concurrent with a write.
  virtual asio::awaitable<void> CloseGracefully() = 0;
  virtual void Close() = 0;
};

/// `tls` is used (and required) for https URLs only.
std::unique_ptr<HttpConnection> MakeHttpConnection(asio::io_context& io, asio::ssl::context* tls,
                                                   const wire::Url& url);
std::unique_ptr<WsConnection> MakeWsConnection(asio::io_context& io, asio::ssl::context* tls,
                                               const wire::Url& url);

}  // namespace engine::net::io
