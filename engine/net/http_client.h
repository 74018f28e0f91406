// A small HTTP client for JSON APIs: requests go out one after another on a kept-alive connection
// to one server, each with a deadline, and their answers come back on the main thread between
// frames, in order. The desktop's requests run on a network thread of the client's own (Boost.Beast);
// a page's go through the browser's fetch, polled between frames.
#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace engine::net {

class HttpClient {
 public:
  struct Response {
    int status = 0;  ///< 0: no answer (unreachable, timed out, cancelled)
    std::string body;
    std::string error;  ///< why there was no answer
  };
  using Done = std::function<void(const Response&)>;

  /// `baseUrl` is the server's address, e.g. "http://127.0.0.1:7355" (http or https). A bad one is
  /// logged, and every request then fails at once.
  explicit HttpClient(std::string baseUrl, std::chrono::milliseconds timeout = std::chrono::seconds(10));
  /// Cancels what is pending; no answer is delivered after this.
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  /// Sends `method` ("GET", "POST", "PUT", "PATCH") to `target` ("/api/v1/..."), with a JSON body
  /// unless it is empty, and the bearer token unless it is empty. `done` runs on the main thread.
  void Send(const std::string& method, const std::string& target, const std::string& jsonBody,
            const std::string& bearer, Done done);

  /// Runs the completions of the answers in so far (the frame loop does this between frames).
  void DeliverAnswers();
  /// Blocks until an answer is in or `timeout` passes; for tools and tests without a frame loop.
  bool WaitForAnswers(std::chrono::milliseconds timeout) const;
  /// Requests sent and not delivered yet.
  int Pending() const;

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
};

}  // namespace engine::net
