/*
 * Polls the doors once a frame until they rest, a missing doors object counting as rest, and then
 * settles a transition still marked as running.
 */
#include "online/online_leave.h"

#include "shell/scene_loader_manager.h"
#include "shell/transition_doors.h"

namespace online_leave {

engine::Sequence WaitForDoorsAtRest(bool doorsEverOpened) {
  for (;;) {
    auto* doors = TransitionDoors::_this;
    if (!doors || (!doors->isOpening() && !doors->isClosing())) break;
    co_await engine::NextFrame();
  }
  if (!doorsEverOpened && SceneLoaderManager::transitionInProgress) SceneLoaderManager::TransitionReady();
}

}  // namespace online_leave
