// What a match shows while the server holds a dropped player's seat: "Waiting for NAME to
// reconnect… N s", counting down the time the server said it holds the player, over the match.
// The server says who is away (PLAYERAWAY) and who is back (PLAYERBACK); the line goes when
// everyone is back, when the wait is over, or when the match controller clears it.
#pragma once
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/object.h"

namespace engine {
class Text;
}

class AwayRivalNotice : public engine::Component {
 public:
  template <class T> using Ref = engine::Ref<T>;

  // Scene settings.
  Ref<engine::GameObject> panel;  ///< everything shown; active while someone is away
  Ref<engine::Text> line;         ///< the waiting line

  /// The server's PLAYERAWAY payload: {"id", "name", "seconds"}. A bad one is logged and ignored.
  void Away(const nlohmann::ordered_json& payload);
  /// The server's PLAYERBACK payload: {"id"}. A bad one is logged and ignored.
  void Back(const nlohmann::ordered_json& payload);
  /// Nobody is waited for any more (a new game, the connection gone).
  void Clear();

  bool IsShown() const { return !away_.empty(); }
  /// The player waited for now (empty while hidden).
  std::string ShownName() const { return away_.empty() ? "" : away_.front().name; }

  void Awake() override;
  void Update() override;

 private:
  struct Away_ {
    std::string id, name;
    float left = 0;  ///< seconds of the server's hold left
  };
  void Refresh();
  std::vector<Away_> away_;
  int shownSeconds_ = -1;
  std::string shownName_;
};
