/*
 * One worker thread owns every socket here and passes bytes both ways between each accepted client
 * and its own connection to the target. Other threads never touch the links: they change the
 * shared cut time, flags or target, and a byte on the wake pipe gets the worker out of its poll. A
 * cut resets all the links at once and then, until its time is over, each newly accepted client as
 * well.
 */
#include "fault_proxy.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <vector>

namespace {

int ConnectTo(int port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// Closes with a reset, as a dropped network looks to the peer soon enough.
void Slam(int fd) {
  // Linger switched on with a zero timeout makes close() discard unsent data and send a reset
  // instead of an orderly end.
  linger l{1, 0};
  setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
  close(fd);
}

struct Link {
  int a, b;  // the game's side, the server's side
};

}  // namespace

FaultProxy::FaultProxy(int targetPort, std::chrono::seconds lifetime) : target_(targetPort) {
  endAt_ = std::chrono::steady_clock::now() + lifetime;
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int on = 1;
  setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = 0;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(listener_, 64) != 0)
    throw std::runtime_error("fault proxy: cannot listen");
  // Port 0 let the system choose, so the real port has to be read back from the bound socket.
  socklen_t len = sizeof addr;
  getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  // Non-blocking, so that draining the pipe ends when it is empty and a wake-up never waits on a
  // full one.
  if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("fault proxy: pipe failed");
  // Started last: Run() reads the listener, the pipe and the end time set above.
  thread_ = std::thread([this] { Run(); });
}

FaultProxy::~FaultProxy() {
  // The flag goes up before the wake-up byte, so the woken loop sees it; the descriptors are
  // closed only after the join, as Run() uses them until it returns.
  stop_ = true;
  if (write(wake_[1], "x", 1) < 0) {
  }
  if (thread_.joinable()) thread_.join();
  close(listener_);
  close(wake_[0]);
  close(wake_[1]);
}

void FaultProxy::Cut(std::chrono::milliseconds duration) {
  {
    std::lock_guard lock(mutex_);
    // Set before dropAll_, so that a client reconnecting right after its link is dropped already
    // meets the cut.
    cutUntil_ = std::chrono::steady_clock::now() + duration;
  }
  dropAll_ = true;
  if (write(wake_[1], "x", 1) < 0) {
  }
}

void FaultProxy::Heal() {
  std::lock_guard lock(mutex_);
  cutUntil_ = {};
}

bool FaultProxy::Cutting() const {
  std::lock_guard lock(mutex_);
  return std::chrono::steady_clock::now() < cutUntil_;
}

void FaultProxy::Run() {
  std::vector<Link> links;
  auto closeLink = [](Link& l) {
    Slam(l.a);
    Slam(l.b);
  };
  char buffer[64 * 1024];
  while (!stop_ && std::chrono::steady_clock::now() < endAt_) {
    // Reads and clears in one step: a Cut() arriving later sets the flag again for the next round.
    if (dropAll_.exchange(false)) {
      for (auto& l : links) closeLink(l);
      links.clear();
    }
    std::vector<pollfd> fds;
    fds.push_back({listener_, POLLIN, 0});
    fds.push_back({wake_[0], POLLIN, 0});
    for (auto& l : links) {
      fds.push_back({l.a, POLLIN, 0});
      fds.push_back({l.b, POLLIN, 0});
    }
    const size_t polled = links.size();
    if (poll(fds.data(), fds.size(), 200) <= 0) continue;
    if (fds[1].revents) {
      while (read(wake_[0], buffer, sizeof buffer) > 0) {
      }
    }
    if (fds[0].revents & POLLIN) {
      int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client >= 0) {
        int server = Cutting() ? -1 : ConnectTo(target_);
        if (server < 0) {
          Slam(client);
        } else {
          links.push_back({client, server});
          ++connections_;
        }
      }
    }
    // Pass bytes on; a side that ends or fails ends its link. (Blocking writes: loopback peers
    // read promptly, and the messages are small.)
    std::vector<Link> alive(links.begin() + static_cast<std::ptrdiff_t>(polled), links.end());  // new: not polled yet
    for (size_t i = 0; i < polled; ++i) {
      auto& l = links[i];
      bool ok = true;
      for (int side = 0; side < 2 && ok; ++side) {
        // Two entries precede the links, so link 3's server side is fds[2 + 6 + 1], entry 9.
        const auto& p = fds[2 + 2 * i + side];
        if (!(p.revents & (POLLIN | POLLHUP | POLLERR))) continue;
        int from = side == 0 ? l.a : l.b, to = side == 0 ? l.b : l.a;
        ssize_t n = read(from, buffer, sizeof buffer);
        if (n <= 0) {
          ok = false;
          break;
        }
        // send() may take only part of the bytes; MSG_NOSIGNAL turns a vanished peer into an error
        // instead of a fatal SIGPIPE.
        for (ssize_t sent = 0; sent < n;) {
          ssize_t w = send(to, buffer + sent, static_cast<size_t>(n - sent), MSG_NOSIGNAL);
          if (w <= 0) {
            ok = false;
            break;
          }
          sent += w;
        }
      }
      if (ok)
        alive.push_back(l);
      else
        closeLink(l);
    }
    links.swap(alive);
  }
  for (auto& l : links) closeLink(l);
}
