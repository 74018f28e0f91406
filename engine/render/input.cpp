/*
 * Turns SDL events and synthetic taps into key state and pointer callbacks on components. Events
 * enter through HandleEvent, which fills the single State behind S() and passes pointer positions,
 * converted to screen points, to PointerDown, PointerUp and PointerMove. HitTest then picks the
 * target: UI first, then a small control near the point, then world objects. Press remembers that
 * target and Release compares it with what lies under the pointer when it comes up, which decides
 * the click. The Tap functions other than TapDirect go through the same hit test. BeginFrame must
 * run before the frame's events, since it clears what lasts one frame.
 */
#include "engine/render/input.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_set>
#include <vector>

#include "engine/render/camera.h"
#include "engine/render/canvas.h"
#include "engine/render/graphic.h"
#include "engine/render/input_field.h"
#include "engine/render/rect_transform.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"

namespace engine {

namespace {

struct State {
  // `down` holds the presses of the current frame and is emptied by BeginFrame; `held` keeps a key
  // until its release event or Reset.
  std::unordered_set<SDL_Keycode> down, held;
  bool back = false;
  bool backQueued = false;  // pressed between frames: counts for the next frame
  bool hidden = false;      // the window was hidden this frame
  Vec2 pointer{0, 0};
  bool pointerHeld = false;
  bool pointerPressed = false;  // went down this frame
  Ref<GameObject> pressed;
  std::vector<Ref<Component>> handlers;  // scratch
};
State& S() {
  static State s;
  return s;
}
bool keyboardUsed = false;  // kept for the whole run, across Reset
}  // namespace

float Input::minTouchSize = 44;

namespace {

// AcceptsClicks is asked at the moment of the tap, so a control that stops accepting lets
// HandlerUp carry on to its parents.
bool HasHandler(const GameObject* o) {
  for (auto& c : o->components())
    if (c->AcceptsClicks()) return true;
  return false;
}

// The object with handlers nearest `o` going up its parents.
GameObject* HandlerUp(GameObject* o) {
  for (Transform* t = &o->transform; t; t = t->parent())
    if (HasHandler(t->gameObject())) return t->gameObject();
  return nullptr;
}

// Runs `call` on every component of `o` that takes clicks now (collected first: a handler may
// add components or destroy things).
template <class F>
void EachHandler(GameObject* o, F call, bool onlyAccepting = true) {
  // The shared list saves an allocation, but a handler may tap something itself and so refill it.
  // The loop therefore walks its own copy, and checks each reference again just before the call.
  auto& hs = S().handlers;
  hs.clear();
  for (auto& c : o->components())
    if (!onlyAccepting || c->AcceptsClicks()) hs.emplace_back(c.get());
  auto copy = hs;
  for (auto& h : copy)
    if (Component* c = h.get()) call(c);
}

// The viewport's y runs down from the top while points run up from the bottom, so the range is
// flipped. With a screen 1000 high and a viewport at y 100, 700 high, p.y is accepted from 200 to
// 900, edges included.
bool InViewport(Vec2 p) {
  Rect vp = Renderer::Get().Viewport();
  float h = Renderer::Get().ScreenSize().y;
  return p.x >= vp.x && p.x <= vp.x + vp.w && p.y >= h - (vp.y + vp.h) && p.y <= h - vp.y;
}

GameObject* WorldHit(Vec2 screenPoint) {
  Camera* cam = Camera::main();
  if (!cam || !InViewport(screenPoint)) return nullptr;
  Vec2 w = cam->ScreenToWorldPoint(Vec3(screenPoint)).xy();
  GameObject* best = nullptr;
  SortKey bestKey;
  size_t bestIndex = 0;
  auto consider = [&](GameObject* owner, SortKey key, size_t index) {
    // An object with no handlers on itself or its parents is skipped, so a plain sprite lying on
    // top does not stop a tap from reaching a tappable one beneath it.
    GameObject* h = HandlerUp(owner);
    if (!h) return;
    // Layer decides first, then order, then position in the list: layer 2 order 0 beats layer 1
    // order 9. On a full tie the later candidate wins, as `>=` lets it replace the earlier one.
    bool above = !best || key.layer > bestKey.layer || (key.layer == bestKey.layer && key.order > bestKey.order) ||
                 (key.layer == bestKey.layer && key.order == bestKey.order && index >= bestIndex);
    if (above) {
      best = h;
      bestKey = key;
      bestIndex = index;
    }
  };
  const auto& all = Renderable::All();
  for (size_t i = 0; i < all.size(); ++i) {
    auto* sr = dynamic_cast<SpriteRenderer*>(all[i]);
    if (!sr || !sr->isActiveAndEnabled() || sr->gameObject()->IsDestroyed()) continue;
    if (sr->ContainsWorldPoint(w)) consider(sr->gameObject(), sr->sortKey(), i);
  }
  for (ClickArea* a : FindObjectsOfType<ClickArea>()) {
    if (!a->enabled || !a->ContainsWorldPoint(w)) continue;
    auto* sr = a->GetComponent<SpriteRenderer>();
    // A click area sorts with the sprite on its own object, or as Default layer, order 0 without
    // one. Its index, all.size(), lies past every sprite's, so it wins against a sprite with an
    // equal key.
    consider(a->gameObject(), sr ? sr->sortKey() : SortKey{SortingLayers::Rank("Default"), 0}, all.size());
  }
  return best;
}

void Press(GameObject* target) {
  auto& s = S();
  // A tap anywhere but the focused field ends its edit.
  if (InputField* f = InputField::focused(); f && f->gameObject() != target) f->DeactivateInputField();
  // Stored before the handlers run, so pressedObject() already answers inside OnPointerDown. A
  // null target is stored too and replaces any earlier press.
  s.pressed = Ref<GameObject>(target);
  if (target) EachHandler(target, [](Component* c) { c->OnPointerDown(); });
}

void Release(GameObject* over) {
  auto& s = S();
  GameObject* pressed = s.pressed.get();
  // Cleared before the callbacks, so pressedObject() is null during OnPointerUp and
  // OnPointerClick.
  s.pressed.reset();
  if (!pressed) return;
  // With `false`, a component that stopped accepting clicks since the press still gets its up and
  // can leave its pressed state. The click below goes to those accepting at that moment, and is
  // dropped if an up handler made the object inactive.
  EachHandler(pressed, [](Component* c) { c->OnPointerUp(); }, false);
  if (over == pressed && pressed->activeInHierarchy())
    EachHandler(pressed, [](Component* c) { c->OnPointerClick(); });
}

}  // namespace

void Input::BeginFrame() {
  S().down.clear();
  S().pointerPressed = false;
  S().hidden = false;
  // A back press queued by PressBack after the last frame's behaviour becomes visible for exactly
  // this frame. The queue is emptied next, or back would repeat every frame.
  S().back = S().backQueued;
  S().backQueued = false;
}

SDL_Keycode Input::GamepadKey(int button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return SDLK_LEFT;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return SDLK_UP;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return SDLK_RIGHT;
    case SDL_CONTROLLER_BUTTON_A: return SDLK_RETURN;
    case SDL_CONTROLLER_BUTTON_B: return SDLK_ESCAPE;
    case SDL_CONTROLLER_BUTTON_Y: return SDLK_q;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return SDLK_w;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return SDLK_e;
    case SDL_CONTROLLER_BUTTON_START: return SDLK_p;
    default: return SDLK_UNKNOWN;
  }
}

// Removes the key from `down` alone, so GetKey still reports it as held.
bool Input::TakeKeyDown(SDL_Keycode key) { return S().down.erase(key) > 0; }

bool Input::GetKeyDown(SDL_Keycode key) { return S().down.count(key) > 0; }
bool Input::GetKey(SDL_Keycode key) { return S().held.count(key) > 0; }
bool Input::BackPressed() { return S().back; }
bool Input::WindowHidden() { return S().hidden; }
bool Input::KeyboardUsed() { return keyboardUsed; }
void Input::SetKeyboardUsed(bool used) { keyboardUsed = used; }
void Input::PressBack() { S().backQueued = true; }
Vec2 Input::pointerPosition() { return S().pointer; }
bool Input::pointerHeld() { return S().pointerHeld; }
bool Input::pointerPressed() { return S().pointerPressed; }
GameObject* Input::pressedObject() { return S().pressed.get(); }

Vec2 Input::WindowToScreen(int x, int y) {
  // Scales to output pixels, then flips y: at scale 2 on an output 1000 high, window point (100,
  // 50) becomes (200, 900).
  Vec2 k = Renderer::Get().WindowToOutputScale();
  return {x * k.x, Renderer::Get().ScreenSize().y - y * k.y};
}

namespace {
bool IsUnder(const GameObject* child, const GameObject* ancestor) {
  for (const Transform* t = &child->transform; t; t = t->parent())
    if (t->gameObject() == ancestor) return true;
  return false;
}

// The control a tap at `p` beside it reaches: every control takes taps on at least
// Input::minTouchSize window units around its centre (a finger is wider than the smallest
// buttons). Only where nothing else takes the tap, and not through anything lying over the
// control (`blocker`, what the tap met there, must be something the control sits on).
GameObject* SmallControlNear(Vec2 p, const Graphic* blocker) {
  float unit = Renderer::Get().WindowToOutputScale().x;
  // Half the side of the touch square in output pixels: 44 window units at scale 2 make a square
  // of 88, so `half` is 44.
  float half = Input::minTouchSize * (unit > 0 ? unit : 1) / 2;
  if (half <= 0) return nullptr;
  static constexpr float kRings[] = {0.35f, 0.7f, 1.f};
  static constexpr Vec2 kDirections[] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}, {0.7f, 0.7f}, {-0.7f, 0.7f}, {0.7f, -0.7f}, {-0.7f, -0.7f}};
  // Finds neighbours by raycasting at 24 points around the tap, the inner ring first so that
  // nearer controls are preferred. With `half` at 44 the first ring lies about 15 pixels out.
  for (float ring : kRings)
    for (Vec2 d : kDirections) {
      Graphic* g = Canvas::Raycast(p + d * (half * ring));
      GameObject* h = g ? HandlerUp(g->gameObject()) : nullptr;
      if (!h) continue;
      if (blocker && !IsUnder(h, blocker->gameObject())) continue;
      auto* rt = h->GetComponent<RectTransform>();
      Vec2 c[4];
      if (!rt || !rt->GetScreenCorners(c)) continue;
      float x0 = std::min({c[0].x, c[1].x, c[2].x, c[3].x}), x1 = std::max({c[0].x, c[1].x, c[2].x, c[3].x});
      float y0 = std::min({c[0].y, c[1].y, c[2].y, c[3].y}), y1 = std::max({c[0].y, c[1].y, c[2].y, c[3].y});
      float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
      // Grows the control's box to the minimum size about its centre and leaves larger ones alone.
      // With `half` at 44, a control 20 wide takes taps up to 44 from its centre, one 200 wide up
      // to 100.
      float hw = std::max((x1 - x0) / 2, half), hh = std::max((y1 - y0) / 2, half);
      if (std::abs(p.x - cx) <= hw && std::abs(p.y - cy) <= hh) return h;
    }
  return nullptr;
}
}  // namespace

GameObject* Input::HitTest(Vec2 p, bool* blocked) {
  if (blocked) *blocked = false;
  Graphic* g = Canvas::Raycast(p);
  if (g) {
    if (GameObject* h = HandlerUp(g->gameObject())) return h;
  }
  // Comes after the direct hit, so a control really under the point wins, and before the world, so
  // a near miss of a small button does not fall through to an object behind it.
  if (GameObject* near = SmallControlNear(p, g)) return near;
  if (g) {
    if (blocked) *blocked = true;
    return nullptr;
  }
  return WorldHit(p);
}

void Input::PointerDown(Vec2 p) {
  auto& s = S();
  s.pointer = p;
  s.pointerHeld = true;
  s.pointerPressed = true;
  Press(HitTest(p));
}

void Input::PointerUp(Vec2 p) {
  auto& s = S();
  s.pointer = p;
  s.pointerHeld = false;
  // With nothing pressed there is nobody to tell, so the hit test is skipped.
  if (!s.pressed) return;
  Release(HitTest(p));
}

void Input::PointerMove(Vec2 p) {
  auto& s = S();
  s.pointer = p;
  if (!s.pointerHeld) return;
  // Drags go to the object first pressed, wherever the pointer is now, so a slider keeps following
  // after the pointer leaves it.
  if (GameObject* o = s.pressed.get())
    EachHandler(o, [p](Component* c) {
      if (auto* d = dynamic_cast<DragHandler*>(c)) d->OnPointerDrag(p);
    });
}

namespace {
using Quad = std::array<Vec2, 4>;

// Where `o` and its active children can be hit, as screen quads (UI rectangles, sprite areas,
// click areas).
void CollectAreas(GameObject* o, std::vector<Quad>& out) {
  if (!o->activeInHierarchy()) return;
  Quad q;
  if (auto* rt = o->GetComponent<RectTransform>()) {
    if (rt->GetScreenCorners(q.data())) out.push_back(q);
  } else if (Camera* cam = Camera::main()) {
    auto toScreen = [&](Vec2 local) { return cam->WorldToScreenPoint(Vec3(o->transform.TransformPoint(local))).xy(); };
    auto add = [&](Rect r) {
      // Corners go round from the local bottom left: bottom right, top right, top left. PointIn
      // relies on this order.
      out.push_back({toScreen({r.x, r.y}), toScreen({r.x + r.w, r.y}), toScreen({r.x + r.w, r.y + r.h}),
                     toScreen({r.x, r.y + r.h})});
    };
    if (auto* sr = o->GetComponent<SpriteRenderer>(); sr && sr->isActiveAndEnabled()) add(sr->localBounds());
    if (auto* a = o->GetComponent<ClickArea>(); a && a->enabled)
      add({a->offset.x - a->size.x / 2, a->offset.y - a->size.y / 2, a->size.x, a->size.y});
  }
  for (Transform* child : o->transform.children()) CollectAreas(child->gameObject(), out);
}

// Blends along the bottom and top edges by `u`, then between them by `v`. For corners (0,0),
// (100,0), (100,50), (0,50), u 0.3 and v 0.7 give (30, 35).
Vec2 PointIn(const Quad& q, float u, float v) { return Lerp(Lerp(q[0], q[1], u), Lerp(q[3], q[2], u), v); }

// What takes a tap at `p` instead of `target`, in words.
std::string WhatTakes(Vec2 p, GameObject* target) {
  if (!InViewport(p)) return "'" + target->name + "' is off screen";
  if (Graphic* g = Canvas::Raycast(p)) {
    GameObject* h = HandlerUp(g->gameObject());
    return "'" + target->name + "' is covered by '" + (h ? h->name : g->gameObject()->name) + "'";
  }
  if (GameObject* w = WorldHit(p)) return "'" + target->name + "' is covered by '" + w->name + "'";
  return "nothing at the place of '" + target->name + "' takes taps";
}
}  // namespace

std::optional<Vec2> Input::TapPoint(GameObject* object, std::string* why) {
  auto fail = [&](std::string reason) -> std::optional<Vec2> {
    if (why) *why = std::move(reason);
    return std::nullopt;
  };
  if (!object || object->IsDestroyed() || !object->activeInHierarchy())
    return fail(object ? "'" + object->name + "' is inactive" : "no object");
  GameObject* target = HandlerUp(object);
  if (!target) return fail("nothing on '" + object->name + "' takes taps");
  std::vector<Quad> areas;
  CollectAreas(object, areas);
  // An object without an area of its own, whose handlers sit on a parent, is tapped somewhere on
  // that parent instead.
  if (areas.empty() && target != object) CollectAreas(target, areas);
  if (areas.empty()) return fail("'" + object->name + "' has no area on screen");
  // The centre first, then ever nearer the edges: a player taps whatever part shows.
  static constexpr float kSteps[] = {0.5f, 0.3f, 0.7f, 0.1f, 0.9f};
  for (const Quad& q : areas)
    for (float v : kSteps)
      for (float u : kSteps) {
        Vec2 p = PointIn(q, u, v);
        // Compares with `target`, not `object`, because HitTest returns the object holding the
        // handlers, which may be a parent.
        if (InViewport(p) && HitTest(p) == target) return p;
      }
  // Up to 25 points per area have failed by now; the reason given describes the centre of the
  // first area.
  return fail(WhatTakes(PointIn(areas.front(), 0.5f, 0.5f), object));
}

bool Input::Tap(GameObject* object, std::string* why) {
  auto p = TapPoint(object, why);
  if (!p) return false;
  TapScreen(*p);
  return true;
}

bool Input::TapDirect(GameObject* object) {
  if (!object || object->IsDestroyed() || !object->activeInHierarchy()) return false;
  GameObject* target = HandlerUp(object);
  if (!target) return false;
  // The pointer is put on the object, so controls that read it (sliders) see a real position.
  if (auto* rt = target->GetComponent<RectTransform>()) {
    Vec2 c[4];
    // The midpoint of two opposite corners is the centre, even when the rectangle is rotated.
    if (rt->GetScreenCorners(c)) S().pointer = (c[0] + c[2]) * 0.5f;
  } else if (Camera* cam = Camera::main()) {
    S().pointer = cam->WorldToScreenPoint(target->transform.position()).xy();
  }
  S().pointerHeld = true;
  Press(target);
  S().pointerHeld = false;
  Release(target);
  return true;
}

bool Input::TapScreen(Vec2 p) {
  // Asked before the press, since handlers may close or move what was there. The result tells what
  // lay under the point at the start, not whether a click followed.
  GameObject* hit = HitTest(p);
  PointerDown(p);
  PointerUp(p);
  return hit != nullptr;
}

bool Input::HandleEvent(const SDL_Event& e) {
  auto& s = S();
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.button != SDL_BUTTON_LEFT) return false;
      PointerDown(WindowToScreen(e.button.x, e.button.y));
      return true;
    case SDL_MOUSEBUTTONUP:
      if (e.button.button != SDL_BUTTON_LEFT) return false;
      PointerUp(WindowToScreen(e.button.x, e.button.y));
      return true;
    case SDL_MOUSEMOTION:
      PointerMove(WindowToScreen(e.motion.x, e.motion.y));
      return true;
    case SDL_KEYDOWN: {
      SDL_Keycode k = e.key.keysym.sym;
      // Auto-repeats do not count as new presses, but they still reach the field below, so holding
      // Backspace keeps deleting.
      if (!e.key.repeat) {
        s.down.insert(k);
        s.held.insert(k);
        if (k == SDLK_ESCAPE || k == SDLK_AC_BACK) s.back = true;
        // Tested before Enter can end the edit below, so the Enter that closes a field still
        // counts as typing.
        if (k != SDLK_AC_BACK && !InputField::focused()) keyboardUsed = true;
      }
      if (InputField* f = InputField::focused()) {
        if (k == SDLK_BACKSPACE) f->Backspace();
        else if (k == SDLK_RETURN || k == SDLK_KP_ENTER) f->DeactivateInputField();
      }
      return true;
    }
    case SDL_KEYUP:
      s.held.erase(e.key.keysym.sym);
      return true;
    // A gamepad plays through the keys it stands for.
    case SDL_CONTROLLERDEVICEADDED:
      // SDL sends button events only for controllers that have been opened.
      SDL_GameControllerOpen(e.cdevice.which);
      return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      SDL_Keycode k = GamepadKey(e.cbutton.button);
      if (k == SDLK_UNKNOWN) return false;
      if (e.type == SDL_CONTROLLERBUTTONUP) {
        s.held.erase(k);
      } else {
        // Fills the same sets as a keyboard press but leaves keyboardUsed alone, so playing with a
        // gamepad does not count as using a keyboard.
        s.down.insert(k);
        s.held.insert(k);
        if (k == SDLK_ESCAPE) s.back = true;
      }
      return true;
    }
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_HIDDEN || e.window.event == SDL_WINDOWEVENT_MINIMIZED) s.hidden = true;
      return false;
    case SDL_TEXTINPUT:
      if (InputField* f = InputField::focused()) {
        f->InsertText(e.text.text);
        return true;
      }
      return false;
    default:
      return false;
  }
}

void Input::Reset() {
  auto& s = S();
  s.down.clear();
  s.held.clear();
  s.back = false;
  s.pointerHeld = false;
  s.pointerPressed = false;
  // Dropped without an OnPointerUp; a release arriving later finds nothing pressed and sends
  // neither up nor click.
  s.pressed.reset();
  if (InputField* f = InputField::focused()) f->DeactivateInputField();
}

}  // namespace engine
