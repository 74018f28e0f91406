// Particle systems: bursts and rates emit, lifetimes end, a finished one-shot stops playing,
// particles reach the screen through the sorted world draws, and their quads are sized by width
// and height and turned by their rotation or laid along their travel.
#include "engine/random.h"
#include "engine/render/particle_system.h"
#include "fixture.h"

namespace rt {
namespace {

ParticleSystem* MakeDust(Vec2 at) {
  auto* go = GameObject::Create("Dust");
  go->transform.localPosition = {at.x, at.y, 0};
  auto* ps = go->AddComponent<ParticleSystem>();
  ps->playOnAwake = false;
  ps->looping = false;
  ps->duration = 0.5f;
  ps->rateOverTime = 0;
  ps->bursts = {{0, 20}, {0.25f, 10}};
  ps->startLifetime = {0.4f, 0.6f};
  ps->startSpeed = 2;
  ps->startSize = 0.5f;
  ps->gravityModifier = 1;
  return ps;
}

TEST_F(RenderTest, ParticlesSpawnInBurstsLiveTheirLifetimeAndTheSystemStops) {
  Random::InitState(7);
  ParticleSystem* ps = MakeDust({0, 0});
  EXPECT_FALSE(ps->isPlaying());
  ps->Play();
  ps->Simulate(0.1f);
  EXPECT_EQ(ps->particleCount(), 20);
  ps->Simulate(0.2f);  // past the second burst
  EXPECT_EQ(ps->particleCount(), 30);
  EXPECT_TRUE(ps->isPlaying());
  for (int i = 0; i < 10; ++i) ps->Simulate(0.1f);  // every lifetime is over
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->isPlaying());
  EXPECT_FALSE(ps->isEmitting());
}

TEST_F(RenderTest, RateEmitsOverTimeAndLoopsUntilStopped) {
  Random::InitState(3);
  auto* ps = GameObject::Create("Sparks")->AddComponent<ParticleSystem>();
  ps->rateOverTime = 100;
  ps->duration = 0.3f;
  ps->startLifetime = 10;
  EXPECT_FALSE(ps->isPlaying());
  World::Get().UpdateComponents();  // plays on awake, at its first update
  EXPECT_TRUE(ps->isPlaying());
  for (int i = 0; i < 10; ++i) ps->Simulate(0.05f);  // 0.5 s: more than one cycle
  EXPECT_NEAR(ps->particleCount(), 50, 1);
  ps->Stop();
  ps->Simulate(0.5f);
  EXPECT_NEAR(ps->particleCount(), 50, 1);  // stopping leaves the living ones
  EXPECT_TRUE(ps->isPlaying());
  ps->Stop(true);
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->isPlaying());
  ps->maxParticles = 5;
  ps->Emit(50);
  EXPECT_EQ(ps->particleCount(), 5);
}

TEST_F(RenderTest, ParticlesMoveWithSpeedGravityAndMirroredShape) {
  Random::InitState(1);
  ParticleSystem* ps = MakeDust({0, 0});
  ps->bursts = {{0, 1}};
  ps->shape = ParticleShape::Point;
  ps->shapeRotation = -90;  // to the right
  ps->startLifetime = 5;
  ps->gravityModifier = 0;
  ps->simulationSpace = SimulationSpace::World;
  ps->shapeScale.x = -1;  // the dust blows the other way
  ps->Play();
  ps->Simulate(0.5f);
  MakeCamera();
  ps->startColor = Color{1, 0, 0};
  Draw();
  // Started left-moving at 2 units/s: about 1 unit (36 px) left of centre after 0.5 s.
  const auto& cmds = Renderer::Get().worldList().commands();
  ASSERT_EQ(cmds.size(), 1u);
  const auto& v = Renderer::Get().worldList().vertices();
  float cx = (v[0].position.x + v[2].position.x) / 2;
  EXPECT_NEAR(cx, -1, 0.01f);
  EXPECT_GT(Pixel(320 - 36, 180).r, 0.3f);
}

TEST_F(RenderTest, ParticlesSortWithSpritesAndFadeOverLifetime) {
  Random::InitState(5);
  MakeCamera();
  MakeSprite("#0000ff", {0, 0}, "Default", 0);
  ParticleSystem* ps = MakeDust({0, 0});
  ps->bursts = {{0, 1}};
  ps->startSpeed = 0;
  ps->startSize = 2;
  ps->startLifetime = 1;
  ps->gravityModifier = 0;
  ps->startColor = Color{1, 1, 1};
  ps->shape = ParticleShape::Point;  // born on the sprite, whatever the draw
  ps->sortingLayerName = "Default";
  ps->sortingOrder = -1;  // behind the sprite
  ps->colorOverLifetime = true;
  ps->Play();
  ps->Simulate(0.01f);
  Draw();
  EXPECT_TRUE(Near(Pixel(320, 180), {0, 0, 1}));
  ps->sortingOrder = 1;
  Draw();
  Color fresh = Pixel(320, 180);
  EXPECT_GT(fresh.r, 0.8f);
  ps->Simulate(0.8f);  // near the end of life: mostly faded
  Draw();
  EXPECT_LT(Pixel(320, 180).r, fresh.r - 0.3f);
}

// Bounding box of the lit pixels of the whole 640×360 output.
Rect LitBox() {
  int minX = 640, minY = 360, maxX = -1, maxY = -1;
  for (int y = 0; y < 360; ++y)
    for (int x = 0; x < 640; ++x)
      if (Renderer::Get().ReadPixel(x, y).r > 0.5f) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
      }
  if (maxX < 0) return {};
  return {float(minX), float(minY), float(maxX - minX + 1), float(maxY - minY + 1)};
}

TEST_F(RenderTest, ParticleQuadsTakeWidthAndHeightAndStretchAlongTheirTravel) {
  MakeCamera();  // 36 px per unit
  struct Case {
    const char* what;
    ParticleRenderMode mode;
    Vec2 size;        // width, height (equal: the one start size)
    float rotation;   // the particle's, degrees
    float heading;    // shapeRotation: 0 up, -90 right
    float speed, velocityScale, objectRotation;
    Vec2 box;         // lit pixels expected, width × height
  };
  const Case cases[] = {
      {"a wide billboard", ParticleRenderMode::Billboard, {2, 0.5f}, 0, -90, 0.01f, 0, 0, {72, 18}},
      {"turned by its rotation", ParticleRenderMode::Billboard, {2, 0.5f}, 90, -90, 0.01f, 0, 0, {18, 72}},
      {"stretched to the right", ParticleRenderMode::Stretched, {0.5f, 0.5f}, 45, -90, 0.01f, 0, 0, {36, 18}},
      {"stretched upwards", ParticleRenderMode::Stretched, {0.5f, 0.5f}, 0, 0, 0.01f, 0, 0, {18, 36}},
      {"longer with speed", ParticleRenderMode::Stretched, {0.5f, 0.25f}, 0, 90, 4, 0.5f, 0, {108, 9}},
      {"along a turned object's travel", ParticleRenderMode::Stretched, {0.5f, 0.5f}, 0, -90, 0.01f, 0, 90, {18, 36}},
  };
  for (const Case& k : cases) {
    auto* go = GameObject::Create("Lines");
    go->transform.localRotation = k.objectRotation;
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->playOnAwake = false;
    ps->rateOverTime = 0;
    ps->bursts = {{0, 1}};
    ps->shape = ParticleShape::Point;
    ps->sprite = Solid("#ffffff");
    ps->renderMode = k.mode;
    ps->velocityScale = k.velocityScale;
    ps->startSize3D = k.size.x != k.size.y;
    ps->startSize = k.size.x;
    ps->startSizeX = k.size.x;
    ps->startSizeY = k.size.y;
    ps->startRotation = k.rotation;
    ps->shapeRotation = k.heading;
    ps->startSpeed = k.speed;
    ps->Play();
    ps->Simulate(1e-3f);
    Draw();
    Rect box = LitBox();
    EXPECT_NEAR(box.w, k.box.x, 3) << k.what;
    EXPECT_NEAR(box.h, k.box.y, 3) << k.what;
    Destroy(go);
    World::Get().FlushDestroyed();
  }
}

}  // namespace
}  // namespace rt
