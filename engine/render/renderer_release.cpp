// Memory the renderer gives back: the GPU pictures of scenes left behind, the group picture once
// idle, and the heap glibc keeps after big pictures are freed.
#include <cstddef>
#include <cstdint>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "engine/render/draw_submission.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "engine/scene.h"

namespace engine {

// A few seconds into a scene, the pictures it has not drawn (the scenes left behind) give their
// GPU memory back. Pictures a scene draws now and then (a pause panel, a clash's flash) stay.
constexpr uint64_t kLeftBehindFrames = 300;
constexpr uint64_t kGroupTargetIdleFrames = 60;

void Renderer::ReleaseUnused() {
  auto& s = scratch();
  ++s.frame;
  size_t freed = 0;
  if (int scene = SceneManager::ActiveSceneGeneration(); scene != s.scene) {
    s.scene = scene;
    s.sceneFrame = s.frame;
    Textures::BeginScene();
  }
  if (s.frame == s.sceneFrame + kLeftBehindFrames) freed += Textures::ReleaseLeftBehind();
  if (s.groupTarget && s.groupTargetFrame + kGroupTargetIdleFrames == s.frame) {
    freed += static_cast<size_t>(s.groupTargetW) * s.groupTargetH * 4;
    ReleaseGroupTarget();
  }
#ifdef __GLIBC__
  // Big pictures freed lie in the heap until glibc is asked to hand such memory back.
  if (freed > (4 << 20)) malloc_trim(0);
#else
  (void)freed;  // elsewhere the allocator hands memory back by itself
#endif
}

}  // namespace engine
