/*
 * Turns game events into HTTP requests to the game server and keeps the account in a JSON file.
 * The methods share one State through S(), and their requests pass through Call, which hands back
 * a status and a JSON body, with status 0 when no answer came. A sync runs three steps in a chain,
 * unlocked achievements, then stored climb results, then the account's own list, each started when
 * the one before ends. Configure has to come first, since no request leaves without a client.
 */
#include "shell/online_game_service.h"

#include <memory>
#include <nlohmann/json.hpp>

#include "engine/atomic_file.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "rules/game_service_ids.h"
#include "shell/local_game_service.h"

#if __has_include("engine/net/http_client.h")
#include "engine/net/http_client.h"
// Without the client header the code still builds: Enabled() is false and Call answers status 0 at
// once, which callers handle like a lost connection.
#define JANKEN_HAS_HTTP 1
#endif

namespace {

using nlohmann::json;
using Done = std::function<void(int status, const json& body)>;

struct State {
  // Kept without trailing slashes, so that Configure can tell whether the address really changed.
  std::string base;
#ifdef JANKEN_HAS_HTTP
  // Null while the online side is off; Enabled() tests just this pointer.
  std::unique_ptr<engine::net::HttpClient> http;
#endif
  // Set on the first read of the account file, whether or not that read worked, so the disk is not
  // asked again.
  bool loaded = false;
  json account = json::object();  // playerId, token, name, pendingClimbs
  std::string climbId;            // the open climb, if the server opened one
  bool creating = false;
  // Callers of EnsureAccount that arrived before the creating request was answered; they all get
  // the same result.
  std::vector<std::function<void(bool)>> waitingForAccount;
  // True from the start of a sync until its last step ends, so two syncs never send the same queue
  // side by side.
  bool syncing = false;
};
// Kept until the process ends and never destroyed: the HTTP client's network thread and its frame
// hook must not be torn down among the other statics at exit.
State& S() {
  static State* s = new State;
  return *s;
}

// Compares the id with the achievements for 1 to 5 knockouts, the ones SendAchievements does not
// send.
bool IsKnockoutAchievement(const std::string& id) {
  for (int kos = 1; kos <= 5; ++kos)
    if (Achievements::GetAchivementByKOs(kos) == id) return true;
  return false;
}

// Reads the file on first use and returns the live object, so callers change it in place and then
// call SaveAccount. An empty object means there is no account. A file that cannot be parsed, or
// that lacks a token or player id, is moved aside and the account stays empty.
json& Account() {
  auto& s = S();
  if (s.loaded) return s.account;
  s.loaded = true;
  std::string text;
  if (!engine::ReadWholeFile(OnlineGameService::AccountPath(), text)) return s.account;
  try {
    json j = json::parse(text);
    if (j.is_object() && j.value("token", "").size() > 0 && j.value("playerId", "").size() > 0) s.account = j;
    else engine::KeepAside(OnlineGameService::AccountPath(), "The game-service account", "it holds no account");
  } catch (const std::exception& e) {
    engine::KeepAside(OnlineGameService::AccountPath(), "The game-service account", e.what());
  }
  return s.account;
}

void SaveAccount() {
  // The token is a secret: the file is the player's own, never readable by other users.
  engine::WriteSecretFileAtomically(OnlineGameService::AccountPath(), Account().dump(2));
}

/// The server no longer knows this token: the account file is kept aside (never deleted) and the
/// device is local again until the next sign-in makes a new account.
void ForgetAccount(const std::string& why) {
  // Moved aside before the memory is cleared. `loaded` stays true, so the next Account() returns
  // the empty object without reading the disk.
  engine::KeepAside(OnlineGameService::AccountPath(), "The game-service account", why);
  S().account = json::object();
  S().climbId.clear();
}

// Sends one request and reports through `done`, which may be empty. A null `body` goes out as an
// empty string, and the token is read at the moment of sending, so a request made after a claim
// carries the new one.
void Call(const std::string& method, const std::string& target, const json& body, bool withToken, Done done) {
#ifdef JANKEN_HAS_HTTP
  auto& s = S();
  if (!s.http) {
    if (done) done(0, json());
    return;
  }
  std::string token = withToken ? Account().value("token", "") : "";
  s.http->Send(method, target, body.is_null() ? "" : body.dump(), token,
               [done, withToken](const engine::net::HttpClient::Response& r) {
                 json parsed;
                 // Parsed without exceptions: text that is not JSON gives a discarded value, which
                 // `done` receives as null.
                 if (!r.body.empty()) parsed = json::parse(r.body, nullptr, false);
                 if (r.status == 0) engine::LogInfo("Game service: the server did not answer (" + r.error + ")");
                 // Only a request that carried the token can prove it unknown. The HasAccount test
                 // keeps a second 401, from a request sent earlier, from setting the file aside
                 // twice. This runs before `done`, so callbacks already see the device without an
                 // account.
                 if (r.status == 401 && withToken && OnlineGameService::HasAccount())
                   ForgetAccount("the server does not know its token");
                 if (done) done(r.status, parsed.is_discarded() ? json() : parsed);
               });
#else
  (void)method, (void)target, (void)body, (void)withToken;
  if (done) done(0, json());
#endif
}

// Status 0 gives "OFFLINE"; a body such as {"error": {"code": "CODE_UNKNOWN"}} gives
// "CODE_UNKNOWN"; other shapes give "ERROR".
std::string ErrorCode(int status, const json& body) {
  if (status == 0) return "OFFLINE";
  if (body.is_object() && body.contains("error") && body["error"].is_object())
    return body["error"].value("code", "ERROR");
  return "ERROR";
}

// Sends the stored results one at a time from the front and calls itself after each answer until
// the list is empty. With no list yet, the [] lookup adds a null entry, which counts as empty.
void SendPendingClimbs(std::function<void()> done) {
  json& pending = Account()["pendingClimbs"];
  if (!pending.is_array() || pending.empty()) {
    if (done) done();
    return;
  }
  json climb = pending.front();
  std::string id = climb.value("climbId", "");
  json result = {{"floor", climb.value("floor", 0)}, {"score", climb.value("score", 0LL)},
                 {"combo", climb.value("combo", 0)}, {"levels", climb.value("levels", 0)}};
  Call("POST", "/api/v1/climbs/" + id + "/finish", result, true, [id, done](int status, const json& body) {
    // These answers say nothing final about the result, so it stays stored and the chain stops. A
    // 503 keeps the climb, while a 400 falls through, is logged and removed, so one refused result
    // cannot block those behind it.
    if (status == 0 || status >= 500 || status == 429 || status == 401) {
      if (done) done();  // tried again at the next sync
      return;
    }
    if (status != 200)
      engine::LogWarning("Game service: the server refused the climb's result (" + ErrorCode(status, body) + ")");
    // Looked up again by id, because the account object may have changed while the request was
    // under way.
    json& list = Account()["pendingClimbs"];
    for (auto it = list.begin(); it != list.end(); ++it) {
      if (it->value("climbId", "") == id) {
        list.erase(it);
        break;
      }
    }
    SaveAccount();
    SendPendingClimbs(done);
  });
}

// Works through its own copy of the list from the back: {"a", "b"} sends b, then a from b's
// answer.
void SendAchievements(std::vector<std::string> ids, std::function<void()> done) {
  if (ids.empty()) {
    if (done) done();
    return;
  }
  std::string id = ids.back();
  ids.pop_back();
  if (IsKnockoutAchievement(id)) {  // the server grants these from its own count
    LocalGameService::MarkUploaded(id);
    SendAchievements(std::move(ids), done);
    return;
  }
  Call("PUT", "/api/v1/players/me/achievements/" + id, json(), true, [id, ids, done](int status, const json&) {
    // A 404 is marked as well, so an id the server does not have is not sent at every sync. After
    // a 500 the id stays unmarked for the next sync and the chain goes on with the rest.
    if (status == 200 || status == 404) LocalGameService::MarkUploaded(id);
    if (status == 0 || status == 401) {
      if (done) done();
      return;
    }
    SendAchievements(ids, done);
  });
}

// Merges the ids the account holds into the local store. `done` runs whatever the status, since
// the sync's busy flag is cleared there.
void TakeInAccount(std::function<void()> done) {
  Call("GET", "/api/v1/players/me", json(), true, [done](int status, const json& body) {
    if (status == 200 && body.contains("achievements") && body["achievements"].is_array()) {
      std::vector<std::string> held;
      for (auto& id : body["achievements"])
        if (id.is_string()) held.push_back(id.get<std::string>());
      LocalGameService::MergeUnlocked(held);
    }
    if (done) done();
  });
}

}  // namespace

void OnlineGameService::Configure(const std::string& serverBase) {
  auto& s = S();
  std::string base = serverBase;
  while (!base.empty() && base.back() == '/') base.pop_back();
  // An unchanged address keeps the client together with its waiting requests.
  if (base == s.base) return;
  s.base = base;
#ifdef JANKEN_HAS_HTTP
  s.http.reset();
  if (!base.empty()) s.http = std::make_unique<engine::net::HttpClient>(base);
#endif
}

bool OnlineGameService::Enabled() {
#ifdef JANKEN_HAS_HTTP
  return S().http != nullptr;
#else
  return false;
#endif
}

bool OnlineGameService::HasAccount() { return !Account().value("token", "").empty(); }
std::string OnlineGameService::Token() { return Account().value("token", ""); }
std::string OnlineGameService::PlayerId() { return Account().value("playerId", ""); }
std::string OnlineGameService::AccountPath() { return engine::Platform::DataPath() + "/gameservice_account.json"; }

void OnlineGameService::EnsureAccount(const std::string& name, std::function<void(bool)> done) {
  auto& s = S();
  if (HasAccount()) {
    Sync();
    if (done) done(true);
    return;
  }
  if (!Enabled()) {
    if (done) done(false);
    return;
  }
  // Queued before the `creating` test, so a second call during creation waits for the first
  // request instead of making a second player. The first caller's name is the one used.
  if (done) s.waitingForAccount.push_back(std::move(done));
  if (s.creating) return;
  s.creating = true;
  Call("POST", "/api/v1/players", json{{"name", name}}, false, [](int status, const json& body) {
    auto& st = S();
    st.creating = false;
    bool made = status == 201 && body.is_object() && body.value("token", "").size() > 0;
    if (made) {
      json& a = Account();
      a["playerId"] = body.value("playerId", "");
      a["token"] = body.value("token", "");
      a["name"] = body.value("name", "");
      SaveAccount();
      engine::LogInfo("Game service: signed in as a new player");
      Sync();
    }
    // Moved to a local list first, so a waiter that calls EnsureAccount again does not change the
    // list being walked.
    auto waiting = std::move(st.waitingForAccount);
    st.waitingForAccount.clear();
    for (auto& w : waiting) w(made);
  });
}

void OnlineGameService::Sync(std::function<void()> done) {
  auto& s = S();
  // `done` also runs at once when a sync is already going, so it does not prove that anything was
  // exchanged.
  if (!HasAccount() || !Enabled() || s.syncing) {
    if (done) done();
    return;
  }
  s.syncing = true;
  // The account's list is fetched last so that it can include what was just sent.
  SendAchievements(LocalGameService::UnlockedNotUploaded(), [done] {
    SendPendingClimbs([done] {
      TakeInAccount([done] {
        // Cleared before `done`, which may then start another sync.
        S().syncing = false;
        if (done) done();
      });
    });
  });
}

void OnlineGameService::Rename(const std::string& name) {
  if (!HasAccount() || !Enabled() || name.empty() || Account().value("name", "") == name) return;
  Call("PATCH", "/api/v1/players/me", json{{"name", name}}, true, [name](int status, const json&) {
    if (status != 200) return;  // tried again with the next run
    // Stored only after a 200; until then the old name differs from the wanted one and a later
    // call tries again.
    Account()["name"] = name;
    SaveAccount();
  });
}

void OnlineGameService::AchievementUnlocked(const std::string& id) {
  if (!HasAccount() || !Enabled()) return;  // it waits in the local store
  SendAchievements({id}, {});
}

void OnlineGameService::ClimbStarted() {
  auto& s = S();
  // Cleared before any early return, so the new climb cannot be finished under the previous one's
  // id.
  s.climbId.clear();
  if (!HasAccount() || !Enabled()) return;
  Call("POST", "/api/v1/climbs", json(), true, [](int status, const json& body) {
    if (status == 201 && body.is_object()) S().climbId = body.value("climbId", "");
  });
}

void OnlineGameService::ClimbFinished(int floor, long long score, int combo, int levels) {
  auto& s = S();
  if (s.climbId.empty() || !HasAccount()) return;  // a climb the server never opened stays local
  json& pending = Account()["pendingClimbs"];
  if (!pending.is_array()) pending = json::array();
  pending.push_back({{"climbId", s.climbId}, {"floor", floor}, {"score", score}, {"combo", combo}, {"levels", levels}});
  // Cleared once queued, so a second call for the same climb returns early.
  s.climbId.clear();
  SaveAccount();  // kept until the server has it, across a crash or a lost connection
  SendPendingClimbs({});
}

void OnlineGameService::FetchBoard(const std::string& board, Period period, bool aroundMe, int limit,
                                   std::function<void(bool, std::vector<BoardEntry>)> done) {
  if (!Enabled() || (aroundMe && !HasAccount())) {
    if (done) done(false, {});
    return;
  }
  // For board "x", the week, 20 rows and aroundMe this gives
  // "/api/v1/leaderboards/x?period=week&limit=20&around=me".
  std::string target = "/api/v1/leaderboards/" + board + "?period=" + (period == Period::Week ? "week" : "all") +
                       "&limit=" + std::to_string(limit) + (aroundMe ? "&around=me" : "");
  Call("GET", target, json(), aroundMe, [done](int status, const json& body) {
    std::vector<BoardEntry> entries;
    bool ok = status == 200 && body.is_object() && body.contains("entries") && body["entries"].is_array();
    if (ok) {
      for (auto& e : body["entries"]) {
        if (!e.is_object()) continue;
        entries.push_back({e.value("rank", 0), e.value("playerId", ""), e.value("name", ""), e.value("score", 0LL)});
      }
    }
    if (done) done(ok, std::move(entries));
  });
}

void OnlineGameService::RequestTransferCode(std::function<void(bool, std::string)> done) {
  if (!HasAccount() || !Enabled()) {
    if (done) done(false, "");
    return;
  }
  Call("POST", "/api/v1/players/me/transfer-code", json(), true, [done](int status, const json& body) {
    bool ok = status == 201 && body.is_object() && body.contains("code");
    if (done) done(ok, ok ? body.value("code", "") : "");
  });
}

void OnlineGameService::ClaimTransferCode(const std::string& code, std::function<void(std::string)> done) {
  if (!Enabled()) {
    if (done) done("OFFLINE");
    return;
  }
  // This device's own account (if any) comes along: its achievements join the claimed account.
  Call("POST", "/api/v1/players/claim", json{{"code", code}}, HasAccount(), [done](int status, const json& body) {
    if (status != 200 || !body.is_object() || body.value("token", "").empty()) {
      if (done) done(ErrorCode(status, body));
      return;
    }
    // Only these three fields are replaced; results still waiting in pendingClimbs stay in the
    // object.
    json& a = Account();
    a["playerId"] = body.value("playerId", "");
    a["token"] = body.value("token", "");
    a["name"] = body.value("name", "");
    SaveAccount();
    // What this device won offline goes up too, then the trophy wall shows the account's.
    OnlineGameService::Sync([done] {
      if (done) done("");
    });
  });
}

int OnlineGameService::Pending() {
#ifdef JANKEN_HAS_HTTP
  return S().http ? S().http->Pending() : 0;
#else
  return 0;
#endif
}

void OnlineGameService::ResetForTests() {
  auto& s = S();
#ifdef JANKEN_HAS_HTTP
  s.http.reset();
#endif
  // Clears `loaded` and `base` too, so the account file is read again and Configure builds a
  // client even for the same address.
  s = State{};
}
