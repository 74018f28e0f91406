/*
 * Sends HTTP requests for the main thread and hands the answers back there between frames. Send
 * keeps the callback under an id and posts the request to the io context, where Pump works through
 * the queue one request at a time. Answered stores each result under the mutex, and Deliver
 * matches it to its callback by id. The io context has its own thread, except under Emscripten,
 * where the main thread polls it.
 */
#include "engine/net/http_client.h"

#include <utility>  // Boost 1.74 awaitable.hpp uses std::exchange without including it

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/http/verb.hpp>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

#include "engine/frame_hooks.h"
#include "engine/log.h"
#include "engine/net/transports.h"

namespace engine::net {

namespace asio = boost::asio;
namespace http = boost::beast::http;

namespace {

struct Request {
  http::verb verb;
  std::string target;
  std::string body;
  std::string bearer;
  std::uint64_t id;
};

struct Answer {
  std::uint64_t id;
  HttpClient::Response response;
};

}  // namespace

// The state both threads share: requests in, answers out.
struct HttpClient::Shared {
  // Guards `answers` and `stopped`. The network side's queue, connection and pumping flag take no
  // lock, so touch them only from work running on `io`.
  std::mutex mutex;
  std::condition_variable arrived;
  std::deque<Answer> answers;
  std::deque<std::pair<std::uint64_t, Done>> waiting;  // main thread only
  bool stopped = false;
  std::uint64_t nextId = 1;
  FrameHookId hook = 0;

  asio::io_context io;
  // Keeps io.run() from returning while no request is pending; the destructor resets it so that
  // the thread can end.
  std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work{asio::make_work_guard(io)};
  std::optional<wire::Url> url;
  std::string baseError;
  std::chrono::milliseconds timeout{10000};
#ifndef __EMSCRIPTEN__
  std::unique_ptr<asio::ssl::context> tls;
  std::thread thread;
#endif
  // Network side (io thread, or between frames in a page).
  std::unique_ptr<io::HttpConnection> connection;
  std::deque<Request> queue;
  // True from the spawn until Pump has emptied the queue, which keeps a second Pump from using the
  // same connection.
  bool pumping = false;

  void Answered(std::uint64_t id, HttpClient::Response response) {
    {
      std::lock_guard lock(mutex);
      if (stopped) return;
      answers.push_back({id, std::move(response)});
    }
    arrived.notify_all();
  }

  // Requests queued while this is suspended are picked up by the next test of the loop. Nothing
  // suspends between the last test and clearing `pumping`, so no request is left behind.
  asio::awaitable<void> Pump() {
    while (!queue.empty()) {
      Request r = std::move(queue.front());
      queue.pop_front();
      HttpClient::Response response;
      if (!url) {
        // Goes through the normal answer path, so the callback still runs from Deliver and not
        // from inside Send.
        response.error = baseError;
        Answered(r.id, std::move(response));
        continue;
      }
      if (!connection) {
#ifdef __EMSCRIPTEN__
        connection = io::MakeHttpConnection(io, nullptr, *url);
#else
        connection = io::MakeHttpConnection(io, tls.get(), *url);
#endif
      }
      // A request past its deadline closes the connection; the next request gets a new one.
      struct Watch {
        // Shared with the timer's handler, which may run after this turn of the loop has ended.
        // Cancelling cannot recall a handler that is already due, so `finished` keeps it from
        // closing a connection that is in use again or gone.
        bool finished = false;
        bool timedOut = false;
      };
      auto watch = std::make_shared<Watch>();
      asio::steady_timer deadline(io, timeout);
      deadline.async_wait([watch, current = connection.get()](const boost::system::error_code& ec) {
        if (ec || watch->finished) return;
        watch->timedOut = true;
        current->Close();
      });
      try {
        io::HttpRequestOptions options;
        options.contentType = "application/json";
        if (!r.bearer.empty()) options.authorization = "Bearer " + r.bearer;
        auto result = co_await connection->Request(r.verb, r.target, std::move(r.body), &options);
        watch->finished = true;
        response.status = static_cast<int>(result.status);
        response.body = std::move(result.body);
      } catch (const std::exception& e) {
        watch->finished = true;
        // Closing the connection makes the request fail with an error of its own; the flag
        // replaces that with the real cause.
        response.error = watch->timedOut ? "no answer in time" : e.what();
        connection.reset();
      }
      deadline.cancel();
      Answered(r.id, std::move(response));
    }
    pumping = false;
  }

  void Enqueue(Request r) {
    queue.push_back(std::move(r));
    if (pumping) return;
    pumping = true;
    asio::co_spawn(io, Pump(), asio::detached);
  }

  void Deliver() {
    std::deque<Answer> in;
    {
      std::lock_guard lock(mutex);
      // Takes the whole batch and releases the lock, so callbacks run unlocked and may call Send.
      // Answers that arrive meanwhile wait for the next delivery.
      in.swap(answers);
    }
    for (auto& a : in) {
      Done done;
      for (auto it = waiting.begin(); it != waiting.end(); ++it) {
        if (it->first == a.id) {
          done = std::move(it->second);
          // Removed before the callback runs, so a callback that changes `waiting` cannot upset
          // this search, and Pending() no longer counts the request.
          waiting.erase(it);
          break;
        }
      }
      if (!done) continue;
      try {
        done(a.response);
      } catch (const std::exception& e) {
        LogError(std::string("http: an answer's handler failed: ") + e.what());
      }
    }
  }
};

// A bad address does not throw: `url` stays empty and each request is answered with baseError.
HttpClient::HttpClient(std::string baseUrl, std::chrono::milliseconds timeout) : shared_(std::make_shared<Shared>()) {
  auto& s = *shared_;
  s.timeout = timeout;
  std::string error;
  if (auto parsed = wire::ParseUrl(baseUrl, error)) {
    s.url = std::move(*parsed);
  } else {
    s.baseError = "bad server address '" + baseUrl + "': " + error;
    LogError("http: " + s.baseError);
  }
#ifndef __EMSCRIPTEN__
  if (s.url && s.url->tls) {
    s.tls = std::make_unique<asio::ssl::context>(asio::ssl::context::tls_client);
    boost::system::error_code ec;
    s.tls->set_default_verify_paths(ec);
    s.tls->set_verify_mode(asio::ssl::verify_peer);
  }
  s.thread = std::thread([shared = shared_] {
    // An exception from a handler leaves run() early; calling it again resumes the remaining work.
    // A normal return means that the work has run out.
    for (;;) {
      try {
        shared->io.run();
        return;
      } catch (const std::exception& e) {
        LogError(std::string("http: unexpected error on the network thread: ") + e.what());
      }
    }
  });
#endif
  // The hook holds a weak pointer, so its registration alone does not keep the shared state alive.
  shared_->hook = AddBetweenFramesHook([weak = std::weak_ptr<Shared>(shared_)] {
    if (auto s = weak.lock()) {
#ifdef __EMSCRIPTEN__
      s->io.poll();
#endif
      s->Deliver();
    }
  });
}

// The order matters: first no more deliveries, then no more stored answers, then the cleanup is
// posted, because the queue and connection belong to the network side. Callbacks still waiting are
// dropped without being called.
HttpClient::~HttpClient() {
  RemoveBetweenFramesHook(shared_->hook);
  {
    std::lock_guard lock(shared_->mutex);
    shared_->stopped = true;
  }
  asio::post(shared_->io, [s = shared_.get()] {
    s->queue.clear();
    if (s->connection) s->connection->Close();
    s->work.reset();
  });
#ifdef __EMSCRIPTEN__
  shared_->io.poll();
#else
  // Pending requests end at once (their connection is closed); the thread then runs out of work.
  if (shared_->thread.joinable()) shared_->thread.join();
#endif
}

void HttpClient::Send(const std::string& method, const std::string& target, const std::string& jsonBody,
                      const std::string& bearer, Done done) {
  auto& s = *shared_;
  Request r{http::string_to_verb(method), target, jsonBody, bearer, s.nextId++};
  if (r.verb == http::verb::unknown) r.verb = http::verb::get;
  s.waiting.emplace_back(r.id, std::move(done));
  // Only the request crosses to the network side; the callback stays in `waiting`.
  asio::post(s.io, [sp = shared_.get(), r = std::move(r)]() mutable { sp->Enqueue(std::move(r)); });
}

void HttpClient::DeliverAnswers() {
#ifdef __EMSCRIPTEN__
  shared_->io.poll();
#endif
  shared_->Deliver();
}

// Waits for an answer to arrive but does not run callbacks; call DeliverAnswers for that. Returns
// true at once if one is already stored, and false when the time runs out.
bool HttpClient::WaitForAnswers(std::chrono::milliseconds timeout) const {
#ifdef __EMSCRIPTEN__
  shared_->io.poll();
#endif
  std::unique_lock lock(shared_->mutex);
  return shared_->arrived.wait_for(lock, timeout, [&] { return !shared_->answers.empty(); });
}

// Includes requests whose answer has arrived but has not been delivered yet.
int HttpClient::Pending() const { return static_cast<int>(shared_->waiting.size()); }

}  // namespace engine::net
