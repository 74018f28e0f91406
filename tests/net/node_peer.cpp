/*
 * Launches a Node script as a child process and gives tests a client that logs what its socket
 * reports. The peer's constructor blocks until the child prints its port, so a constructed peer
 * already has the port that its URL is built from. The recorder's callbacks append to plain lists
 * and counters, and the waiting helpers run the frame hooks over and over while they look at those
 * records. The entry counts at the end read /proc, so they need Linux.
 */
#include "node_peer.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>

namespace nettest {

std::string RepoRoot() {
  if (std::filesystem::exists("tests/node/peer.js")) return ".";
#ifdef JANKEN_SOURCE_DIR
  return JANKEN_SOURCE_DIR;
#else
  return ".";
#endif
}

NodePeer::NodePeer(std::vector<std::string> args, int port, std::string script) {
  std::string root = RepoRoot();
  std::string path = root + "/tests/node/" + script;
  if (!std::filesystem::exists(root + "/tests/node/node_modules/socket.io"))
    throw std::runtime_error("tests/node has no node_modules: run tools/setup.sh (npm ci in tests/node)");
  int out[2];
  // Close-on-exec drops both pipe ends in the child once node starts; the copy that dup2 puts on
  // stdout doesn't inherit the flag and stays open.
  if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  std::vector<std::string> argv = {"node", path, "--port", std::to_string(port)};
  argv.insert(argv.end(), args.begin(), args.end());
  pid_ = fork();
  if (pid_ == 0) {
    dup2(out[1], STDOUT_FILENO);
    std::vector<char*> cargv;
    for (auto& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    execvp("node", cargv.data());
    // Reached only if execvp fails. _exit skips the exit handlers and stdio buffers copied from
    // the parent.
    _exit(127);
  }
  // While the parent held this write end, read could never report end of file after the child
  // died.
  close(out[1]);
  // Wait for "LISTENING <port>".
  std::string line;
  auto giveUp = std::chrono::steady_clock::now() + 15s;
  while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < giveUp) {
    // Polling in slices of 100 ms lets the loop notice the deadline even when the child prints
    // nothing.
    pollfd p{out[0], POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char buffer[256];
    ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n <= 0) break;
    line.append(buffer, static_cast<size_t>(n));
  }
  close(out[0]);
  if (line.rfind("LISTENING ", 0) != 0) {
    // A constructor that throws gets no destructor call, so the child has to be ended here.
    Kill();
    throw std::runtime_error("the node peer did not start: '" + line + "'");
  }
  // The prefix is 10 characters long, and stoi stops at the newline: "LISTENING 4321\n" gives
  // 4321.
  port_ = std::stoi(line.substr(10));
}

NodePeer::~NodePeer() { Kill(); }

void NodePeer::Kill() {
  if (pid_ <= 0) return;
  kill(pid_, SIGCONT);
  kill(pid_, SIGKILL);
  // Reaps the child so no zombie remains; the reset of pid_ then makes a second call return early.
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

std::string NodePeer::Url(const char* scheme) const {
  return std::string(scheme) + "://127.0.0.1:" + std::to_string(port_) + "/socket.io/";
}

bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  auto giveUp = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // Hooks run before the first check, so even a zero timeout gets one full pass.
    engine::RunBetweenFramesHooks();
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= giveUp) return false;
    std::this_thread::sleep_for(2ms);
  }
}

void PumpFor(std::chrono::milliseconds duration) {
  PumpUntil([] { return false; }, duration);
}

Recorder::Recorder(const std::string& url, engine::net::SocketManager::Options options)
    : socket(std::make_unique<engine::net::SocketManager>(url, options)) {
  // The callbacks capture this, so a Recorder must stay at its address while the socket can call
  // them.
  socket->OnConnect([this] {
    if (std::this_thread::get_id() != mainThread) ++offMainThread;
    ++connects;
    if (onConnect) onConnect();
  });
  socket->OnDisconnect([this](const std::string& reason) {
    if (std::this_thread::get_id() != mainThread) ++offMainThread;
    disconnects.push_back(reason);
  });
  socket->OnAny([this](const std::string& name, const Json& payload) {
    if (std::this_thread::get_id() != mainThread) ++offMainThread;
    events.emplace_back(name, payload);
  });
}

int Recorder::Count(const std::string& name) const {
  int n = 0;
  for (auto& e : events) n += e.first == name;
  return n;
}

Json Recorder::Last(const std::string& name) const {
  for (auto it = events.rbegin(); it != events.rend(); ++it)
    if (it->first == name) return it->second;
  return nullptr;
}

bool Recorder::WaitFor(const std::string& name, int n, std::chrono::milliseconds timeout) {
  return PumpUntil([&] { return Count(name) >= n; }, timeout);
}

bool Recorder::WaitConnected(int n, std::chrono::milliseconds timeout) {
  return PumpUntil([&] { return connects >= n; }, timeout);
}

Json Recorder::Ask(const std::string& question, std::chrono::milliseconds timeout) {
  // Counted before sending so that older answers don't match: with 2 already logged, it waits for
  // a third.
  int before = Count(question);
  socket->Emit(question);
  if (!WaitFor(question, before + 1, timeout)) return nullptr;
  return Last(question);
}

namespace {
int CountEntries(const char* dir) {
  int n = 0;
  // A directory that can't be opened counts as 0; names starting with a dot, including "." and
  // "..", are left out.
  if (DIR* d = opendir(dir)) {
    while (dirent* e = readdir(d)) n += e->d_name[0] != '.';
    closedir(d);
  }
  return n;
}
}  // namespace

int ThreadCount() { return CountEntries("/proc/self/task"); }
int OpenFdCount() { return CountEntries("/proc/self/fd") - 1; }  // minus the directory's own

}  // namespace nettest
