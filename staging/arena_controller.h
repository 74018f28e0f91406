// The arena: sky, two cloud layers, back wall, floor and a crowd that jumps when a blow lands.
// `ArenaController` recolours it and rearranges the crowd for every level; `CrowdDetailed`
// raises dust where a spectator lands.
#pragma once
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/physics/physics2d.h"
#include "engine/render/canvas.h"
#include "engine/render/image.h"

class TiledSprite;

class ArenaController : public engine::Component {
 public:
  ENGINE_CLONEABLE(ArenaController)
  template <class T> using Ref = engine::Ref<T>;

  Ref<engine::Canvas> background;                 ///< the sky; its image is tinted
  Ref<engine::Image> backgroundImage;
  Ref<engine::GameObject> wall, floor;
  Ref<engine::GameObject> cloudsFront, cloudsBack;
  std::string backgroundSortingLayerName = "Arena";
  int backgroundSortingOrder = 0;                 ///< base drawing order of the arena
  std::vector<engine::Color> backgroundColor;     ///< sky colours, paired with cloudsColors
  std::vector<engine::Color> cloudsColors;
  std::vector<Ref<engine::GameObject>> crowd;     ///< the spectators, reshuffled
  int minActives = 7;                             ///< least spectators switched on by a reshuffle
  int maxDistance = 1;                            ///< largest random spacing unit
  std::vector<Ref<engine::Rigidbody2D>> crowdRigidBoy;  ///< the bodies that jump
  float punchMinForce = 1.5f, punchMaxForce = 2.5f;     ///< upward speed range of Jump(1)

  /// New colours and a new crowd (each level or match).
  void Config();
  /// Every crowd body jumps with its own speed, `multiplier` times the base range.
  void Jump(int multiplier);
  void ChangeColor();
  void ShuffleCrowd();
  /// The colour pair chosen last (−1 before any).
  int colorIndex() const { return colorIndex_; }

  void Start() override;

 private:
  Ref<TiledSprite> cloudsFrontRenderer_, cloudsBackRenderer_;
  int colorIndex_ = -1;
};

/// On a spectator: dust where it lands.
class CrowdDetailed : public engine::Component, public engine::CollisionListener {
 public:
  ENGINE_CLONEABLE(CrowdDetailed)
  engine::Ref<engine::GameObject> dust;  ///< DustParticle template
  int sortingOrder = 1;                  ///< its sprite's order + 1

  void Start() override;
  void OnCollisionEnter2D(const engine::Collision2D& collision) override;
};
