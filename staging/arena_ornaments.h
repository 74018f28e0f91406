// Small scene ornaments of the arena and the menus: a tiled picture whose texture scrolls, the
// scrollers that drive it, a slowly turning light, a self-removing party horn, and the three tap
// areas of the character selection.
#pragma once
#include <memory>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/object.h"
#include "engine/render/draw_list.h"
#include "engine/render/texture.h"

/// A picture stretched over `size` whose texture is shifted by `textureOffset` and wraps around:
/// what a scrolling material is to the scrollers below.
class TiledSprite : public engine::Renderable {
 public:
  ENGINE_CLONEABLE(TiledSprite)
  engine::Sprite sprite;
  engine::Color color = engine::Color::White();
  engine::Vec2 size{1, 1};           ///< world units
  engine::Vec2 textureOffset{0, 0};  ///< in texture widths/heights; only the fraction matters
  void CollectDraws(engine::DrawList& list) override;
};

/// Scrolls its object's TiledSprite diagonally.
class MovementBackground : public engine::Component {
 public:
  ENGINE_CLONEABLE(MovementBackground)
  float speed = -0.1f;  ///< texture widths per second
  float lastSpeed = 0;
  engine::Vec2 offset{0, 0};
  void Start() override;
  void Update() override;

 protected:
  virtual engine::Vec2 OffsetFor(float s) const { return {s, s}; }
  engine::Ref<TiledSprite> material_;
};

/// Scrolls its object's TiledSprite sideways.
class MovementClouds : public MovementBackground {
 public:
  ENGINE_CLONEABLE(MovementClouds)

 protected:
  engine::Vec2 OffsetFor(float s) const override { return {s, 0}; }
};

/// Turns by `speed` degrees every frame.
class LightSprite : public engine::Component {
 public:
  ENGINE_CLONEABLE(LightSprite)
  float speed = -0.1f;
  void Update() override;
};

/// Plays one horn of `partyHorns` on its sound source and removes itself when it has sounded.
class PartyHorn : public engine::Component {
 public:
  ENGINE_CLONEABLE(PartyHorn)
  std::vector<std::shared_ptr<const engine::AudioClip>> partyHorns;
  void Start() override;
};

/// Tap areas of the character selection: left and centre step back, right steps on.
class SelectionTapArea : public engine::Component {
 public:
  engine::Ref<engine::Component> pJDisplayer;  ///< implements CharacterSelectionBrowser
  bool AcceptsClicks() const override { return isActiveAndEnabled(); }
  /// The characters' animations call this at a key frame; nothing to hide here.
  void HideHandAttack() {}

 protected:
  void Step(bool next);
};
class LeftDisplayer : public SelectionTapArea {
 public:
  ENGINE_CLONEABLE(LeftDisplayer)
  void OnPointerClick() override { Step(false); }
};
class CenterDisplayer : public SelectionTapArea {
 public:
  ENGINE_CLONEABLE(CenterDisplayer)
  void OnPointerClick() override { Step(false); }
};
class RightDisplayer : public SelectionTapArea {
 public:
  ENGINE_CLONEABLE(RightDisplayer)
  void OnPointerClick() override { Step(true); }
};
