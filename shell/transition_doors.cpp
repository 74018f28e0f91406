#include "shell/transition_doors.h"

#include "engine/app.h"
#include "engine/audio/audio_source.h"
#include "engine/render/image.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "engine/singleton.h"
#include "engine/time.h"
#include "shell/scene_loader_manager.h"
#include "shell/screen_shake.h"

using engine::Vec2;

DoorTargets DoorTargets::For(float width, float height, float offset) {
  // Integer halves, as the panels are placed on whole pixels.
  float halfW = static_cast<float>(static_cast<int>(width) / 2);
  float halfH = static_cast<float>(static_cast<int>(height) / 2);
  DoorTargets t;
  t.leftDoorClosed = t.rightDoorClosed = {halfW, halfH};
  t.leftDoorOpen = {-offset, halfH};
  t.rightDoorOpen = {width + offset, halfH};
  t.distance = Vec2::Distance(t.leftDoorClosed, t.leftDoorOpen);
  return t;
}

namespace {
constexpr float kMaxWaitForArt = 3;  // seconds the shut doors wait at most for art on its way
}  // namespace

namespace {
/// Counts a running sequence for as long as its frame lives (a stopped sequence too).
struct Running {
  engine::Ref<TransitionDoors> doors;
  int TransitionDoors::*count;
  Running(TransitionDoors* d, int TransitionDoors::*c) : doors(d), count(c) { ++(d->*count); }
  ~Running() {
    if (auto* d = doors.get()) --(d->*count);
  }
};
}  // namespace

void TransitionDoors::Awake() {
  if (!engine::TakeSingleton(_this, this)) {
    duplicate_ = true;
    return;
  }
  if (!audioSource) audioSource = engine::Ref<engine::AudioSource>(GetComponent<engine::AudioSource>());
}

void TransitionDoors::OnDestroy() {
  engine::ReleaseSingleton(_this, this);
}

Vec2 TransitionDoors::ScreenSize() const {
  if (screenSizeOverride.x > 0 && screenSizeOverride.y > 0) return screenSizeOverride;
  return engine::Renderer::Get().ScreenSize();
}

void TransitionDoors::ComputePositions() {
  Vec2 screen = ScreenSize();
  DoorTargets t = DoorTargets::For(screen.x, screen.y, offset);
  leftDoorOpen = t.leftDoorOpen;
  leftDoorClosed = t.leftDoorClosed;
  rightDoorOpen = t.rightDoorOpen;
  rightDoorClosed = t.rightDoorClosed;
  distance = t.distance;
  lastScreenWidth = screen.x;
  // Each panel covers its half of the frame and a little more, so no seam shows when shut.
  float scale = engine::Renderer::Get().UiScale();
  if (scale <= 0) scale = 1;
  Vec2 panel{screen.x / scale / 2 + 8, screen.y / scale + 16};
  for (auto* door : {leftDoor.get(), rightDoor.get()})
    if (door) door->sizeDelta = panel;
}

void TransitionDoors::Start() {
  ComputePositions();
  // The game's first scene begins behind shut doors.
  Place(leftDoorClosed, rightDoorClosed);
  ShowDoors(true);
}

void TransitionDoors::FixedUpdate() {
  if (ScreenSize().x != lastScreenWidth) ComputePositions();
}

void TransitionDoors::Update() {
  if (isOpen == lastIsOpen) return;
  StopAllSequences();
  StartSequence(isOpen ? Open() : Close());
}

void TransitionDoors::Place(Vec2 left, Vec2 right) {
  leftPos_ = left;
  rightPos_ = right;
  // Screen pixels (origin bottom left of the output) into the UI's reference frame.
  auto& r = engine::Renderer::Get();
  engine::Rect vp = r.Viewport();
  float scale = r.UiScale() > 0 ? r.UiScale() : 1;
  float bottom = r.ScreenSize().y - vp.y - vp.h;
  auto toCanvas = [&](Vec2 p) { return Vec2{(p.x - vp.x) / scale, (p.y - bottom) / scale}; };
  if (auto* d = leftDoor.get()) d->SetAnchoredPosition(toCanvas(left));
  if (auto* d = rightDoor.get()) d->SetAnchoredPosition(toCanvas(right));
}

void TransitionDoors::ShowDoors(bool show) {
  for (auto* door : {leftDoor.get(), rightDoor.get()})
    if (door) door->gameObject()->SetActive(show);
}

// Only the latest request moves the doors: a close asked for while they open (or the reverse)
// turns them round where they stand. The request it replaced then waits for the doors to come to
// rest and ends, so whoever awaits it never waits longer than the motion that won.
bool TransitionDoors::Superseded(unsigned request) const { return request != request_; }

engine::Sequence TransitionDoors::AwaitRest() {
  while (moving_ > 0) co_await engine::NextFrame();
}

engine::Sequence TransitionDoors::Close() {
  Running running(this, &TransitionDoors::closing_);
  const unsigned request = ++request_;
  {
    Running moving(this, &TransitionDoors::moving_);
    isOpen = lastIsOpen = false;
    ShowDoors(true);
    shell::RestartScreenShake();
    if (auto* source = audioSource.get(); source && doorsSFX) source->PlayOneShot(doorsSFX);
    while (!Superseded(request) && Vec2::Distance(leftPos_, leftDoorClosed) > minDistance) {
      float step = distance / timeInSeconds * engine::Time::deltaTime;
      Place(Vec2::MoveTowards(leftPos_, leftDoorClosed, step), Vec2::MoveTowards(rightPos_, rightDoorClosed, step));
      co_await engine::NextFrame();
    }
    if (!Superseded(request)) Place(leftDoorClosed, rightDoorClosed);
  }
  if (Superseded(request)) co_await AwaitRest();
}

engine::Sequence TransitionDoors::Open() {
  Running running(this, &TransitionDoors::opening_);
  const unsigned request = ++request_;
  {
    Running moving(this, &TransitionDoors::moving_);
    isOpen = lastIsOpen = true;
    shell::RestartScreenShake();
    for (float waited = 0; !Superseded(request) && waited < timeClosed; waited += engine::Time::deltaTime)
      co_await engine::NextFrame();
    // Art of the new scene still being rasterized stays behind the shut doors (a few seconds at most).
    // The doors stand still meanwhile, so the frames may give the art more of their time.
    for (float waited = 0; !Superseded(request) && engine::Textures::Rasterizing() > 0 && waited < kMaxWaitForArt;
         waited += engine::Time::unscaledDeltaTime) {
      engine::App::HoldStill();
      co_await engine::NextFrame();
    }
    if (!Superseded(request))
      if (auto* source = audioSource.get(); source && bellSFX) source->PlayOneShot(bellSFX);
    while (!Superseded(request) && Vec2::Distance(leftPos_, leftDoorOpen) > minDistance) {
      float step = distance / timeInSeconds * engine::Time::deltaTime;
      Place(Vec2::MoveTowards(leftPos_, leftDoorOpen, step), Vec2::MoveTowards(rightPos_, rightDoorOpen, step));
      co_await engine::NextFrame();
    }
    if (!Superseded(request)) {
      Place(leftDoorOpen, rightDoorOpen);
      shell::StopScreenShake();
      ShowDoors(false);
      SceneLoaderManager::TransitionReady();
    }
  }
  if (Superseded(request)) co_await AwaitRest();
}
