// The hearts and, under them, the streak dots that earn a heart (or a super power) back. The
// online scenes reuse it for every player's hearts.
#pragma once
#include <vector>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/sequence.h"
#include "rules/single_mode_links.h"

namespace engine {
class Image;
}

class LivesDisplayer : public engine::Component, public LivesDisplayerLink {
 public:
  ENGINE_CLONEABLE(LivesDisplayer)

  engine::Ref<engine::GameObject> hearts;             ///< heart images in order, each with a child "Up"
  engine::Color heartActiveColor{1.f, 0.30f, 0.40f, 1};  ///< full hearts are red, lost ones dim
  engine::Color heartInactiveColor{0.3f, 0.3f, 0.3f, 0.6f};
  engine::Ref<engine::GameObject> chargeContainer;    ///< child "Charge": the streak dots
  engine::Ref<engine::GameObject> dotTemplate;        ///< one dot: an image with a child "Up"
  engine::Color dotActiveColor{1, 1, 1, 1};
  engine::Color dotInactiveColor{1, 1, 1, 0.35f};
  int deltaBetweenDots = 50;                          ///< horizontal spacing of the dots
  float timeFirstStep = 0.4f, timeTwoStep = 0.1f;     ///< the two steps of heart and dot animations
  int lives = 0, streak = 0;                          ///< the values shown

  void SetLives(int number);
  void SetCharge(int full, int charge) override;
  engine::Sequence LifeUp(int newLife) override;
  engine::Sequence FullCharge() override;
  int GetLives() const { return lives; }
  int GetStreak() const { return streak; }
  int DotCount();

  void RemapReferences(const std::function<engine::GameObject*(engine::GameObject*)>& map) override;

 private:
  engine::Sequence UpdateHearts();
  void LightUp(engine::Image* heart);
  void GoOut(engine::Image* heart);
  engine::GameObject* Charge();
};
