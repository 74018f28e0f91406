// The self-removing particle effects: speed lines, dust clouds and coloured bursts. Each sits on
// a template object with a particle system; instantiate the template, adjust it, Play() it, and
// it removes itself after three times its system's duration.
#pragma once
#include "engine/math.h"
#include "engine/object.h"
#include "engine/render/particle_system.h"

/// Shared by the three effects: finds the system and plays it, then removes the object.
class ParticleEffect : public engine::Component {
 public:
  /// Starts the system (and any systems under it) and queues the object's removal.
  void Play();
  /// The effect's own system (looked up on first use).
  engine::ParticleSystem* System();

 protected:
  engine::Ref<engine::ParticleSystem> system_;
};

/// Full-screen anime speed lines.
class AnimeSpeedParticle : public ParticleEffect {
 public:
  ENGINE_CLONEABLE(AnimeSpeedParticle)
  engine::ParticleSystem* animeSpeedSystem() { return System(); }
};

/// Landing, hit and explosion dust.
class DustParticle : public ParticleEffect {
 public:
  ENGINE_CLONEABLE(DustParticle)
  engine::ParticleSystem* dustSystem() { return System(); }
  /// A harder landing throws dust faster: the start speed is the speed's size (a falling body's
  /// velocity is negative, and dust still rises).
  void SetSpeed(float startSpeed);
  void SetSorting(int sortingOrder);
  /// Mirrors the emission shape horizontally for −1 (the cloud blows the other way).
  void SetXScaleMultiplier(int xScaleMultipler);
};

/// Coloured bursts (the super attack's charge).
class GeneralParticle : public ParticleEffect {
 public:
  ENGINE_CLONEABLE(GeneralParticle)
  engine::ParticleSystem* generalSystem() { return System(); }
  void SetLocalPosition(engine::Transform* parent, engine::Vec2 localPosition);
  /// The start colour; a system that picks between two keeps white as the other.
  void SetColor(engine::Color color);
};
