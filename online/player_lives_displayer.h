// The name, and in an all-vs-all room the hearts, over one fighter of a private match.
#pragma once
#include <string>

#include "engine/math.h"
#include "engine/object.h"

namespace engine {
class Text;
}
class LivesDisplayer;

class PlayerLivesDisplayer : public engine::Component {
 public:
  ENGINE_CLONEABLE(PlayerLivesDisplayer)
  engine::Ref<engine::Text> playerName;
  engine::Ref<LivesDisplayer> livesDisplayer;
  float withLivesNameY = 0;       ///< the name's height with hearts under it
  float withoutLivesNameY = -20;  ///< and without
  engine::Vec2 withLivesVector, withoutLivesVector;
  bool vectorsReady = false;

  /// Hearts shown (and the name above them) or hidden (and the name lower).
  void Config(bool showLives);
  void SetName(const std::string& name);
  void SetLives(int lives);
  void LifeUp();
  void LifeDown();
};
