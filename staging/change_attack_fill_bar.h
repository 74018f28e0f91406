// The bar under a computer fighter's hand preview that fills while it is about to switch hands.
// Sits on the fighter's world canvas "ChangeAttackFillBar"; its child "Fill" is the filled image.
#pragma once
#include "engine/object.h"
#include "engine/render/image.h"
#include "engine/sequence.h"

class ChangeAttackFillBar : public engine::Component {
 public:
  ENGINE_CLONEABLE(ChangeAttackFillBar)

  engine::Ref<engine::GameObject> fillObject;  ///< "Fill", looked up on first use
  engine::Ref<engine::Image> fillImage;

  void Start() override;
  /// The bar's canvas draws through the main camera.
  void AssignCamera();
  /// Shows the bar and fills it from empty to full over `time` seconds (linear); ends when full
  /// or when StopFilling cuts it short.
  engine::Sequence Fill(float time);
  /// Stops the running fill and hides the bar.
  void StopFilling();

 private:
  engine::Sequence FillRoutine(float time);
  bool flipped_ = false;
};
