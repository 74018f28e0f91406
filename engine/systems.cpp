/*
 * Forwards the steps of a frame to the renderer, input, physics, animation and audio, and keeps no
 * state of its own but a screenshot counter. The automation hooks plugged in here call into the
 * same input and renderer code, so a driven screenshot draws just as the loop's Draw does.
 */
#include "engine/systems.h"

#include <SDL.h>

#include "engine/anim/animation_clip.h"
#include "engine/audio/audio.h"
#include "engine/automation.h"
#include "engine/object.h"
#include "engine/physics/physics2d.h"
#include "engine/render/canvas.h"
#include "engine/render/graphic.h"
#include "engine/render/input.h"
#include "engine/render/input_field.h"
#include "engine/render/renderer.h"
#include "engine/render/text.h"
#include "engine/render/text_contrast.h"
#include "engine/time.h"

namespace engine::systems {

bool InitDrawing(SDL_Window* window, int width, int height) { return Renderer::Get().Init(window, width, height); }

// The flag flips on the way: a headless run passes false to the audio.
void InitAudio(bool headless) { Audio::Init(!headless); }

void PlugAutomation() {
  Automation::Hooks hooks;
  hooks.tap = [](GameObject* o, std::string* why) { return Input::Tap(o, why); };
  hooks.tapRaw = [](GameObject* o) { Input::TapDirect(o); };
  hooks.reachable = [](GameObject* o, std::string* why) { return Input::TapPoint(o, why).has_value(); };
  hooks.back = [] { Input::PressBack(); };
  hooks.type = [](const std::string& text) {
    // The field is looked up at each call; with none focused, the text is dropped.
    if (auto* field = InputField::focused()) field->InsertText(text);
  };
  hooks.screenshot = [](const std::string& path) { return Screenshot(path); };
  hooks.visibleTexts = [] {
    std::vector<std::string> out;
    for (auto* t : FindObjectsOfType<Text>())
      if (t->IsVisibleOnScreen() && !t->text.empty()) out.push_back(t->text);
    return out;
  };
  hooks.lowContrastTexts = [] { return LowContrastTexts(); };
  hooks.isDrawn = [](GameObject* o) {
    if (auto* t = o->GetComponent<Text>()) return t->IsVisibleOnScreen();
    float alpha = 1;
    // An object without a Graphic keeps alpha 1, so only its canvas groups can hide it.
    if (auto* g = o->GetComponent<Graphic>()) alpha = g->DrawColor(1).a;
    for (const Transform* t = &o->transform; t; t = t->parent())
      if (auto* group = t->gameObject()->GetComponent<CanvasGroup>(); group && group->enabled) alpha *= group->alpha;
    // Enabled groups multiply up to the root: a graphic at 0.5 inside a group at 0.01 gives 0.005,
    // which counts as not drawn.
    return alpha > 0.01f;
  };
  Automation::SetHooks(std::move(hooks));
}

void BeginInputFrame() { Input::BeginFrame(); }

void HandleEvent(const SDL_Event& e) {
  if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
    // The renderer takes the new size before input sees this same event.
    Renderer::Get().Resize(e.window.data1, e.window.data2);
  }
  Input::HandleEvent(e);
}

void StepPhysics(float dt) { Physics2D::Step(dt); }

void UpdateAnimationAndAudio() {
  // Animation first: sounds asked for by its events reach the mixer in the same frame.
  Animation::Tick();
  // Unscaled time keeps audio advancing while a time scale of 0 pauses the game.
  Audio::Update(Time::unscaledDeltaTime);
}

void Draw() { Renderer::Get().DrawFrame(); }

bool VsyncActive() { return false; }

namespace {
int screenshotCount = 0;
}  // namespace

bool Screenshot(const std::string& path) {
  ++screenshotCount;
  // Draw first so the picture shows this frame's state even between frames.
  Renderer::Get().DrawFrame();
  return Renderer::Get().SaveScreenshot(path);
}

int ScreenshotCount() { return screenshotCount; }

void Shutdown() {
  Audio::Shutdown();
  Physics2D::Reset();
  Renderer::Get().Shutdown();
}

}  // namespace engine::systems
