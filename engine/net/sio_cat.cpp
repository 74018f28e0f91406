// sio-cat: talks to a Socket.IO server through the game's own client, for debugging the server and
// for scripts. Every event received becomes one JSON line on standard output; every line read from
// standard input ("NAME {json}" or "NAME") is emitted.
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/log.h"
#include "engine/net/socket_manager.h"

namespace {

// A signal handler may portably write little more than a volatile sig_atomic_t, so it only raises
// this flag. The main loop tests it on each pass, and both of its waits are limited to 5 ms, so a
// signal leads to the ordinary disconnect path soon after.
volatile std::sig_atomic_t stopRequested = 0;
void OnSignal(int) { stopRequested = 1; }

void Usage() {
  std::fprintf(stderr,
               "usage: sio-cat [options] URL\n"
               "  URL             http(s)://host:port; \"/socket.io/\" is added when the URL has no path\n"
               "  --no-upgrade    stay on HTTP long-polling\n"
               "  --ca FILE       also trust the certificates in FILE (PEM)\n"
               "  --linger SEC    exit SEC seconds after standard input ends (default: run until a signal)\n"
               "  --verbose       show the client's info log lines\n"
               "Input lines: NAME {json object}   or   NAME\n"
               "Output lines: {\"event\":\"connect\",\"id\":...}, {\"event\":\"disconnect\",\"id\":...,\"reason\":...},\n"
               "              {\"event\":NAME,\"data\":PAYLOAD}\n");
}

// The compact dump escapes newlines inside strings, so one event stays one line. Invalid UTF-8 is
// replaced instead of making dump throw, and the flush gets each line to a reader on a pipe at
// once.
void Print(const nlohmann::ordered_json& line) {
  std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

// Emits one input line; returns an error message for a line that cannot be sent.
std::optional<std::string> EmitLine(engine::net::SocketManager& socket, std::string line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
  size_t start = line.find_first_not_of(" \t");
  if (start == std::string::npos) return std::nullopt;  // blank line
  line = line.substr(start);
  // Trailing blanks are already gone, so a blank found here has a payload after it: `chat {"a":1}`
  // splits into `chat` and `{"a":1}`, while `chat` alone leaves `space` at npos and is emitted
  // without a payload.
  size_t space = line.find_first_of(" \t");
  std::string name = line.substr(0, space);
  if (space == std::string::npos) {
    socket.Emit(name);
    return std::nullopt;
  }
  // The final false makes the parser return a discarded value instead of throwing, so a typing
  // mistake costs one line and not the session. Any JSON value passes, not just an object.
  auto payload = nlohmann::ordered_json::parse(line.substr(space + 1), nullptr, false);
  if (payload.is_discarded()) return "the payload of '" + name + "' is not valid JSON";
  socket.Emit(name, payload);
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  engine::net::SocketManager::Options options;
  std::string url;
  std::optional<double> linger;
  bool verbose = false;
  // An option that needs a value but comes last fails its `i + 1 < argc` test and drops through to
  // the usage error, as does a second URL.
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--no-upgrade") {
      options.upgrade = false;
    } else if (arg == "--ca" && i + 1 < argc) {
      options.caFile = argv[++i];
    } else if (arg == "--linger" && i + 1 < argc) {
      try {
        linger = std::stod(argv[++i]);
      } catch (const std::exception&) {
        Usage();
        return 2;
      }
    } else if (arg == "--verbose") {
      verbose = true;
    } else if (arg == "-h" || arg == "--help") {
      Usage();
      return 0;
    } else if (!arg.empty() && arg[0] != '-' && url.empty()) {
      url = arg;
    } else {
      Usage();
      return 2;
    }
  }
  if (url.empty()) {
    Usage();
    return 2;
  }
  // A bare server address means its standard Socket.IO endpoint.
  auto schemeEnd = url.find("://");
  if (schemeEnd != std::string::npos && url.find('/', schemeEnd + 3) == std::string::npos) url += "/socket.io/";
  engine::SetLogQuiet(!verbose);
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  // Writing to a closed pipe or socket now fails with an error instead of killing the process.
  std::signal(SIGPIPE, SIG_IGN);

  {
    // The enclosing block destroys the socket before WaitForIoThreads is called below.
    engine::net::SocketManager socket(url, options);
    std::string lastId;
    socket.OnConnect([&] {
      // Kept so that the disconnect line can name the session; it is empty if no connect came
      // first.
      lastId = socket.Id();
      Print({{"event", "connect"}, {"id", lastId}});
    });
    socket.OnDisconnect([&](const std::string& reason) {
      Print({{"event", "disconnect"}, {"id", lastId}, {"reason", reason}});
    });
    socket.OnAny([](const std::string& event, const nlohmann::ordered_json& payload) {
      Print({{"event", event}, {"data", payload}});
    });

    // Reads don't respect line boundaries, so an unfinished line stays here until its newline
    // arrives.
    std::string pending;
    bool inputOpen = true;
    int lineNumber = 0;
    std::optional<std::chrono::steady_clock::time_point> quitAt;
    while (!stopRequested) {
      if (inputOpen) {
        pollfd in{STDIN_FILENO, POLLIN, 0};
        // The 5 ms limit also paces event delivery while input is open. A hang-up counts as ready
        // too, which lets the read below see the end of input.
        if (poll(&in, 1, 5) > 0) {
          char buffer[65536];
          ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
          if (n > 0) {
            pending.append(buffer, static_cast<size_t>(n));
          } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
            inputOpen = false;
            if (!pending.empty()) pending += '\n';  // a last line without its newline still counts
            // Without --linger `quitAt` stays empty and only a signal ends the loop. With 0 the
            // last lines are still emitted and events delivered once before the loop breaks.
            if (linger)
              quitAt = std::chrono::steady_clock::now() +
                       std::chrono::milliseconds(static_cast<long long>(*linger * 1000));
          }
          size_t newline;
          while ((newline = pending.find('\n')) != std::string::npos) {
            // Blank lines count too, so the number in an error matches the input.
            ++lineNumber;
            if (auto error = EmitLine(socket, pending.substr(0, newline)))
              std::fprintf(stderr, "sio-cat: line %d: %s\n", lineNumber, error->c_str());
            pending.erase(0, newline + 1);
          }
        }
      } else {
        // Polling an ended input would return at once and spin, so the wait moves to the socket.
        socket.WaitForEvents(std::chrono::milliseconds(5));
      }
      socket.DeliverEvents();
      if (quitAt && std::chrono::steady_clock::now() >= *quitAt) break;
    }
    socket.Disconnect();
    // One more delivery lets events that are still queued be printed while the callbacks exist.
    socket.DeliverEvents();
  }
  // Give the network thread its moment to say goodbye to the server before the process ends.
  engine::net::SocketManager::WaitForIoThreads(std::chrono::seconds(2));
  return 0;
}
