// The one component of a kind that lives across scenes (the music, the doors, the camera shake):
// the first to wake holds the kind's slot and is kept through scene loads; a copy woken later (its
// scene loaded again) destroys its own object while the holder lives. A holder whose object is on
// its way out gives the slot to the newcomer.
#pragma once
#include "engine/object.h"

namespace engine {

/// From the component's Awake. True when `self` holds `slot` now (kept through scene loads);
/// false when another holds it (then `self`'s object is destroyed, and Awake should stop).
template <class T>
bool TakeSingleton(T*& slot, T* self) {
  if (slot && slot != self && slot->gameObject() && !slot->gameObject()->IsDestroyed()) {
    Destroy(self->gameObject());
    return false;
  }
  slot = self;
  DontDestroyOnLoad(self->gameObject());
  return true;
}

/// From the component's OnDestroy: empties the slot when `self` held it, and says whether it did.
template <class T>
bool ReleaseSingleton(T*& slot, T* self) {
  if (slot != self) return false;
  slot = nullptr;
  return true;
}

}  // namespace engine
