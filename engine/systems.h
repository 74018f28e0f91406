// The frame loop's view of the engine's subsystems (drawing, input, physics, audio), kept in one
// place so the loop itself reads as the order of work in a frame.
#pragma once
#include <string>

struct SDL_Window;
union SDL_Event;

namespace engine::systems {

bool InitDrawing(SDL_Window* window, int width, int height);
void InitAudio(bool headless);
/// Connects the automation driver to the input and UI layers.
void PlugAutomation();
void BeginInputFrame();
void HandleEvent(const SDL_Event& e);
void StepPhysics(float dt);
void UpdateAnimationAndAudio();
void Draw();
bool VsyncActive();
bool Screenshot(const std::string& path);
/// Screenshots written so far (the frame loop keeps frames that took one out of its play timings).
int ScreenshotCount();
void Shutdown();

}  // namespace engine::systems
