/*
 * Runs the real server as a child process and steps the engine by hand, one frame at a time.
 * GameServer starts node with its output on a pipe and learns the port from the log; later log
 * queries drain the same pipe. OnlineTest clears the engine's global state before and after a test
 * and gives it a data folder of its own. Waiting is done by running frames, so scenes and network
 * callbacks advance while a test waits.
 */
#include "online_fixture.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <stdexcept>
#include <thread>

#include "engine/audio/audio.h"
#include "engine/frame_hooks.h"
#include "engine/log.h"
#include "engine/net/socket_manager.h"
#include "engine/platform.h"
#include "engine/random.h"
#include "engine/render/input.h"
#include "engine/render/renderer.h"
#include "engine/scene.h"
#include "engine/settings.h"
#include "engine/sequence.h"
#include "engine/systems.h"
#include "engine/time.h"
#include "engine/tween.h"
#include "online/online_mode_session.h"
#include "online/online_scenes.h"
#include "online/public_online_controller.h"
#include "rules/game_service_reports.h"
#include "shell/kept_objects.h"
#include "shell/localization_settings.h"
#include "shell/scene_loader_manager.h"
#include "shell/shell_scenes.h"
#include "shell/transition_doors.h"
#include "staging/roster/character_pool.h"
#include "widgets/shared_roster.h"

namespace {
std::string RepoRoot() {
  if (std::filesystem::exists("server/dist/main.js")) return ".";
  return JANKEN_SOURCE_DIR;
}
}  // namespace

GameServer::GameServer(std::vector<std::string> env) {
  std::string script = RepoRoot() + "/server/dist/main.js";
  if (!std::filesystem::exists(script))
    throw std::runtime_error("no " + script + ": build the server (cd server && npm run build)");
  int out[2];
  // Close-on-exec keeps this pipe out of other programs started later. The copy made by dup2 in
  // the child does not inherit the flag, so the server's stdout stays open.
  if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  // The game service's SQLite file goes to a folder of this server's own.
  static int servers = 0;
  dataDir_ = (std::filesystem::temp_directory_path() /
              ("game-server-" + std::to_string(getpid()) + "-" + std::to_string(servers++)))
                 .string();
  std::filesystem::remove_all(dataDir_);
  // The defaults go in front because putenv runs in order and a later entry replaces an earlier
  // one: a caller's "PORT=5000" wins over "PORT=0".
  env.insert(env.begin(), {"HOST=127.0.0.1", "PORT=0", "JANKEN_LOG_LEVEL=debug", "JANKEN_DATA_DIR=" + dataDir_});
  pid_ = fork();
  if (pid_ == 0) {
    dup2(out[1], STDOUT_FILENO);
    // putenv keeps the pointer instead of copying; the strings live until execlp replaces the
    // process. Only the child's environment changes.
    for (auto& e : env) putenv(e.data());
    execlp("node", "node", script.c_str(), static_cast<char*>(nullptr));
    // Reached only if node could not be run. _exit skips the exit handlers and stream buffers
    // inherited from the test process.
    _exit(127);
  }
  close(out[1]);
  out_ = out[0];
  // Non-blocking, so LogLines can read until nothing is waiting and then return.
  fcntl(out_, F_SETFL, O_NONBLOCK);
  // Both parts must be on one log line, since the dot does not match a newline:
  // "server.listening","port":40123 gives 40123.
  static const std::regex listening("\"server.listening\".*\"port\":([0-9]+)");
  auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  std::smatch m;
  while (std::chrono::steady_clock::now() < giveUp) {
    pollfd p{out_, POLLIN, 0};
    poll(&p, 1, 100);
    // Called only to move the pipe's contents into log_; the returned lines are not needed.
    LogLines("");
    if (std::regex_search(log_, m, listening)) {
      port_ = std::stoi(m[1]);
      return;
    }
  }
  throw std::runtime_error("the game server did not start: '" + log_ + "'");
}

GameServer::~GameServer() {
  if (pid_ > 0) {
    // The process is stopped and reaped before its data folder is removed, so the server is no
    // longer writing there.
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  if (out_ >= 0) close(out_);
  std::error_code ec;
  std::filesystem::remove_all(dataDir_, ec);
}

// Filters everything logged since the start, so a later call returns earlier matches again. An
// empty text matches every line.
std::vector<std::string> GameServer::LogLines(const std::string& text) {
  char buffer[4096];
  for (;;) {
    ssize_t n = read(out_, buffer, sizeof buffer);
    // Zero is the end of the stream; a negative result usually means that nothing is waiting yet.
    if (n <= 0) break;
    log_.append(buffer, static_cast<size_t>(n));
  }
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < log_.size()) {
    size_t end = log_.find('\n', start);
    if (end == std::string::npos) end = log_.size();
    std::string line = log_.substr(start, end - start);
    if (line.find(text) != std::string::npos) lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

void OnlineTest::SetUp() {
  engine::SetLogQuiet(true);
  if (!engine::Renderer::Get().initialized()) {
    ASSERT_TRUE(engine::Renderer::Get().Init(nullptr, 640, 360));
  }
  engine::Audio::Init(false);
  static int counter = 0;
  dataDir_ = (std::filesystem::temp_directory_path() /
              ("online-test-" + std::to_string(::getpid()) + "-" + std::to_string(engine::Platform::WallClockMillis()) + "-" +
               std::to_string(counter++)))
                 .string();
  std::filesystem::create_directories(dataDir_);
  engine::Platform::SetDataPath(dataDir_);
  // A fixed seed, so each test starts from the same random sequence.
  engine::Random::InitState(11);
  Reset();
  if (!LocalizationSettings::IsInitialized()) LocalizationSettings::Initialize();
  LocalizationSettings::SetSelectedLocale("en");
  RegisterScenes();
}

void OnlineTest::RegisterScenes() {
  RegisterShellScenes();
  RegisterOnlineScenes();
}

void OnlineTest::TearDown() {
  Reset();
  // The I/O threads get up to three seconds to finish after the scenes are cleared and before the
  // data folder goes.
  engine::net::SocketManager::WaitForIoThreads(std::chrono::seconds(3));
  std::error_code ec;
  std::filesystem::remove_all(dataDir_, ec);
}

void OnlineTest::Reset() {
  engine::SequenceScheduler::Get().Clear();
  engine::Tween::Clear();
  engine::World::Get().Clear();
  engine::SceneManager::Reset();
  engine::Time::Reset();
  engine::Input::Reset();
  engine::Platform::ResetQuit();
  SceneLoaderManager::ResetForTests();
  GameServiceReports::ClearHistory();
  TransitionDoors::screenSizeOverride = {640, 360};
}

// dt is game time, while RunUntil limits wall-clock time, so many game seconds can pass within a
// short real wait.
void OnlineTest::Frame(float dt) {
  engine::Input::BeginFrame();
  engine::Time::Advance(dt);
  // Physics in fixed steps on game time, as the frame loop runs it (fighters stand on floors).
  static float physicsAccumulator = 0;
  physicsAccumulator += engine::Time::deltaTime;
  // The small tolerance keeps float rounding from losing a step that is due. With a deltaTime of
  // 0.05 and a fixed step of 0.02, two steps run and about 0.01 carries over.
  for (int steps = 0; physicsAccumulator + 1e-6f >= engine::Time::fixedDeltaTime && steps < 5; ++steps) {
    engine::World::Get().FixedUpdateComponents();
    engine::systems::StepPhysics(engine::Time::fixedDeltaTime);
    physicsAccumulator -= engine::Time::fixedDeltaTime;
  }
  // After the five-step cap, a backlog longer than one step is dropped: 0.2 at a step of 0.02
  // leaves about 0.1, which becomes 0.
  if (physicsAccumulator > engine::Time::fixedDeltaTime) physicsAccumulator = 0;
  engine::World::Get().UpdateComponents();
  engine::SequenceScheduler::Get().Tick();
  engine::Tween::Tick();
  engine::systems::UpdateAnimationAndAudio();
  engine::World::Get().FlushDestroyed();
  engine::SceneManager::Tick();
  engine::RunBetweenFramesHooks();
  // Gives the network threads and the server process real time to work between frames.
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

double OnlineTest::Now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

OnlineModeSession* OnlineTest::MakeSession(const std::string& name, const std::string& fighter) {
  auto* session = engine::GameObject::Create("OnlineModeSession")->AddComponent<OnlineModeSession>();
  session->SetName(name);
  session->SetPlayer(SharedCharacterPool()->Get(fighter));
  return session;
}

void OnlineTest::StartAt(const std::string& scene) {
  shell::EnsureKeptObjects();
  engine::SceneManager::LoadSceneImmediately(scene);
}

bool OnlineTest::SceneIs(const std::string& name) {
  // The name alone is not enough, as the transition may still be running when the scene is already
  // active.
  return engine::SceneManager::ActiveSceneName() == name && !SceneLoaderManager::transitionInProgress;
}

// The address is set before any scene is built. A failed ASSERT here leaves only this helper; the
// calling test carries on.
void OnlineTest::EnterPublicScene(const std::string& serverUrl) {
  engine::Settings::Set("serverUrl", serverUrl);
  MakeSession("Alice", "girlsan");
  StartAt(SceneLoaderManager::SceneNames::OnlineModeSelectionType);
  ASSERT_TRUE(RunUntil([] { return !SceneLoaderManager::transitionInProgress; }));
  engine::FindObjectOfType<SceneLoaderManager>()->PublicOnlineMode();
  ASSERT_TRUE(RunUntil([] {
    return engine::SceneManager::ActiveSceneName() == "PublicOnlineMode" &&
           engine::FindObjectOfType<PublicOnlineController>();
  }));
}
