// Rewrites a component handle after Instantiate: a handle into the template points to the same
// component (same type, same rank on its object) in the copy.
#pragma once
#include <functional>

#include "engine/object.h"

namespace engine {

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

}  // namespace engine
