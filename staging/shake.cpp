/*
 * Shakes the main camera, and optionally the objects tagged "Canvas", by placing them each frame
 * at a random offset from a remembered rest position. ShakeIt records those positions through
 * TakeHold, Update applies the offsets, and StopIt puts everything back. ShakeThis and ShakeThisUI
 * instead shake one object for a given time in a sequence of its own.
 */
#include "staging/shake.h"

#include "engine/random.h"
#include "engine/render/camera.h"
#include "engine/singleton.h"
#include "engine/time.h"

using namespace engine;

namespace {
Vec3 RandomInSphere(float r) {
  float x, y, z;
  Random::InsideUnitSphere(x, y, z);
  return {x * r, y * r, z * r};
}
}  // namespace

Shake* Shake::Find() {
  if (_this && _this->gameObject() && !_this->gameObject()->IsDestroyed()) return _this;
  return FindObjectOfType<Shake>();
}

void Shake::Awake() {
  TakeSingleton(_this, this);
}

void Shake::OnDestroy() {
  ReleaseSingleton(_this, this);
}

// Records the rest positions, so it must run while nothing is displaced. Without a main camera it
// returns false and leaves both lists empty.
bool Shake::TakeHold() {
  auto* cam = Camera::main();
  shakenCamera = Ref<Camera>(cam);
  UICanvas.clear();
  UIInitialPositions.clear();
  if (!cam) return false;
  cameraInitialPosition = cam->transform()->localPosition;
  if (shakeGUI) {
    // Each object goes back to where it stood; our canvases are laid out in their own units, so
    // their local position is what is remembered (not a viewport point, which would move them).
    for (auto* go : World::Get().FindGameObjectsWithTag("Canvas")) {
      // The two lists are matched by index and must grow together.
      UICanvas.emplace_back(go);
      UIInitialPositions.push_back(go->transform.localPosition);
    }
  }
  return true;
}

void Shake::ShakeIt() {
  // Taking hold again in mid-shake would record a displaced position as the rest position.
  if (isShaking) return;
  if (!TakeHold()) return;
  isShaking = true;
}

void Shake::ShakeIt(float custom) {
  customMagnitude = custom;
  ShakeIt();
}

void Shake::StopIt() {
  if (!isShaking) return;
  isShaking = false;
  if (auto* cam = shakenCamera.get()) cam->transform()->localPosition = cameraInitialPosition;
  shakenCamera = {};
  for (size_t i = 0; i < UICanvas.size(); ++i)
    if (auto* go = UICanvas[i].get()) go->transform.localPosition = UIInitialPositions[i];
  customMagnitude = 0;
}

void Shake::Update() {
  // At any other time scale, as in a pause, everything stays at its last offset.
  if (!isShaking || Time::timeScale != 1.f) return;
  // The scene it was shaking is gone: the next one's camera starts from where that scene put it.
  if (!shakenCamera && !TakeHold()) return;
  // The offset is added to the rest position, not the current one, so the camera can't drift away.
  shakenCamera->transform()->localPosition = cameraInitialPosition + RandomInSphere(Radius());
  if (!shakeGUI) return;
  for (size_t i = 0; i < UICanvas.size(); ++i)
    if (auto* go = UICanvas[i].get()) go->transform.localPosition = UIInitialPositions[i] + RandomInSphere(magnitudeGUI);
}

void Shake::ShakeThis(GameObject* target, float time) { StartSequence(ShakeThisCoroutine(Ref<GameObject>(target), time, false)); }

void Shake::ShakeThis(GameObject* target, float time, float custom) {
  customMagnitude = custom;
  ShakeThis(target, time);
}

void Shake::ShakeThisUI(GameObject* target, float time) { StartSequence(ShakeThisCoroutine(Ref<GameObject>(target), time, true)); }

// The target is held by Ref and checked again after each wait, since it may be destroyed
// meanwhile. The time runs down by deltaTime: 0.5 at 0.25 a frame gives two offsets before the
// object returns to its start.
Sequence Shake::ShakeThisCoroutine(Ref<GameObject> target, float time, bool UI) {
  if (!target) co_return;
  Vec3 start = target->transform.localPosition;
  while (time > 0 && target) {
    if (Time::timeScale == 1.f) target->transform.localPosition = start + RandomInSphere(UI ? magnitudeGUI : Radius());
    co_await NextFrame();
    time -= Time::deltaTime;
  }
  if (target) target->transform.localPosition = start;
  customMagnitude = 0;
}
