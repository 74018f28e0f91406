// The floor panel: slides down from the top edge after a level's verdict, shows the floor
// number tinted by the direction of the last move, and blinks a badge on a new floor record.
// The online scenes reuse it for their level and the private room's phase banner.
#pragma once
#include <string>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/render/texture.h"

namespace engine {
class Image;
class Text;
class RectTransform;
}  // namespace engine

class LevelDisplayer : public engine::Component {
 public:
  ENGINE_CLONEABLE(LevelDisplayer)

  engine::Sprite spriteNone, spriteUp, spriteDown;  ///< panel for the first floor, after going up, after going down
  engine::Ref<engine::Text> levelLabel;             ///< the floor number
  engine::Color colorUp{1, 1, 1, 1}, colorDown{1, 1, 1, 1};  ///< tint after going up / down
  float yHide = 20;                                 ///< anchored y when hidden
  float yShow = -66.5f;                             ///< anchored y when shown
  float minDistance = 10;                           ///< a slide snaps to its end this close
  float timeToShow = 0.1f;                          ///< slide time constant, seconds
  float showNewRecordTime = 0.4f;                   ///< one blink step of the record badge
  engine::Vec2 vectorHide, vectorShow;
  float distance = 0;                               ///< remaining distance of the last slide
  engine::Ref<engine::GameObject> newRecordIndicator;  ///< child "NewRecord"

  void Start() override;
  void UpdateDisplayer(int level, bool isGoingUp, bool noneState, bool newRecord);
  /// The label shows `name` (the private room's phase).
  void UpdateDisplayer(const std::string& name);
  engine::Text* GetDisplayer() const { return levelLabel.get(); }
  void Show();
  void Hide();

 private:
  void Slide(bool show);
  void BlinkRecord();
  engine::Sequence SlideTo(bool show);
  engine::Image* image_ = nullptr;
  engine::RectTransform* rect_ = nullptr;
  bool started_ = false;
};
