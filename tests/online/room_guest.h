// Another player of a private room: our own Socket.IO client on the real server, keeping every
// event it hears. It can play a fixed hand in each of its matches (again after a tie) and, as a
// spectator of an all-vs-all room, say it has watched a match through, as the game does.
#pragma once
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "engine/net/socket_manager.h"

struct RoomGuest {
  using Json = nlohmann::ordered_json;
  std::unique_ptr<engine::net::SocketManager> socket;
  std::vector<std::pair<std::string, Json>> events;
  std::string code;
  int hand = -1;            ///< played at each of its matches; -1 plays nothing
  bool answerReady = true;  ///< READYTOMATCH after a decided all-vs-all match it watched
  bool holdHands = false;   ///< the test says when to play (PlayHands), not the MATCH
  bool allVsAll = false;    ///< as the room's last UPDATE says
  Json match;               ///< the match in progress ("match" of the last MATCH)

  RoomGuest(const std::string& baseUrl, const std::string& roomCode, const std::string& name,
            const std::string& fighter = "oldman", int fixedHand = -1)
      : code(roomCode), hand(fixedHand) {
    socket = std::make_unique<engine::net::SocketManager>(baseUrl + "/socket.io/");
    socket->OnConnect([this, name, fighter] {
      socket->Emit(
          "SETUP",
          Json{{"name", name}, {"character", fighter}, {"connectionType", "PRIVATE"}, {"roomId", code}});
    });
    socket->OnAny([this](const std::string& e, const Json& p) { Heard(e, p); });
  }

  const std::string& Id() const { return socket->Id(); }
  bool Fights() const {
    if (!match.is_object()) return false;
    for (const auto& p : match.value("players", Json::array()))
      if (p.value("id", "") == Id()) return true;
    return false;
  }
  void Emit(const Json& message) { socket->Emit(code, message); }
  void PlayHands() {
    if (hand < 0 || !Fights()) return;
    for (int t = 0; t < match.value("turns", 1); ++t) Emit(Json{{"type", "ATTACK"}, {"attack", hand}});
  }

  Json Last(const std::string& name) const {
    for (auto it = events.rbegin(); it != events.rend(); ++it)
      if (it->first == name) return it->second;
    return nullptr;
  }
  std::vector<Json> All(const std::string& name) const {
    std::vector<Json> found;
    for (const auto& [e, p] : events)
      if (e == name) found.push_back(p);
    return found;
  }
  /// The decided results (a winner named), in order.
  std::vector<Json> Decided() const {
    std::vector<Json> found;
    for (const auto& r : All("RESULTS"))
      if (r.contains("winner") && r["winner"].is_string()) found.push_back(r);
    return found;
  }

 private:
  void Heard(const std::string& e, const Json& p) {
    events.emplace_back(e, p);
    if (e == "UPDATE") allVsAll = p.value("gameType", 0) == 1;
    if (e == "MATCH") {
      match = p.value("match", Json());
      if (!holdHands) PlayHands();
    }
    if (e == "RESULTS") {
      bool decided = p.contains("winner") && p["winner"].is_string();
      if (!decided) {
        if (!holdHands) PlayHands();  // a tie: the same match again
        return;
      }
      bool watched = !Fights();
      match = Json();
      if (watched && allVsAll && answerReady) Emit(Json{{"type", "READYTOMATCH"}});
    }
  }
};
