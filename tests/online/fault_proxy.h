// A TCP proxy on loopback between the game and a server, for cutting the connection as a tunnel
// or a lift would: while a cut lasts, every connection through it is closed and new ones are
// refused at once. It listens on a free port and ends by itself after `lifetime` at the latest.
#pragma once
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>

class FaultProxy {
 public:
  explicit FaultProxy(int targetPort, std::chrono::seconds lifetime = std::chrono::seconds(600));
  ~FaultProxy();
  FaultProxy(const FaultProxy&) = delete;
  FaultProxy& operator=(const FaultProxy&) = delete;

  int port() const { return port_; }
  std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }
  /// Points later connections at another server port (a restarted server).
  void Retarget(int targetPort) { target_ = targetPort; }
  /// Closes every connection now and refuses new ones until `duration` has passed.
  void Cut(std::chrono::milliseconds duration);
  /// Ends a cut early.
  void Heal();
  bool Cutting() const;
  /// Connections accepted and passed on so far.
  int Connections() const { return connections_; }

 private:
  void Run();
  int listener_ = -1;
  int wake_[2] = {-1, -1};
  int port_ = 0;
  std::atomic<int> target_;
  std::atomic<int> connections_{0};
  std::atomic<bool> stop_{false};
  std::atomic<bool> dropAll_{false};
  mutable std::mutex mutex_;
  std::chrono::steady_clock::time_point cutUntil_{};
  std::chrono::steady_clock::time_point endAt_;
  std::thread thread_;
};
