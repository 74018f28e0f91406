/*
 * Drives a screen frame by frame: the first update starts the sequence of music and doors, and
 * every update passes on a hidden window and the back key. Subclasses change the reactions through
 * virtual hooks.
 */
#include "shell/scene_controller.h"

#include "engine/platform.h"
#include "engine/render/input.h"
#include "engine/time.h"
#include "shell/master_audio_player.h"
#include "shell/popups.h"
#include "shell/scene_loader_manager.h"
#include "shell/transition_doors.h"

void SceneController::Start() {
  engine::Platform::SetSleepTimeout(engine::Platform::SleepTimeout::SystemSetting);
  Localize();
}

void SceneController::Update() {
  if (openDoor) {
    // Cleared before the sequence starts, so later frames do not start a second one.
    openDoor = false;
    StartSequence(SetReady());
  }
  if (engine::Input::WindowHidden()) WindowHidden();
  HandleBackKey();
}

void SceneController::HandleBackKey() {
  if (!engine::Input::BackPressed()) return;
  // A pop-up over the scene takes the back key for itself.
  if (Popups::CloseTopmost()) return;
  // Any scale but exactly 1 counts as held, so 0, 0.5 and 2 all go to the other hook.
  if (engine::Time::timeScale != 1.f) {
    BackWhileTimeHeld();
    return;
  }
  BackWhileRunning();
}

void SceneController::BackWhileRunning() {
  // Without a loader in the scene the key does nothing.
  if (auto* loader = engine::FindObjectOfType<SceneLoaderManager>()) loader->Back();
}

void SceneController::PlayMusic() {
  auto* player = MasterAudioPlayer::_player;
  if (!player) return;
  if (currentMusic == Music::InGame)
    player->InGameMusic();
  else
    player->MenuMusic();
}

engine::Sequence SceneController::SetReady() {
  PlayMusic();
  engine::Ref<TransitionDoors> doors(TransitionDoors::_this);
  if (!doors) co_return;
  co_await doors->Open();
  isReady = true;
}
