// Keeps a caption as transparent as the picture it sits on, so a button that is still hidden
// (the menu's, before the welcome shows them) hides its text too.
#pragma once
#include "engine/object.h"
#include "engine/render/graphic.h"

class FollowGraphicAlpha : public engine::Component {
 public:
  ENGINE_CLONEABLE(FollowGraphicAlpha)
  engine::Ref<engine::Graphic> source;  ///< whose alpha to follow
  void LateUpdate() override {
    auto* own = GetComponent<engine::Graphic>();
    if (own && source) own->color.a = source->color.a;
  }
};
