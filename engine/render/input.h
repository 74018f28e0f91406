// Player input: the pointer (mouse; touch arrives as mouse events from SDL) goes to the top-most
// UI element under it, else to the top-most tappable world object; keys; typing into the focused
// field. The frame loop feeds SDL events here; the automation driver taps objects at their place
// on screen through the same hit testing, so nothing lying over them can be tapped through.
//
// A tap is down, then up, then a click when the pointer comes up over the object it went down
// on. Handlers are the components of an object whose AcceptsClicks() is true: for UI, the first
// object with handlers from the hit graphic up its parents; for the world, objects with a
// SpriteRenderer or ClickArea (or a parent of one) that have handlers, top-most by sorting.
// Screen points are output pixels with the origin at the bottom left (as Camera uses).
#pragma once
#include <SDL_events.h>
#include <SDL_keycode.h>

#include <optional>
#include <string>

#include "engine/math.h"
#include "engine/object.h"

namespace engine {

/// Mixed into a component that follows the pointer while it is held on it (sliders).
class DragHandler {
 public:
  virtual ~DragHandler() = default;
  /// The pointer moved to `screenPoint` while held down on this component's object.
  virtual void OnPointerDrag(Vec2 screenPoint) = 0;
};

class Input {
 public:
  /// Clears this frame's key presses and back press. Call once per frame before the events.
  static void BeginFrame();
  /// Feeds one SDL event (mouse buttons and motion, keys, text input). Returns true if used.
  static bool HandleEvent(const SDL_Event& e);

  /// Whether `key` went down this frame (repeats excluded) / is held.
  static bool GetKeyDown(SDL_Keycode key);
  static bool GetKey(SDL_Keycode key);
  /// GetKeyDown that uses the press up: later askers this frame no longer see it (one key press
  /// acts once, even when the first reaction brings up another control bound to the same key).
  static bool TakeKeyDown(SDL_Keycode key);
  /// The key a gamepad button (SDL_GameControllerButton) stands for: the d-pad's left, up and
  /// right for the three hands, A for Enter, B for back, Y and the shoulders for the super
  /// powers (Q, W, E), Start for pause; SDLK_UNKNOWN for the others.
  static SDL_Keycode GamepadKey(int button);
  /// The back key (Escape, Android back) was pressed this frame.
  static bool BackPressed();
  /// Presses back for the next frame's behaviour (the automation driver's "key back", which
  /// runs after this frame's behaviour).
  static void PressBack();

  /// Taps `object` as a player would: at a point of its area on screen whose hit test reaches
  /// its handlers (its own, else its nearest parent's). False (nothing sent) when it is inactive,
  /// nothing on it takes clicks, or something else covers all of it; `why` then says which.
  static bool Tap(GameObject* object, std::string* why = nullptr);
  /// A screen point where a tap reaches `object`'s handlers, as Tap would pick it.
  static std::optional<Vec2> TapPoint(GameObject* object, std::string* why = nullptr);
  /// Delivers down, up and click straight to `object`'s handlers, whatever lies over it (the
  /// automation driver's raw tap, for the rare test that needs it).
  static bool TapDirect(GameObject* object);
  /// Taps the screen at a point: whatever is hit there gets the tap. False when nothing is.
  static bool TapScreen(Vec2 screenPoint);
  /// The pointer pressed or released at a screen point (synthetic events use these too).
  static void PointerDown(Vec2 screenPoint);
  static void PointerUp(Vec2 screenPoint);
  static void PointerMove(Vec2 screenPoint);

  /// The smallest area a UI control takes taps on, in window units (CSS pixels in a page): a tap
  /// that meets nothing else within that square around a smaller control's centre reaches it.
  static float minTouchSize;

  /// The object whose handlers a tap at `screenPoint` reaches, or null. `blocked` (optional)
  /// tells whether a UI element without handlers stopped it.
  static GameObject* HitTest(Vec2 screenPoint, bool* blocked = nullptr);

  /// Last pointer position in screen points, and whether it is held down.
  static Vec2 pointerPosition();
  static bool pointerHeld();
  /// The pointer went down in this frame, however soon it came up again (a quick tap on a slow
  /// frame is down and up between two frames).
  static bool pointerPressed();
  /// The object the pointer went down on (while held), or null.
  static GameObject* pressedObject();
  /// The window was hidden this frame (a hidden browser tab, a minimized window).
  static bool WindowHidden();
  /// A key was pressed on a keyboard in this run (typing into a field and the browser's Back
  /// do not count): until then the game shows no key chips, as on a touch-only device.
  static bool KeyboardUsed();
  static void SetKeyboardUsed(bool used);  ///< tests

  /// Window event coordinates → screen points.
  static Vec2 WindowToScreen(int x, int y);

  /// Forgets every state (tests, scene changes).
  static void Reset();
};

}  // namespace engine
