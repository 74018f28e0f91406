// The screen shake, kept for the whole run: shakes the main camera (and the objects tagged
// "Canvas") until stopped, or one object for a while. Still while the game is paused or slowed.
// It puts back only what it moved, in the scene it moved it in: a camera or canvas of a scene that
// has been unloaded is forgotten, and a shake still running then carries on with the new scene's.
#pragma once
#include <vector>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/sequence.h"

namespace engine {
class Camera;
}

class Shake : public engine::Component {
 public:
  ENGINE_CLONEABLE(Shake)

  float magnitude = 0.25f;     ///< default shake radius, world units
  bool shakeGUI = true;        ///< the camera shake also moves the objects tagged "Canvas"
  float magnitudeGUI = 10;     ///< radius of those objects and of ShakeThisUI, in their own units
  bool isShaking = false;      ///< the camera shake is running
  float customMagnitude = 0;   ///< replaces `magnitude` while it is not 0
  engine::Vec3 cameraInitialPosition;
  engine::Ref<engine::Camera> shakenCamera;  ///< the camera cameraInitialPosition belongs to
  std::vector<engine::Ref<engine::GameObject>> UICanvas;
  std::vector<engine::Vec3> UIInitialPositions;

  static inline Shake* _this = nullptr;

  /// The kept instance, or null (callers then skip shaking).
  static Shake* Find();

  void ShakeIt();
  void ShakeIt(float customMagnitude);
  void StopIt();
  void ShakeThis(engine::GameObject* target, float time);
  void ShakeThis(engine::GameObject* target, float time, float customMagnitude);
  void ShakeThisUI(engine::GameObject* target, float time);
  engine::Sequence ShakeThisCoroutine(engine::Ref<engine::GameObject> target, float time, bool UI);

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  float Radius() const { return customMagnitude != 0 ? customMagnitude : magnitude; }
  /// Remembers the main camera and the canvases where they stand now; false without a camera.
  bool TakeHold();
};
