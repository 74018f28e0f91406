// Rewrites the handles a component holds after Instantiate: a handle into the template points to
// the same object or component in the copy; one outside the template (or empty) stays as it is.
#pragma once
#include <functional>

#include "engine/object.h"

namespace engine {

/// A component handle: the same component in the copy (same type, same rank on its object).
template <class T>
Ref<T> RemapRef(const Ref<T>& ref, const std::function<GameObject*(GameObject*)>& map) {
  T* c = ref.get();
  if (!c) return ref;
  GameObject* from = c->gameObject();
  GameObject* to = map(from);
  if (!to || to == from) return ref;
  auto src = from->template GetComponents<T>();
  auto dst = to->template GetComponents<T>();
  for (size_t i = 0; i < src.size() && i < dst.size(); ++i)
    if (src[i] == c) return Ref<T>(dst[i]);
  return Ref<T>();
}

/// A component handle: the copy's first component of that type on the mapped object (none when
/// it has none).
template <class T>
Ref<T> RemapByType(const Ref<T>& ref, const std::function<GameObject*(GameObject*)>& map) {
  if (!ref) return ref;
  GameObject* to = map(ref->gameObject());
  return to ? Ref<T>(to->template GetComponent<T>()) : ref;
}

/// An object handle: the mapped object.
inline Ref<GameObject> RemapObject(const Ref<GameObject>& ref, const std::function<GameObject*(GameObject*)>& map) {
  if (!ref) return ref;
  GameObject* to = map(ref.get());
  return to ? Ref<GameObject>(to) : ref;
}

}  // namespace engine
