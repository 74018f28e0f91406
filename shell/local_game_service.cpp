/*
 * Keeps the player's sign-in, achievement progress and scores in one JSON file, read afresh when
 * needed and rewritten whole on a change. Whether the player is signed in now is held in memory;
 * the stored signedIn flag only lets a later run sign in quietly. Reports are taken while signed
 * in and for identifiers in the catalogs. An unlocked achievement counts as waiting for upload
 * until MarkUploaded or MergeUnlocked marks it.
 */
#include "shell/local_game_service.h"

#include <nlohmann/json.hpp>

#include "engine/atomic_file.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/settings.h"
#include "rules/game_service_ids.h"
#include "shell/game_service_screens.h"

namespace {

using nlohmann::json;

// Lives in memory only: authenticated starts false in each run, whatever the store says, until
// Authenticate or MarkSignedIn sets it.
struct RunState {
  bool active = false;
  bool authenticated = false;
  std::string gravity;
};
RunState& R() {
  static RunState r;
  return r;
}

// Returns a JSON object in each case, so callers can index it by key. A missing file, or valid
// JSON of another kind such as a list, gives an empty one.
json ReadStore() {
  std::string text;
  if (!engine::ReadWholeFile(LocalGameService::StorePath(), text)) return json::object();
  try {
    json j = json::parse(text);
    if (j.is_object()) return j;
  } catch (const std::exception& e) {
    // A damaged store is set aside rather than lost, and the service starts afresh.
    engine::LogError(std::string("Game service: unreadable store, kept as .bad: ") + e.what());
    // The copy has to be made now, because the next WriteStore replaces the damaged file.
    engine::WriteFileAtomically(LocalGameService::StorePath() + ".bad", text);
  }
  return json::object();
}

void WriteStore(const json& j) { engine::WriteFileAtomically(LocalGameService::StorePath(), j.dump(2)); }

// Matches the service's identifier, not the game's id; null when nothing matches. The pointer
// stays good because the catalogs are static and constant.
const LocalGameService::Entry* Find(const std::vector<LocalGameService::Entry>& list, const std::string& id) {
  for (auto& e : list)
    if (e.id == id) return &e;
  return nullptr;
}

}  // namespace

// Looks for the setting "gameService." plus the game's id; without one the game's id serves as the
// identifier.
std::string LocalGameService::ServiceId(const std::string& gameId) {
  return engine::Settings::Get("gameService." + gameId, gameId);
}

namespace {
// A catalog as the game names it; the service's identifiers are added from the settings.
struct CatalogName {
  std::string gameId;
  bool lowerIsBetter = false;
};
std::vector<LocalGameService::Entry> WithServiceIds(const std::vector<CatalogName>& names) {
  std::vector<LocalGameService::Entry> list;
  for (const auto& n : names) list.push_back({n.gameId, n.lowerIsBetter, LocalGameService::ServiceId(n.gameId)});
  return list;
}
}  // namespace

const std::vector<LocalGameService::Entry>& LocalGameService::AchievementCatalog() {
  // Built on the first call and kept, so the settings with the identifiers must be in place by
  // then; later changes to them don't reach the catalog.
  static const std::vector<Entry> list = WithServiceIds({
      {GPGSIds::achievement_floor_10},       {GPGSIds::achievement_floor_20},
      {GPGSIds::achievement_floor_30},       {GPGSIds::achievement_floor_40},
      {GPGSIds::achievement_floor_50},       {GPGSIds::achievement_todo_calza_pollo},
      {GPGSIds::achievement_please_stop},    {GPGSIds::achievement_god_level},
      {GPGSIds::achievement_estamos_bien_en_el_refugio_los_33},
      {GPGSIds::achievement_combo_x_10},     {GPGSIds::achievement_combo_x_20},
      {GPGSIds::achievement_combo_x_30},     {GPGSIds::achievement_combo_x_40},
      {GPGSIds::achievement_combo_x_50},     {GPGSIds::achievement_first_ko},
      {GPGSIds::achievement_double_kill},    {GPGSIds::achievement_triple_kill},
      {GPGSIds::achievement_quadra_kill},    {GPGSIds::achievement_penta_kill},
      {GPGSIds::achievement_welcome_to_hell}, {GPGSIds::achievement_school_time},
      {GPGSIds::achievement_illuminati},     {GPGSIds::achievement_rockrock},
      {GPGSIds::achievement_bigboy},         {GPGSIds::achievement_im_proud},
      {GPGSIds::achievement_wisdom},         {GPGSIds::achievement_sweet_heart},
      {GPGSIds::achievement__jan_zandoka},
  });
  return list;
}

const std::vector<LocalGameService::Entry>& LocalGameService::LeaderboardCatalog() {
  static const std::vector<Entry> list = WithServiceIds({
      {GPGSIds::leaderboard_floor_master, false},
      // The deepest basement floor wins here: the same value as the floor master, sorted the
      // other way.
      {GPGSIds::leaderboard_intraterrestrial, true},
      {GPGSIds::leaderboard_score_breaker, false},
      {GPGSIds::leaderboard_combo_master, false},
      {GPGSIds::leaderboard_world_class_player_online, false},
      {GPGSIds::leaderboard_knockouts_online, false},
  });
  return list;
}

std::string LocalGameService::StorePath() { return engine::Platform::DataPath() + "/gameservice.json"; }

void LocalGameService::Activate() { R().active = true; }
bool LocalGameService::IsActive() { return R().active; }
bool LocalGameService::IsAuthenticated() { return R().authenticated; }

// Calls `done` before returning when the player is already signed in or the sign-in is quiet. With
// the prompt it is called when the answer comes, which may be much later.
void LocalGameService::Authenticate(SignInPrompt prompt, std::function<void(SignInStatus)> done) {
  if (R().authenticated) {
    if (done) done(SignInStatus::Success);
    return;
  }
  json store = ReadStore();
  bool known = store.value("/profile/signedIn"_json_pointer, false);
  if (prompt == SignInPrompt::CanPromptOnce) {
    // A player who signed in here before is signed in quietly; anyone else is left alone
    // until they ask for the service themselves (the menu's buttons, the referee's reward).
    if (known) R().authenticated = true;
    if (done) done(known ? SignInStatus::Success : SignInStatus::UiSignInRequired);
    return;
  }
  GameServiceScreens::ShowSignInPrompt([done](bool accepted) {
    if (accepted) {
      // Read again rather than reusing the copy from above: the store may have changed while the
      // prompt was waiting, and writing the old copy would undo that.
      json s = ReadStore();
      // A missing or wrongly typed profile becomes an object first, as indexing a number or a
      // string by key would throw.
      if (!s["profile"].is_object()) s["profile"] = json::object();
      s["profile"]["signedIn"] = true;
      if (!s["profile"].contains("name")) s["profile"]["name"] = engine::Settings::Get("gameServicePlayerName", "Player");
      WriteStore(s);
      R().authenticated = true;
    }
    // A refusal writes nothing, so the stored flag and the profile stay as they were.
    if (done) done(accepted ? SignInStatus::Success : SignInStatus::Canceled);
  });
}

// Starts no sign-in of its own; it passes on the state that Authenticate left, so it belongs after
// that call.
void LocalGameService::AuthenticateLocalUser(std::function<void(bool)> done) {
  if (done) done(R().authenticated);
}

void LocalGameService::SetGravityForPopups(const std::string& where) { R().gravity = where; }
const std::string& LocalGameService::PopupGravity() { return R().gravity; }

// Signs in without a prompt. The flag goes to the store too, so that the next run's quiet sign-in
// succeeds; a name already stored is kept.
void LocalGameService::MarkSignedIn() {
  R().authenticated = true;
  json s = ReadStore();
  if (!s["profile"].is_object()) s["profile"] = json::object();
  s["profile"]["signedIn"] = true;
  if (!s["profile"].contains("name")) s["profile"]["name"] = engine::Settings::Get("gameServicePlayerName", "Player");
  WriteStore(s);
}

// Both flags are cleared: with the stored one left true, the next quiet Authenticate would sign
// the player straight back in. The name, achievements and scores remain.
void LocalGameService::SignOut() {
  R().authenticated = false;
  json s = ReadStore();
  if (!s["profile"].is_object()) s["profile"] = json::object();
  s["profile"]["signedIn"] = false;
  WriteStore(s);
}

void LocalGameService::ShowAchievementsUI() { GameServiceScreens::ShowAchievements(); }
void LocalGameService::ShowLeaderboardUI() { GameServiceScreens::ShowLeaderboards(); }

void LocalGameService::ReportProgress(const std::string& id, double progress, std::function<void(bool)> done) {
  if (!R().authenticated || !Find(AchievementCatalog(), id)) {
    if (!R().authenticated) engine::LogInfo("Game service: not signed in; progress of " + id + " dropped");
    else engine::LogWarning("Game service: no achievement " + id);
    if (done) done(false);
    return;
  }
  json s = ReadStore();
  json& a = s["achievements"][id];
  if (!a.is_object()) a = json::object();
  double before = a.value("progress", 0.0);
  // Stored progress doesn't go down and stops at 100: with 60 stored, a report of 40 leaves 60 and
  // a report of 250 gives 100.
  a["progress"] = std::max(before, std::min(progress, 100.0));
  a["reports"] = a.value("reports", 0) + 1;
  // The time is set once, so repeated reports of 100 keep the moment of the first unlock.
  if (progress >= 100 && !a.contains("unlockedAt")) {
    a["unlockedAt"] = engine::Platform::WallClockMillis();
    engine::LogInfo("Game service: achievement unlocked: " + id);
  }
  WriteStore(s);
  if (done) done(true);
}

void LocalGameService::ReportScore(long long score, const std::string& leaderboard, std::function<void(bool)> done) {
  const Entry* board = Find(LeaderboardCatalog(), leaderboard);
  if (!R().authenticated || !board) {
    if (!board) engine::LogWarning("Game service: no leaderboard " + leaderboard);
    if (done) done(false);
    return;
  }
  json s = ReadStore();
  json& l = s["leaderboards"][leaderboard];
  if (!l.is_object()) l = json::object();
  // The first score is the best by default, and that test must come first because there is no
  // value to compare with yet. After it only a strictly better score counts: with -5 stored on a
  // lower-is-better board, -8 replaces it, while -3 or another -5 leaves the best and its time
  // alone.
  bool better = !l.contains("best") ||
                (board->lowerIsBetter ? score < l["best"].get<long long>() : score > l["best"].get<long long>());
  if (better) {
    l["best"] = score;
    l["bestAt"] = engine::Platform::WallClockMillis();
  }
  // Kept for each accepted score, even one that doesn't beat the best.
  l["last"] = score;
  l["submissions"] = l.value("submissions", 0) + 1;
  WriteStore(s);
  if (done) done(true);
}

std::vector<std::string> LocalGameService::UnlockedNotUploaded() {
  json s = ReadStore();
  std::vector<std::string> out;
  if (!s.contains("achievements") || !s["achievements"].is_object()) return out;
  // Partial progress has no unlockedAt and is left out; so is whatever already carries the
  // uploaded mark.
  for (auto& [id, a] : s["achievements"].items())
    if (a.is_object() && a.contains("unlockedAt") && !a.value("uploaded", false)) out.push_back(id);
  return out;
}

void LocalGameService::MarkUploaded(const std::string& id) {
  json s = ReadStore();
  json& a = s["achievements"][id];
  // Indexing an unknown id has added a null entry, but only to this copy; returning before the
  // write keeps it out of the file.
  if (!a.is_object()) return;
  a["uploaded"] = true;
  WriteStore(s);
}

// Takes over achievements unlocked elsewhere: local progress of 60 becomes 100, and the uploaded
// mark keeps them from being listed for upload again. Identifiers outside the catalog are skipped.
void LocalGameService::MergeUnlocked(const std::vector<std::string>& ids) {
  json s = ReadStore();
  bool changed = false;
  for (const auto& id : ids) {
    if (!Find(AchievementCatalog(), id)) continue;
    json& a = s["achievements"][id];
    if (!a.is_object()) a = json::object();
    // Both conditions are needed: one at 100 but not yet marked must still get its mark. When all
    // entries pass here, the file isn't rewritten.
    if (a.value("progress", 0.0) >= 100 && a.value("uploaded", false)) continue;
    a["progress"] = 100.0;
    // The list carries no times, so an achievement new to this store gets the time of the merge;
    // an earlier local time stays.
    if (!a.contains("unlockedAt")) a["unlockedAt"] = engine::Platform::WallClockMillis();
    a["uploaded"] = true;
    changed = true;
  }
  if (changed) WriteStore(s);
}

double LocalGameService::AchievementProgress(const std::string& id) {
  json s = ReadStore();
  return s.value(json::json_pointer("/achievements/" + id + "/progress"), 0.0);
}

// Tells a real best of 0 from no score at all, which BestScore can't, as it returns 0 for both.
bool LocalGameService::HasScore(const std::string& leaderboard) {
  json s = ReadStore();
  return s.contains("leaderboards") && s["leaderboards"].contains(leaderboard) &&
         s["leaderboards"][leaderboard].contains("best");
}

long long LocalGameService::BestScore(const std::string& leaderboard) {
  json s = ReadStore();
  return s.value(json::json_pointer("/leaderboards/" + leaderboard + "/best"), 0LL);
}

// The stored name comes first, then the "gameServicePlayerName" setting, then "Player".
std::string LocalGameService::PlayerName() {
  json s = ReadStore();
  return s.value("/profile/name"_json_pointer, engine::Settings::Get("gameServicePlayerName", "Player"));
}

// Clears only the state in memory. The file stays, so a quiet sign-in can still succeed afterwards
// if the stored flag is true.
void LocalGameService::ResetForTests() { R() = RunState{}; }
