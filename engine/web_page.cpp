// What the page around the game tells it (tools/web): the canvas's new size after a resize, a
// rotation, fullscreen or the browser's bars; and, while the tab is hidden and gets no frames,
// a timer that keeps the network worked so an online game keeps its connection.
#ifdef __EMSCRIPTEN__
#include <SDL.h>
#include <emscripten.h>

#include "engine/app.h"
#include "engine/frame_hooks.h"
#include "engine/render/renderer.h"

/// The window is `width`×`height` units now (the page has sized the canvas's backing store to
/// match): the game lays itself out again on it.
extern "C" EMSCRIPTEN_KEEPALIVE void janken_canvas_resized(int width, int height) {
  SDL_Window* window = engine::App::Window();
  if (!window || width < 1 || height < 1) return;
  SDL_SetWindowSize(window, width, height);
  engine::Renderer::Get().Resize(width, height);
}

/// The page was hidden (another tab, the tab or the browser closed): one frame now, with no time
/// passing, tells the scene while the page still runs, so that what it keeps on hiding (a climb's
/// coins) is written and copied to IndexedDB before the page may be gone.
extern "C" EMSCRIPTEN_KEEPALIVE void janken_page_hidden() {
  SDL_Event hidden{};
  hidden.type = SDL_WINDOWEVENT;
  hidden.window.event = SDL_WINDOWEVENT_HIDDEN;
  SDL_PushEvent(&hidden);
  engine::App::Frame(0.f);
}

/// A hidden tab's timer: the network events and the answers of the page, as between two frames.
extern "C" EMSCRIPTEN_KEEPALIVE void janken_hidden_tick() { engine::RunBetweenFramesHooks(); }
#endif  // __EMSCRIPTEN__
