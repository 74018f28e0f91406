// The combo counter: slides in from the left while a combo of won turns runs, and blinks its
// record badge when the combo beats the best one.
#pragma once
#include "engine/math.h"
#include "engine/object.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

class ComboDisplayer : public engine::Component {
 public:
  ComboDisplayer();
  ENGINE_CLONEABLE(ComboDisplayer)

  engine::Ref<engine::Text> value, label;    ///< the combo number and its caption
  engine::Color labelColor{1, 1, 1, 1}, labelColorHide{1, 1, 1, 0};
  engine::Color mainColor, mainColorHide;    ///< number colour shown / hidden
  float distance = 20;                       ///< how far left of its place the counter hides
  engine::Vec2 showVector, hideVector;
  bool readyVectors = false;
  engine::Ref<engine::Image> newRecordIndicator;  ///< child "NewRecord"
  engine::Ref<engine::Text> newRecordText;        ///< its child "Text"
  float showNewRecordTime = 0.6f;

  void Awake() override;
  void SetValue(int combo, bool newRecord);
  void Show();
  void Hide();

  void RemapReferences(const std::function<engine::GameObject*(engine::GameObject*)>& map) override;

 private:
  void ReadVectors();
  void BlinkRecord();
  void SetPosition(engine::Vec2 p);
  engine::Vec2 Position() const;
};
