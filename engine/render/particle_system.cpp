/*
 * Update feeds frame time to Simulate, which ages, moves and drops the living particles, then
 * walks the same span through the emission cycle and spawns new ones; CollectDraws writes the
 * survivors as one batch of quads. A newborn is moved only for the time after its birth, so one
 * long frame spreads particles much as several short ones would. emitting_ covers the emission
 * cycle alone, while playing_ stays on until the last particle has died. Spawn, Simulate and
 * CollectDraws must agree on simulationSpace, since it decides what the stored positions mean.
 */
#include "engine/render/particle_system.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/random.h"
#include "engine/time.h"

namespace engine {

namespace {

constexpr float kGravity = 9.81f;

// Built on the first call and shared by all systems from then on. The texels are pure white, so
// only the alpha shapes the dot and the vertex colour tints it.
Texture* SoftDot() {
  static std::shared_ptr<Texture> dot = [] {
    const int n = 32;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, n, n, 32, SDL_PIXELFORMAT_ARGB8888);
    auto* px = static_cast<uint32_t*>(s->pixels);
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        float dx = (x + 0.5f) / n * 2 - 1, dy = (y + 0.5f) / n * 2 - 1;
        float d = std::sqrt(dx * dx + dy * dy);
        // Opaque up to 0.6 of the radius, then fading to nothing at the rim: a distance of 0.8
        // gives 0.5, stored as 127. The corners lie beyond 1 and clamp to 0.
        float a = std::clamp((1 - d) * 2.5f, 0.f, 1.f);
        // The pitch is in bytes, hence the division by 4 to step in whole pixels.
        px[y * (s->pitch / 4) + x] = (static_cast<uint32_t>(a * 255) << 24) | 0x00FFFFFFu;
      }
    return Texture::FromSurface(s, "particle-dot");
  }();
  return dot.get();
}

Vec2 Direction(float degrees) {
  float r = degrees * kDegToRad;
  return {-std::sin(r), std::cos(r)};  // 0° points up, counter-clockwise positive
}

}  // namespace

// Bounds may be given in either order. A constant draws no random number, so it leaves the random
// sequence where it was.
float FloatRange::Pick() const { return min == max ? min : Random::Effects::Range(std::min(min, max), std::max(min, max)); }

// One random value blends all channels together, so a pick lies on the line between the two
// colours.
Color ColorRange::Pick() const { return randomBetweenTwo ? Lerp(a, b, Random::Effects::Value()) : a; }

ParticleSystem::ParticleSystem() { sortingLayerName = "Effects"; }

void ParticleSystem::OnEnable() {
  // Played at the first update, so settings made right after creation (or Instantiate) count.
  autoPlayPending_ = playOnAwake;
}

void ParticleSystem::Play() {
  // A stopped system whose particles are still alive gets past this test and starts a new cycle
  // beside them.
  if (playing_ && emitting_) return;
  playing_ = emitting_ = true;
  autoPlayPending_ = false;  // an explicit Play is the start
  time_ = 0;
  delayLeft_ = startDelay;
  emitDebt_ = 0;
}

void ParticleSystem::Stop(bool clear) {
  emitting_ = false;
  if (clear) Clear();
  // With particles left, playing_ stays on so that Update keeps moving them; Simulate turns it off
  // after the last one.
  if (particles_.empty()) playing_ = false;
}

void ParticleSystem::Clear() { particles_.clear(); }

void ParticleSystem::Emit(int count) {
  for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) Spawn();
  // Lets Update simulate particles emitted by hand while emitting_ is off.
  if (count > 0) playing_ = true;
}

void ParticleSystem::Spawn() {
  Vec2 pos{0, 0}, dir{0, 1};
  switch (shape) {
    case ParticleShape::Point:
      dir = Direction(shapeRotation + Random::Effects::Range(-spread / 2, spread / 2));
      break;
    case ParticleShape::Circle: {
      float a = Random::Effects::Range(0.f, 360.f);
      // The square root spreads particles evenly over the area: a pick of 0.25 lands at half the
      // radius, and the disc inside that holds a quarter of the area.
      float r = emitFromEdge ? radius : radius * std::sqrt(Random::Effects::Value());
      dir = Direction(a);
      pos = dir * r;
      break;
    }
    case ParticleShape::Box:
      pos = {Random::Effects::Range(-boxSize.x / 2, boxSize.x / 2), Random::Effects::Range(-boxSize.y / 2, boxSize.y / 2)};
      dir = Direction(shapeRotation + Random::Effects::Range(-spread / 2, spread / 2));
      break;
    case ParticleShape::Edge:
      pos = {Random::Effects::Range(-radius, radius), 0};
      dir = Direction(shapeRotation + Random::Effects::Range(-spread / 2, spread / 2));
      break;
  }
  pos = Vec2{pos.x * shapeScale.x, pos.y * shapeScale.y} + shapeOffset;
  // Only the sign of the scale reaches the direction, so stretching a shape leaves the speed
  // alone.
  dir = {dir.x * (shapeScale.x < 0 ? -1.f : 1.f), dir.y * (shapeScale.y < 0 ? -1.f : 1.f)};
  Particle p;
  p.velocity = dir * startSpeed.Pick();
  p.position = pos;
  if (simulationSpace == SimulationSpace::World) {
    const Transform* t = transform();
    Vec2 o = t->TransformPoint({0, 0});
    p.position = t->TransformPoint(pos);
    // Directions turn with the object but keep their speed in world units.
    Vec2 d = t->TransformPoint(dir) - o;
    // The length is zero when the object is scaled to nothing; such a particle starts at rest
    // instead of dividing by zero.
    float len = d.Length();
    p.velocity = len > 0 ? d / len * startSpeed.Pick() : Vec2{0, 0};
  }
  p.age = 0;
  // The floor keeps the age / lifetime division in CollectDraws away from zero.
  p.lifetime = std::max(1e-3f, startLifetime.Pick());
  if (startSize3D) {
    p.size = {startSizeX.Pick(), startSizeY.Pick()};
  } else {
    float size = startSize.Pick();
    p.size = {size, size};
  }
  p.rotation = startRotation.Pick();
  p.angularVelocity = angularVelocity.Pick();
  p.color = startColor.Pick();
  particles_.push_back(p);
}

void ParticleSystem::Advance(size_t from, float dt) {
  if (dt <= 0) return;
  // A drag of 2 over 0.1 s keeps 0.8 of the velocity. The clamp makes a long step stop the
  // particle, not reverse it.
  float keep = drag > 0 ? std::max(0.f, 1 - drag * dt) : 1.f;
  for (size_t i = from; i < particles_.size(); ++i) {
    Particle& p = particles_[i];
    p.age += dt;
    p.velocity = (p.velocity + gravity_ * dt) * keep;
    p.position += p.velocity * dt;
    p.rotation += p.angularVelocity * dt;
  }
}

void ParticleSystem::Simulate(float dt) {
  if (dt <= 0) return;
  gravity_ = {0, -kGravity * gravityModifier};
  if (simulationSpace == SimulationSpace::Local && gravityModifier != 0) {
    const Transform* t = transform();
    Vec2 o = t->position().xy();
    // Subtracting two converted points cancels the object's position and leaves its rotation and
    // scale. In an object turned 90° counter-clockwise, world down (0, -9.81) becomes local
    // (-9.81, 0), so particles still fall down the screen.
    gravity_ = t->InverseTransformPoint(o + gravity_) - t->InverseTransformPoint(o);
  }
  // Runs before any emission, because newborns get their own share of dt below and would otherwise
  // move twice.
  Advance(0, dt);
  particles_.erase(std::remove_if(particles_.begin(), particles_.end(), [](const Particle& p) { return p.age >= p.lifetime; }),
                   particles_.end());

  if (emitting_) {
    float t = dt;
    // The delay may end inside this call: 0.2 s left of a 0.5 s step still emits for 0.3 s.
    if (delayLeft_ > 0) {
      float used = std::min(delayLeft_, t);
      delayLeft_ -= used;
      t -= used;
    }
    while (t > 0 && emitting_) {
      // A step stops at the cycle's end: with a duration of 1, time_ at 0.9 and 0.3 s to spend, it
      // takes 0.1 and then 0.2. The 1e-3 floor keeps a duration of zero from looping forever.
      float step = std::min(t, std::max(duration, 1e-3f) - time_);
      float from = time_, to = time_ + step;
      float after = t - step;  // what is left of this call once the step is done
      // New particles are moved for the part of the call after their birth.
      bool cycleEnds = to >= duration - 1e-6f;
      // The span includes its start but not its end, so a burst on the border of two frames fires
      // once. The step that closes the cycle also takes a burst set exactly at the duration.
      for (const ParticleBurst& b : bursts)
        if (b.time >= from && (b.time < to || (cycleEnds && b.time <= to + 1e-6f))) {
          // Taken before Emit: if maxParticles lets nothing in, the index equals the size and
          // Advance moves nothing.
          size_t first = particles_.size();
          Emit(b.count);
          Advance(first, std::max(0.f, to - b.time) + after);
        }
      // Carries the fraction between frames: at 10 per second and 0.016 s steps, the seventh step
      // reaches 1.12, emits one and keeps 0.12.
      emitDebt_ += rateOverTime * step;
      int n = static_cast<int>(emitDebt_);
      emitDebt_ -= n;
      for (int i = 0; i < n; ++i) {
        size_t first = particles_.size();
        Emit(1);
        // Births sit at the middle of equal slices. Two in a 0.1 s step are moved for 0.075 and
        // 0.025 s, plus whatever follows the step.
        Advance(first, step * (1 - (i + 0.5f) / n) + after);
      }
      time_ = to;
      t = after;
      if (time_ >= duration - 1e-6f) {
        if (looping) {
          time_ = 0;
        } else {
          emitting_ = false;
        }
      }
    }
    // A particle born and dead within one long step is not kept.
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(), [](const Particle& p) { return p.age >= p.lifetime; }),
                     particles_.end());
  }
  if (!emitting_ && particles_.empty()) playing_ = false;
}

void ParticleSystem::Update() {
  if (autoPlayPending_) {
    // playOnAwake is read again below, so clearing it between enabling and the first update
    // prevents the start.
    autoPlayPending_ = false;
    if (playOnAwake) Play();
  }
  if (playing_) Simulate(Time::deltaTime);
}

void ParticleSystem::CollectDraws(DrawList& list) {
  if (particles_.empty()) return;
  Texture* tex = sprite ? sprite.texture.get() : SoftDot();
  Rect uv = sprite ? sprite.uv : Rect{0, 0, 1, 1};
  int n = static_cast<int>(particles_.size());
  int* idx;
  DrawVertex* v = list.AddTriangles(tex, n * 4, n * 6, &idx, sortKey(), 0, blend);
  // Local particles go through the object's transform (one affine map for all of them).
  const Transform* t = transform();
  bool local = simulationSpace == SimulationSpace::Local;
  // Three transformed points give the whole affine map, which saves a walk through the transform
  // for each vertex.
  Vec2 o = local ? t->TransformPoint({0, 0}) : Vec2{0, 0};
  Vec2 ex = local ? t->TransformPoint({1, 0}) - o : Vec2{1, 0};
  Vec2 ey = local ? t->TransformPoint({0, 1}) - o : Vec2{0, 1};
  auto map = [&](Vec2 p) { return o + ex * p.x + ey * p.y; };
  // Listed in the order of the corners in `unit`; the lower corners take the larger v because
  // texture rows run downward.
  const Vec2 uvs[4] = {{uv.x, uv.y + uv.h}, {uv.x + uv.w, uv.y + uv.h}, {uv.x + uv.w, uv.y}, {uv.x, uv.y}};
  const Vec2 unit[4] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
  const bool stretched = renderMode == ParticleRenderMode::Stretched;
  for (int i = 0; i < n; ++i) {
    const Particle& p = particles_[i];
    float life = p.age / p.lifetime;
    Vec2 size = p.size * (sizeOverLifetime ? Lerp(sizeStart, sizeEnd, life) : 1.f);
    Color c = p.color;
    if (colorOverLifetime) {
      Color g = Lerp(colorStart, colorEnd, life);
      c = {c.r * g.r, c.g * g.g, c.b * g.b, c.a * g.a};
    }
    // The quad's x axis: the travel when stretched (in simulation space, like the positions),
    // else the rotation. A stretched particle at rest keeps its rotation's heading.
    Vec2 ax{std::cos(p.rotation * kDegToRad), std::sin(p.rotation * kDegToRad)};
    if (stretched) {
      float speed = p.velocity.Length();
      if (speed > 1e-5f) ax = p.velocity / speed;
      // A width of 0.5 with lengthScale 2, speed 10 and velocityScale 0.1 gives a length of 2.
      size.x = size.x * lengthScale + speed * velocityScale;
    }
    Vec2 ay{-ax.y, ax.x};
    for (int k = 0; k < 4; ++k) {
      Vec2 q = ax * (unit[k].x * size.x) + ay * (unit[k].y * size.y);
      v[i * 4 + k] = {map(p.position + q), uvs[k], c};
    }
    static constexpr int kQuad[6] = {0, 1, 2, 0, 2, 3};
    // Indices count from the first vertex of this batch, four per particle.
    for (int k = 0; k < 6; ++k) idx[i * 6 + k] = i * 4 + kQuad[k];
  }
}

}  // namespace engine
