// Frame costs of a busy scene, headless: our behaviour update (components, sequences, tweens),
// our drawing (collecting draw lists from sprites, texts and particles, sorting, submitting),
// and the same geometry sent straight to SDL with no engine in between. Prints medians in
// microseconds and the ratio of our drawing to the raw submission.
//
//   bench_frame [frames]      (default 600)
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/app.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/random.h"
#include "engine/render/camera.h"
#include "engine/render/canvas.h"
#include "engine/render/particle_system.h"
#include "engine/render/rect_transform.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text.h"
#include "engine/render/texture.h"
#include "engine/sequence.h"
#include "engine/time.h"
#include "engine/tween.h"

using namespace engine;
using Clock = std::chrono::steady_clock;

namespace {

const char* kBlob =
    "<svg xmlns='http://www.w3.org/2000/svg' width='64' height='64'>"
    "<circle cx='32' cy='32' r='28' fill='#ffcc33' stroke='#2b1d2e' stroke-width='6'/></svg>";

/// Bobs its object up and down with a sequence: a stand-in for the game's timed behaviour.
struct Bobber : Component {
  float phase = 0;
  void Start() override { StartSequence(Bob()); }
  Sequence Bob() {
    for (;;) {
      transform()->localPosition.y += 0.01f * std::sin(phase += 0.1f);
      co_await NextFrame();
    }
  }
};

/// Rotates every frame: a plain per-frame Update.
struct Spinner : Component {
  void Update() override { transform()->localRotation += 90 * Time::deltaTime; }
};

void BuildBusyScene() {
  auto* cam = GameObject::Create("Main Camera");
  cam->tag = "MainCamera";
  cam->AddComponent<Camera>()->orthographicSize = 5.4f;

  Sprite blob = Sprite::FromSvg("bench-blob", kBlob, 100);
  for (int i = 0; i < 400; ++i) {
    auto* o = GameObject::Create("Sprite" + std::to_string(i));
    o->transform.localPosition = {Random::Range(-9.f, 9.f), Random::Range(-5.f, 5.f), 0};
    auto* sr = o->AddComponent<SpriteRenderer>();
    sr->sprite = blob;
    sr->sortingOrder = i % 7;
    sr->color = Color(Random::Value(), Random::Value(), Random::Value(), 1);
    if (i % 2) o->AddComponent<Bobber>();
    else o->AddComponent<Spinner>();
    Tween::Float(o, Tween::Key("Fade{0}", o->GetInstanceID()), 0.3f, 1, 1000, Ease::InOutQuad,
                 [sr](float a) { sr->color.a = a; });
  }
  for (int i = 0; i < 6; ++i) {
    auto* o = GameObject::Create("Particles" + std::to_string(i));
    o->transform.localPosition = {-7.5f + 3 * i, -3, 0};
    auto* ps = o->AddComponent<ParticleSystem>();
    ps->rateOverTime = 60;
    ps->startLifetime = 2;
    ps->startSpeed = 2;
    ps->startSize = 0.3f;
    ps->looping = true;
  }
  auto* canvasObj = GameObject::Create("Canvas");
  canvasObj->AddComponent<Canvas>();
  canvasObj->AddComponent<RectTransform>();
  for (int i = 0; i < 60; ++i) {
    auto* t = GameObject::Create("Text" + std::to_string(i), &canvasObj->transform);
    auto* rt = t->AddComponent<RectTransform>();
    rt->Set({0, 1}, {0, 1}, {0, 1}, {20.f + 310 * (i % 6), -20.f - 45 * (i / 6)}, {300, 40});
    auto* text = t->AddComponent<Text>();
    text->text = i % 2 ? "Floor " + std::to_string(i) : "じゃんけん " + std::to_string(i);
    text->fontSize = 28;
  }
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

double Micros(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::micro>(b - a).count();
}

}  // namespace

int main(int argc, char** argv) {
  int frames = argc > 1 ? std::max(10, std::atoi(argv[1])) : 600;
  SetLogQuiet(true);
  AppOptions options;
  options.headless = true;
  options.width = 1920;
  options.height = 1080;
  options.fixedDt = 1.f / 60;
  options.seeded = true;
  options.seed = 1;
  if (!App::Init(options)) return 1;
  BuildBusyScene();
  App::RunFor(1.f);  // warm up: textures rasterized, particles at steady state

  std::vector<double> update, draw, raw;
  auto& renderer = Renderer::Get();
  SDL_Renderer* sdl = renderer.sdl();
  struct RawCall {
    SDL_Texture* texture = nullptr;
    std::vector<SDL_Vertex> verts;
    bool quad = false;
    SDL_FRect dst{};
    double angle = 0;
    SDL_Color color{};
  };
  std::vector<RawCall> calls;
  for (int f = 0; f < frames; ++f) {
    auto t0 = Clock::now();
    Time::Advance(options.fixedDt);
    World::Get().UpdateComponents();
    SequenceScheduler::Get().Tick();
    Tween::Tick();
    World::Get().FlushDestroyed();
    auto t1 = Clock::now();
    renderer.DrawFrame();
    auto t2 = Clock::now();
    update.push_back(Micros(t0, t1));
    draw.push_back(Micros(t1, t2));

    // The same draw list straight to SDL: the calls the engine ends up making (a rotated copy per
    // quad, geometry for the rest), prepared beforehand so only SDL's own work is timed.
    calls.clear();
    const DrawList* lists[] = {&renderer.worldList(), &renderer.screenList()};
    for (const DrawList* list : lists) {
      const bool world = list == lists[0];  // world units: the camera's 100 pixels per unit
      for (auto& cmd : list->commands()) {
        RawCall call;
        call.texture = cmd.texture ? cmd.texture->sdl() : nullptr;
        for (uint32_t k = 0; k < cmd.indexCount; ++k) {
          const DrawVertex& v = list->vertices()[list->indices()[cmd.firstIndex + k]];
          SDL_FPoint p = world ? SDL_FPoint{v.position.x * 100 + 960, 540 - v.position.y * 100}
                               : SDL_FPoint{v.position.x, v.position.y};
          call.verts.push_back({p, {v.color.R8(), v.color.G8(), v.color.B8(), v.color.A8()}, {v.uv.x, v.uv.y}});
        }
        if (cmd.indexCount == 6 && call.texture) {
          // A quad: corners 0,1,2 of the first triangle give its size and angle.
          SDL_FPoint a = call.verts[0].position, b = call.verts[1].position, c = call.verts[2].position;
          float w = std::hypot(b.x - a.x, b.y - a.y), h = std::hypot(c.x - b.x, c.y - b.y);
          SDL_FPoint mid{(a.x + c.x) / 2, (a.y + c.y) / 2};
          call.quad = true;
          call.dst = {mid.x - w / 2, mid.y - h / 2, w, h};
          call.angle = std::atan2(b.y - a.y, b.x - a.x) * 180 / 3.14159265;
          call.color = call.verts[0].color;
        }
        calls.push_back(std::move(call));
      }
    }
    auto t3 = Clock::now();
    SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
    SDL_RenderClear(sdl);
    for (auto& call : calls) {
      if (call.quad) {
        SDL_SetTextureColorMod(call.texture, call.color.r, call.color.g, call.color.b);
        SDL_SetTextureAlphaMod(call.texture, call.color.a);
        SDL_RenderCopyExF(sdl, call.texture, nullptr, &call.dst, call.angle, nullptr, SDL_FLIP_NONE);
      } else {
        SDL_RenderGeometry(sdl, call.texture, call.verts.data(), static_cast<int>(call.verts.size()), nullptr, 0);
      }
    }
    SDL_RenderPresent(sdl);
    auto t4 = Clock::now();
    raw.push_back(Micros(t3, t4));
  }
  size_t commands = renderer.worldList().commands().size() + renderer.screenList().commands().size();
  std::printf("busy scene: 400 sprites, 60 texts, 6 particle systems, 400 tweens, 200 sequences\n");
  std::printf("draw commands per frame: %zu\n", commands);
  std::printf("update (behaviour, sequences, tweens): median %8.1f us\n", Median(update));
  std::printf("draw through the engine:                median %8.1f us\n", Median(draw));
  std::printf("same geometry straight to SDL:          median %8.1f us\n", Median(raw));
  std::printf("engine draw / raw SDL ratio:            %.2f\n", Median(draw) / std::max(1.0, Median(raw)));
  App::Shutdown();
  return 0;
}
