// Frame costs of a busy scene, headless: our behaviour update (components, sequences, tweens),
// our drawing (collecting draw lists from sprites, texts and particles, sorting, submitting),
// and the same picture sent straight to SDL with no engine in between. Prints medians in
// microseconds and the ratio of our drawing to the raw submission, after checking that both
// sides draw the same picture (exit code 1 when they do not).
//
//   bench_frame [frames]      (default 600; BENCH_PICTURES=DIR saves both pictures there)
#include <SDL.h>
#include <SDL_image.h>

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

// The radius of 28 plus half of the 6-wide stroke reaches 31 of the 32 units from centre to edge,
// so the outline is not cut off.
const char* kBlob =
    "<svg xmlns='http://www.w3.org/2000/svg' width='64' height='64'>"
    "<circle cx='32' cy='32' r='28' fill='#ffcc33' stroke='#2b1d2e' stroke-width='6'/></svg>";

/// Bobs its object up and down with a sequence: a stand-in for the game's timed behaviour.
struct Bobber : Component {
  // Grows by 0.1 on each resume, before the sine is taken, so the bob follows frames rather than
  // seconds: one full wave takes about 63 frames.
  float phase = 0;
  void Start() override { StartSequence(Bob()); }
  // The loop has no exit, so a started sequence stays in the scheduler for the whole run. The
  // co_await hands control back once per pass; without it the first resume would never return.
  Sequence Bob() {
    for (;;) {
      transform()->localPosition.y += 0.01f * std::sin(phase += 0.1f);
      co_await NextFrame();
    }
  }
};

/// Rotates every frame: a plain per-frame Update.
struct Spinner : Component {
  // Scaled by the frame's time: with a deltaTime of 1/60 the step is 1.5.
  void Update() override { transform()->localRotation += 90 * Time::deltaTime; }
};

// Needs a started App. The counts used here are repeated as plain text in the report that main
// prints, so change both together.
void BuildBusyScene() {
  auto* cam = GameObject::Create("Main Camera");
  cam->tag = "MainCamera";
  cam->AddComponent<Camera>()->orthographicSize = 5.4f;

  // Made once and shared by the 400 sprite objects, so they all draw from the same picture.
  Sprite blob = Sprite::FromSvg("bench-blob", kBlob, 100);
  for (int i = 0; i < 400; ++i) {
    auto* o = GameObject::Create("Sprite" + std::to_string(i));
    o->transform.localPosition = {Random::Range(-9.f, 9.f), Random::Range(-5.f, 5.f), 0};
    auto* sr = o->AddComponent<SpriteRenderer>();
    sr->sprite = blob;
    // Neighbours in creation order get different sorting orders (0 to 6, then 0 again), which
    // gives the draw list's sort real work to do.
    sr->sortingOrder = i % 7;
    sr->color = Color(Random::Value(), Random::Value(), Random::Value(), 1);
    // Odd objects get a sequence and even ones a per-frame Update, 200 of each.
    if (i % 2) o->AddComponent<Bobber>();
    else o->AddComponent<Spinner>();
    // The instance ID in the key keeps the 400 tweens apart. The callback holds a plain pointer to
    // the SpriteRenderer, so the object has to stay alive while its tween runs; nothing in this
    // scene destroys one.
    Tween::Float(o, Tween::Key("Fade{0}", o->GetInstanceID()), 0.3f, 1, 1000, Ease::InOutQuad,
                 [sr](float a) { sr->color.a = a; });
  }
  for (int i = 0; i < 6; ++i) {
    auto* o = GameObject::Create("Particles" + std::to_string(i));
    // Six emitters in a row, from x = -7.5 to 7.5 in steps of 3. Rate times lifetime is 60 * 2 =
    // 120 particles for each.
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
    // A grid of six columns and ten rows. Cells lie 310 by 45 apart and are 300 by 40 in size, so
    // neighbours do not touch; number 59 lands in column 5, row 9, at (1570, -425).
    rt->Set({0, 1}, {0, 1}, {0, 1}, {20.f + 310 * (i % 6), -20.f - 45 * (i / 6)}, {300, 40});
    auto* text = t->AddComponent<Text>();
    // The number makes all 60 strings different, and the two scripts alternate.
    text->text = i % 2 ? "Floor " + std::to_string(i) : "じゃんけん " + std::to_string(i);
    text->fontSize = 28;
  }
}

// Sorts its own copy, so the caller's samples keep their frame order. An even count takes the
// upper of the two middle values: index 300 of 600.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

double Micros(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::micro>(b - a).count();
}

// One SDL call of the raw side, worked out before the clock starts.
struct RawCall {
  SDL_Texture* texture = nullptr;
  // Positions are already mapped to output pixels, so drawing needs no further transform.
  std::vector<SDL_Vertex> verts;
  std::vector<int> indices;
  bool copy = false;  // a quad: one rotated, mirrored copy of a texture area
  // This and the next four fields up to the colour are filled in only when copy is set; blend and
  // clip apply to both kinds of call.
  SDL_Rect src{};
  SDL_FRect dst{};
  double angle = 0;
  SDL_RendererFlip flip = SDL_FLIP_NONE;
  SDL_Color color{};
  SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
  SDL_Rect clip{};
};

// The frame's draw lists as plain SDL calls: what a program without our engine would send for
// the same picture (each list's vertices from its command's first vertex on).
void PrepareRaw(Renderer& renderer, Camera* camera, std::vector<RawCall>& calls) {
  calls.clear();
  Rect vp = renderer.Viewport();
  SDL_Rect frame{static_cast<int>(vp.x), static_cast<int>(vp.y), static_cast<int>(vp.w), static_cast<int>(vp.h)};
  // The world list comes first, so that the screen list is painted over it. Only world positions
  // go through the camera; the screen list, like a frame with no camera, uses the identity map.
  const DrawList* lists[] = {&renderer.worldList(), &renderer.screenList()};
  for (const DrawList* list : lists) {
    Affine2 map = list == lists[0] && camera ? camera->WorldToOutput() : Affine2{};
    for (auto& cmd : list->commands()) {
      RawCall call;
      call.texture = cmd.texture ? cmd.texture->sdl() : nullptr;
      call.blend = cmd.blend == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
      call.clip = frame;
      if (cmd.clip.enabled) {
        SDL_Rect mask{cmd.clip.x, cmd.clip.y, cmd.clip.w, cmd.clip.h};
        // A mask can reach past the viewport, so the clip is the part they share. A command
        // without a mask keeps the whole viewport.
        if (!SDL_IntersectRect(&frame, &mask, &call.clip)) continue;  // wholly masked
      }
      const DrawVertex* v = &list->vertices()[cmd.firstVertex];
      for (uint32_t k = 0; k < cmd.vertexCount; ++k) {
        Vec2 p = map(v[k].position);
        call.verts.push_back({{p.x, p.y}, {v[k].color.R8(), v[k].color.G8(), v[k].color.B8(), v[k].color.A8()},
                              {v[k].uv.x, v[k].uv.y}});
      }
      for (uint32_t k = 0; k < cmd.indexCount; ++k) call.indices.push_back(list->indices()[cmd.firstIndex + k]);
      // Only a textured quad can become a copy. Untextured shapes and larger meshes stay as
      // geometry.
      if (call.texture && cmd.vertexCount == 4 && cmd.indexCount == 6) {
        // Corners bottom-left, bottom-right, top-right, top-left: size, angle and mirroring.
        SDL_FPoint a = call.verts[0].position, b = call.verts[1].position, c = call.verts[2].position,
                   d = call.verts[3].position;
        // e runs along the bottom edge and f up the left one, in output pixels with y growing
        // downwards. An upright quad 100 wide and 50 high gives e = (100, 0) and f = (0, -50).
        float ex = b.x - a.x, ey = b.y - a.y, fx = d.x - a.x, fy = d.y - a.y;
        float w = std::hypot(ex, ey), h = std::hypot(fx, fy);
        // The dot product over w * h is the cosine of the corner, so this accepts corners within
        // about 0.06 degrees of square. A sheared or flat quad cannot be drawn as a rotated
        // rectangle and stays geometry.
        if (std::fabs(ex * fx + ey * fy) <= 1e-3f * w * h && w > 0 && h > 0) {
          int flip = 0;
          // The upright example gives a cross product of 100 * -50 = -5000, so no flip. A positive
          // value means the quad is mirrored, which rotation alone cannot reproduce.
          if (ex * fy - ey * fx > 0) flip ^= SDL_FLIP_VERTICAL;
          float u0 = v[0].uv.x, u1 = v[2].uv.x, t0 = v[2].uv.y, t1 = v[0].uv.y;
          // A source rectangle needs positive sizes, so reversed coordinates are swapped and
          // remembered as a flip. The XOR lets a mirrored quad with mirrored texture coordinates
          // cancel out.
          if (u0 > u1) std::swap(u0, u1), flip ^= SDL_FLIP_HORIZONTAL;
          if (t0 > t1) std::swap(t0, t1), flip ^= SDL_FLIP_VERTICAL;
          int tw = cmd.texture->pixelWidth(), th = cmd.texture->pixelHeight();
          // Both edges are rounded and then subtracted: 0.25 to 0.75 of a 64-pixel texture gives
          // x0 = 16 and a width of 48 - 16 = 32. A sliver still keeps one pixel.
          int x0 = static_cast<int>(std::lround(u0 * tw)), y0 = static_cast<int>(std::lround(t0 * th));
          call.src = {x0, y0, std::max(1, static_cast<int>(std::lround(u1 * tw)) - x0),
                      std::max(1, static_cast<int>(std::lround(t1 * th)) - y0)};
          // SDL turns a copy about the centre of its target rectangle when given no pivot, so the
          // unrotated rectangle is placed around the middle of the quad's diagonal.
          SDL_FPoint mid{(a.x + c.x) / 2, (a.y + c.y) / 2};
          call.copy = true;
          call.dst = {mid.x - w / 2, mid.y - h / 2, w, h};
          // With y downwards a positive angle is clockwise, as SDL expects: a bottom edge pointing
          // straight down gives 90.
          call.angle = std::atan2(ey, ex) * 180 / 3.14159265358979;
          call.flip = static_cast<SDL_RendererFlip>(flip);
          call.color = call.verts[0].color;
        }
      }
      calls.push_back(std::move(call));
    }
  }
}

// The timed half of the raw side: it only replays prepared calls, so no working out of vertices or
// rectangles counts against SDL.
void DrawRaw(SDL_Renderer* sdl, Camera* camera, const std::vector<RawCall>& calls) {
  SDL_RenderSetClipRect(sdl, nullptr);
  Color bg = camera ? camera->backgroundColor : Color::Black();
  SDL_SetRenderDrawColor(sdl, bg.R8(), bg.G8(), bg.B8(), 255);
  SDL_RenderClear(sdl);
  for (auto& call : calls) {
    SDL_RenderSetClipRect(sdl, &call.clip);
    if (call.copy) {
      SDL_SetTextureBlendMode(call.texture, call.blend);
      SDL_SetTextureColorMod(call.texture, call.color.r, call.color.g, call.color.b);
      SDL_SetTextureAlphaMod(call.texture, call.color.a);
      SDL_RenderCopyExF(sdl, call.texture, &call.src, &call.dst, call.angle, nullptr, call.flip);
      // Modulation stays with the texture, and the engine draws with these same textures, so a
      // tint left behind could carry over into later draws.
      SDL_SetTextureColorMod(call.texture, 255, 255, 255);
      SDL_SetTextureAlphaMod(call.texture, 255);
    } else {
      // SDL takes the blend mode for geometry from the texture if there is one, otherwise from the
      // renderer's draw state.
      if (call.texture) SDL_SetTextureBlendMode(call.texture, call.blend);
      else SDL_SetRenderDrawBlendMode(sdl, call.blend);
      SDL_RenderGeometry(sdl, call.texture, call.verts.data(), static_cast<int>(call.verts.size()),
                         call.indices.data(), static_cast<int>(call.indices.size()));
    }
  }
  // Leaves the shared renderer unclipped and blending normally for the engine's next frame.
  SDL_RenderSetClipRect(sdl, nullptr);
  SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
  // SDL may queue draw calls, and presenting flushes them, so the painting falls inside the
  // measured time.
  SDL_RenderPresent(sdl);
}

// Copies what the render target holds at this moment, so call it straight after the draw to be
// captured, before the other side paints over it.
std::vector<uint32_t> ReadBack(Renderer& renderer) {
  Vec2 size = renderer.ScreenSize();
  int w = static_cast<int>(size.x), h = static_cast<int>(size.y);
  std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
  SDL_RenderReadPixels(renderer.sdl(), nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), w * 4);
  return pixels;
}

}  // namespace

int main(int argc, char** argv) {
  // Anything below 10, including text that atoi reads as 0, becomes 10 frames.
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
  Camera* camera = Camera::All().empty() ? nullptr : Camera::All().front();
  std::vector<RawCall> calls;
  for (int f = 0; f < frames; ++f) {
    auto t0 = Clock::now();
    // The frame is stepped by hand so that behaviour and drawing can be timed apart. Time advances
    // first because components read deltaTime, and destroyed objects are flushed before drawing.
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

    // Reads the lists that DrawFrame has just left in the renderer, so it must come after it. It
    // lies between t2 and t3, where neither side is charged for it.
    PrepareRaw(renderer, camera, calls);
    auto t3 = Clock::now();
    DrawRaw(sdl, camera, calls);
    auto t4 = Clock::now();
    raw.push_back(Micros(t3, t4));
  }
  // Counts the lists of the last measured frame only.
  size_t commands = renderer.worldList().commands().size() + renderer.screenList().commands().size();

  // Both sides must draw the same picture, or the ratio means nothing: the last frame once more
  // through each, compared pixel by pixel (the engine snaps upright copies to whole pixels, so
  // edges may lie a pixel apart).
  renderer.DrawFrame();
  std::vector<uint32_t> engineShot = ReadBack(renderer), rawShot;
  // Time has not advanced since the engine's shot, so both pictures show the same instant.
  PrepareRaw(renderer, camera, calls);
  DrawRaw(sdl, camera, calls);
  rawShot = ReadBack(renderer);
  // A pixel differs when nothing within one pixel of it in the other picture is close in colour.
  Vec2 shotSize = renderer.ScreenSize();
  const int sw = static_cast<int>(shotSize.x), sh = static_cast<int>(shotSize.y);
  // Compares the four 8-bit channels one by one, alpha included. A difference of 24 still counts
  // as close; 25 in a single channel does not.
  auto close = [](uint32_t a, uint32_t b) {
    for (int shift = 0; shift < 32; shift += 8)
      if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 24) return false;
    return true;
  };
  size_t differing = 0;
  for (int y = 0; y < sh && rawShot.size() == engineShot.size(); ++y)
    for (int x = 0; x < sw; ++x) {
      uint32_t a = engineShot[static_cast<size_t>(y) * sw + x];
      bool found = false;
      for (int dy = -1; dy <= 1 && !found; ++dy)
        for (int dx = -1; dx <= 1 && !found; ++dx) {
          int nx = x + dx, ny = y + dy;
          // Neighbours outside the picture are skipped, so a corner pixel has four candidates
          // instead of nine.
          if (nx >= 0 && ny >= 0 && nx < sw && ny < sh) found = close(a, rawShot[static_cast<size_t>(ny) * sw + nx]);
        }
      if (!found) ++differing;
    }
  // An empty shot counts as wholly different, which makes the run fail below.
  double differingShare = engineShot.empty() ? 1 : static_cast<double>(differing) / engineShot.size();
  if (const char* dir = std::getenv("BENCH_PICTURES")) {  // both pictures as PNG, to look at
    Vec2 size = renderer.ScreenSize();
    for (auto [name, pixels] : {std::pair{"engine", &engineShot}, std::pair{"raw", &rawShot}}) {
      // The surface borrows the vector's pixels without copying them, so freeing it leaves the
      // vector intact.
      SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(pixels->data(), static_cast<int>(size.x),
                                                          static_cast<int>(size.y), 32, static_cast<int>(size.x) * 4,
                                                          SDL_PIXELFORMAT_ARGB8888);
      IMG_SavePNG(s, (std::string(dir) + "/frame-" + name + ".png").c_str());
      SDL_FreeSurface(s);
    }
  }

  std::printf("busy scene: 400 sprites, 60 texts, 6 particle systems, 400 tweens, 200 sequences\n");
  std::printf("draw commands per frame: %zu\n", commands);
  std::printf("update (behaviour, sequences, tweens): median %8.1f us\n", Median(update));
  std::printf("draw through the engine:                median %8.1f us\n", Median(draw));
  std::printf("same picture straight to SDL:           median %8.1f us\n", Median(raw));
  // The divisor is at least 1 us, so a raw median of zero cannot divide by zero. Medians of 900
  // and 600 print 1.50.
  std::printf("engine draw / raw SDL ratio:            %.2f\n", Median(draw) / std::max(1.0, Median(raw)));
  std::printf("pixels that differ between the two:     %.2f %%\n", differingShare * 100);
  int code = 0;
  // At 1920x1080 one percent is 20736 pixels.
  if (differingShare > 0.01) {
    std::printf("the two sides do not draw the same picture: the ratio is not a fair comparison\n");
    code = 1;
  }
  App::Shutdown();
  return code;
}
