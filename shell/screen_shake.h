// The doors and the menu shake the screen through the fight staging's shared shake, when the
// game has one; these do nothing without it.
#pragma once

namespace shell {
/// Stops a running camera shake and starts a new one.
void RestartScreenShake();
/// Starts the camera shake (keeps one that runs).
void StartScreenShake();
void StopScreenShake();
}  // namespace shell
