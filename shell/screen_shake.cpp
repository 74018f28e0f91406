/*
 * Passes each request to whatever Shake::_this points at during the call, so no pointer is kept
 * here.
 */
#include "shell/screen_shake.h"

#include "staging/shake.h"

namespace shell {

void RestartScreenShake() {
  if (!Shake::_this) return;
  Shake::_this->StopIt();
  Shake::_this->ShakeIt();
}
void StartScreenShake() {
  if (Shake::_this) Shake::_this->ShakeIt();
}
void StopScreenShake() {
  if (Shake::_this) Shake::_this->StopIt();
}

}  // namespace shell
