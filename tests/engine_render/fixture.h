// Shared set-up: a headless 640×360 software renderer, an empty world, and small scene makers.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "engine/log.h"
#include "engine/object.h"
#include "engine/render/camera.h"
#include "engine/render/canvas.h"
#include "engine/render/image.h"
#include "engine/render/input.h"
#include "engine/render/rect_transform.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text.h"
#include "engine/render/texture.h"
#include "engine/time.h"

namespace rt {

using namespace engine;

// The rectangle has the size of the whole picture, so every pixel takes the fill and tests can
// read a colour at any point inside.
inline std::string SolidSvg(const char* fill, int w = 100, int h = 100) {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(w) + "\" height=\"" +
         std::to_string(h) + "\"><rect width=\"" + std::to_string(w) + "\" height=\"" + std::to_string(h) +
         "\" fill=\"" + fill + "\"/></svg>";
}

/// A 1×1 world-unit square sprite of one colour.
inline Sprite Solid(const char* fill) { return Sprite::FromSvg(std::string("solid") + fill, SolidSvg(fill), 100); }

/// Counts clicks like a game component that reacts to taps.
struct Clicker : Component {
  int downs = 0, ups = 0, clicks = 0;
  bool accepts = true;
  // Switching accepts off lets a test keep the object in place while it refuses taps.
  bool AcceptsClicks() const override { return accepts && isActiveAndEnabled(); }
  void OnPointerDown() override { ++downs; }
  void OnPointerUp() override { ++ups; }
  void OnPointerClick() override { ++clicks; }
};

// The renderer is shared by all tests in the process and created only once, while objects, input
// and time start afresh for each test.
class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetLogQuiet(true);
    if (!Renderer::Get().initialized()) {
      ASSERT_TRUE(Renderer::Get().Init(nullptr, 640, 360));
    }
    // A test may have resized the screen, and the pixel positions in other tests count on 640×360.
    if (Renderer::Get().ScreenSize().x != 640 || Renderer::Get().ScreenSize().y != 360) Renderer::Get().Resize(640, 360);
    Time::Reset();
  }
  void TearDown() override {
    // Key and pointer state lives outside the world, so clearing the objects alone would carry a
    // held key into the next test.
    Input::Reset();
    World::Get().Clear();
  }

  // The size is half the visible height: 5 shows 10 units over 360 pixels, 36 pixels a unit, so
  // world (1, 0) appears at pixel (356, 180).
  Camera* MakeCamera(float size = 5, Vec2 at = {0, 0}) {
    auto* go = GameObject::Create("Main Camera");
    go->tag = "MainCamera";
    go->transform.localPosition = {at.x, at.y, -10};
    auto* cam = go->AddComponent<Camera>();
    cam->orthographicSize = size;
    cam->backgroundColor = Color::Black();
    return cam;
  }
  SpriteRenderer* MakeSprite(const char* fill, Vec2 at, const char* layer = "Default", int order = 0) {
    // The colour becomes part of the name, which tap messages quote, as in 'sprite #ff0000'.
    auto* go = GameObject::Create(std::string("sprite ") + fill);
    go->transform.localPosition = {at.x, at.y, 0};
    auto* sr = go->AddComponent<SpriteRenderer>();
    sr->sprite = Solid(fill);
    sr->sortingLayerName = layer;
    sr->sortingOrder = order;
    return sr;
  }
  Canvas* MakeCanvas() {
    auto* go = GameObject::Create("Canvas");
    go->AddComponent<RectTransform>();
    return go->AddComponent<Canvas>();
  }
  /// A UI element under `parent` at a fixed size, anchored at the parent's centre.
  template <class G>
  G* MakeElement(const char* name, Transform* parent, Vec2 pos, Vec2 size) {
    auto* go = GameObject::Create(name, parent);
    auto* r = go->AddComponent<RectTransform>();
    r->sizeDelta = size;
    // Positions are in canvas units, three to a pixel at 640×360: x = -300 lies 100 pixels left of
    // the centre, at pixel 220.
    r->SetAnchoredPosition(pos);
    return go->AddComponent<G>();
  }
  static Color Pixel(int x, int y) { return Renderer::Get().ReadPixel(x, y); }
  static void Draw() { Renderer::Get().DrawFrame(); }
};

// Compares red, green and blue separately and ignores alpha. The default tolerance is about 15
// steps of 255, which allows for rounding and blending.
inline bool Near(Color a, Color b, float tol = 0.06f) {
  return std::fabs(a.r - b.r) <= tol && std::fabs(a.g - b.g) <= tol && std::fabs(a.b - b.b) <= tol;
}

}  // namespace rt
