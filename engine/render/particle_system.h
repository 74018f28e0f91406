// Particle systems for dust, speed lines and bursts: particles emitted over time and in bursts
// from a shape, moved by speed and gravity on game time, faded and sized over their life, drawn
// as one batch through the world draw list. Settings keep their Unity-like names and defaults
// where the effect templates expect them.
#pragma once
#include <vector>

#include "engine/render/draw_list.h"
#include "engine/render/texture.h"

namespace engine {

/// A constant, or a random pick in [min, max] for each particle.
struct FloatRange {
  float min = 0, max = 0;
  FloatRange() = default;
  FloatRange(float v) : min(v), max(v) {}  // NOLINT: a plain number is a constant
  FloatRange(float lo, float hi) : min(lo), max(hi) {}
  float Pick() const;
};

/// One start colour, or a random pick between two.
struct ColorRange {
  Color a = Color::White(), b = Color::White();
  bool randomBetweenTwo = false;
  ColorRange() = default;
  ColorRange(Color c) : a(c), b(c) {}  // NOLINT: one colour
  ColorRange(Color c1, Color c2) : a(c1), b(c2), randomBetweenTwo(true) {}
  Color Pick() const;
};

enum class ParticleShape {
  Point,   ///< from the centre, towards shapeRotation ± spread/2 (0° = up)
  Circle,  ///< inside a circle of `radius` (on its rim with emitFromEdge), moving outward
  Box,     ///< inside `boxSize`, towards shapeRotation ± spread/2
  Edge,    ///< along a horizontal line 2·radius long, towards shapeRotation ± spread/2
};
enum class SimulationSpace { Local, World };
enum class ParticleRenderMode {
  Billboard,  ///< turned by each particle's rotation
  Stretched,  ///< laid along the direction of travel (speed lines, sparks); rotation unused
};

struct ParticleBurst {
  float time = 0;  ///< seconds into each cycle
  int count = 10;
};

class ParticleSystem : public Renderable {
 public:
  ParticleSystem();
  ENGINE_CLONEABLE(ParticleSystem)

  // Main
  float duration = 5;                          ///< seconds of one emission cycle
  bool looping = true;                         ///< cycles again after `duration`
  bool playOnAwake = true;                     ///< starts at the first update after becoming active
  float startDelay = 0;                        ///< seconds before the first emission
  FloatRange startLifetime = 5;                ///< seconds a particle lives
  FloatRange startSpeed = 5;                   ///< world units per second
  FloatRange startSize = 1;                    ///< world units across (width and height alike)
  bool startSize3D = false;                    ///< width and height picked apart, from the two below
  FloatRange startSizeX = 1;                   ///< startSize3D: width, world units (the texture's x)
  FloatRange startSizeY = 1;                   ///< startSize3D: height, world units (the texture's y)
  FloatRange startRotation = 0;                ///< degrees
  FloatRange angularVelocity = 0;              ///< degrees per second
  ColorRange startColor;
  float gravityModifier = 0;                   ///< × 9.81 world units/s² downward
  float drag = 0;                              ///< fraction of speed lost per second
  SimulationSpace simulationSpace = SimulationSpace::Local;
  int maxParticles = 1000;
  // Emission
  float rateOverTime = 10;                     ///< particles per second
  std::vector<ParticleBurst> bursts;
  // Shape
  ParticleShape shape = ParticleShape::Circle;
  float radius = 1;
  bool emitFromEdge = false;
  Vec2 boxSize{1, 1};
  float shapeRotation = 0;                     ///< degrees; 0 emits up
  float spread = 0;                            ///< degrees around the direction (Point, Box, Edge)
  Vec2 shapeScale{1, 1};                       ///< scales positions and directions (x −1 mirrors)
  Vec2 shapeOffset{0, 0};
  // Over lifetime
  bool colorOverLifetime = false;              ///< multiplies by a gradient from colorStart to colorEnd
  Color colorStart = Color::White();
  Color colorEnd = Color::White().WithAlpha(0);
  bool sizeOverLifetime = false;               ///< multiplies size from sizeStart to sizeEnd
  float sizeStart = 1;
  float sizeEnd = 0;
  // Renderer
  Sprite sprite;                               ///< none: a soft round dot
  BlendMode blend = BlendMode::Alpha;
  ParticleRenderMode renderMode = ParticleRenderMode::Billboard;
  /// Stretched: the texture's x runs along the travel, width × lengthScale + speed × velocityScale
  /// long (speed in units per second, so velocityScale is in seconds); its y stays the height.
  float lengthScale = 2;
  float velocityScale = 0;

  /// Starts emitting from the beginning of a cycle (no effect while already playing).
  void Play();
  /// Stops emitting; living particles finish their lives unless `clear`.
  void Stop(bool clear = false);
  /// Removes every particle.
  void Clear();
  /// Emits `count` particles now.
  void Emit(int count);
  /// Emitting, or particles still alive.
  bool isPlaying() const { return playing_; }
  bool isEmitting() const { return emitting_; }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  /// Seconds into the present cycle.
  float time() const { return time_; }
  /// Advances by `dt` seconds (Update does this with the frame's game time).
  void Simulate(float dt);

  void OnEnable() override;
  void Update() override;
  void CollectDraws(DrawList& list) override;

 private:
  struct Particle {
    Vec2 position, velocity;  // system-local or world, by simulationSpace
    Vec2 size;  // width, height
    float age, lifetime, rotation, angularVelocity;
    Color color;
  };
  void Spawn();
  /// Ages and moves the particles from index `from` on by `dt` seconds.
  void Advance(size_t from, float dt);
  Vec2 gravity_{0, 0};  // this step's, in simulation space
  std::vector<Particle> particles_;
  float time_ = 0;
  float delayLeft_ = 0;
  float emitDebt_ = 0;
  bool playing_ = false;
  bool emitting_ = false;
  bool autoPlayPending_ = false;
};

}  // namespace engine
