// The pictures a frame needs and does not have on the GPU yet: made on the workers within the
// frame's picture budget, uploaded here, the hidden ones made in the background.
#include <algorithm>
#include <chrono>
#include <utility>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "engine/render/draw_submission.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "engine/worker_pool.h"

namespace engine {

void Renderer::PrepareTextures() {
  // Every picture of the frame not on the GPU yet and not hidden under opaque pictures: those to
  // rasterize go to the workers at once, and this thread makes those no worker has started, then
  // waits for the rest and uploads. Hidden ones are made in the background, for when they show.
  prepareMillis_ = 0;
  auto& missing = scratch().missing;
  auto& tried = scratch().tried;
  tried.clear();
  bool assumed = FindHidden(true);
  for (const DrawList* list : {&world_, &screen_})
    for (const auto& cmd : list->commands())
      if (cmd.texture) cmd.texture->MarkListed();
  auto findMissing = [&] {
    missing.clear();
    for (auto [list, hidden] : {std::pair{&world_, &hiddenWorld_}, std::pair{&screen_, &hiddenScreen_}}) {
      const auto& cmds = list->commands();
      for (size_t i = 0; i < cmds.size(); ++i) {
        Texture* t = cmds[i].texture;
        if (t && !(*hidden)[i] && !t->onGpu() && std::find(missing.begin(), missing.end(), t) == missing.end() &&
            std::find(tried.begin(), tried.end(), t) == tried.end())
          missing.push_back(t);
      }
    }
    tried.insert(tried.end(), missing.begin(), missing.end());
  };
  auto prepareHidden = [&] {
    for (auto [list, hidden] : {std::pair{&world_, &hiddenWorld_}, std::pair{&screen_, &hiddenScreen_}}) {
      const auto& cmds = list->commands();
      for (size_t i = 0; i < cmds.size(); ++i)
        if ((*hidden)[i] && cmds[i].texture && !cmds[i].texture->onGpu()) cmds[i].texture->Prepare(false);
    }
  };
  findMissing();
  if (missing.empty()) {
    prepareHidden();
    if (assumed) FindHidden(false);
#ifdef __GLIBC__
    // A scene's art has arrived: rasters were made on the workers and freed here after their
    // upload, and glibc keeps such memory in the workers' arenas unless asked to hand it back.
    if (uploadedSinceTrim_ > (16 << 20)) malloc_trim(0);
#endif
    uploadedSinceTrim_ = 0;
    return;
  }
  for (Texture* t : missing) uploadedSinceTrim_ += static_cast<size_t>(t->pixelWidth()) * t->pixelHeight() * 4;
  auto start = std::chrono::steady_clock::now();
  auto spent = [&] { return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count(); };
  for (Texture* t : missing) t->Prepare(true);
  // Without workers nobody else would make them.
  if (pictureWaitMillis < 0 || !drewOnce_ || WorkerPool::Threads() == 0) {
    // Pictures taken for opaque that are not uncover what lies under them: those come next.
    while (!missing.empty()) {
      for (Texture* t : missing) t->TryRasterHere();
      for (Texture* t : missing) t->sdl();
      FindHidden(true);
      findMissing();
      for (Texture* t : missing) t->Prepare(true);
    }
  } else {
    // Within the budget: the workers rasterize, this thread only uploads what they have finished.
    bool uploaded = false;  // at least one finished picture per frame, whatever the budget
    for (Texture* t : missing) {
      double left = pictureWaitMillis - spent();
      if (!t->ready() && left > 0) t->WaitReady(static_cast<int>(left));
      if (t->ready() && (left > 0 || !uploaded)) {
        t->sdl();
        uploaded = true;
      }
    }
  }
  prepareHidden();
  FindHidden(false);
  prepareMillis_ = spent();
}

}  // namespace engine
