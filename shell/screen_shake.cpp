/*
 * Forwards shake requests to the shared Shake instance when its header exists at build time; with
 * no header or no live instance, each call does nothing.
 */
#include "shell/screen_shake.h"

#if __has_include("staging/shake.h")
#include "staging/shake.h"
#define SHELL_HAVE_SHAKE 1
#endif

namespace shell {

#ifdef SHELL_HAVE_SHAKE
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
#else
void RestartScreenShake() {}
void StartScreenShake() {}
void StopScreenShake() {}
#endif

}  // namespace shell
