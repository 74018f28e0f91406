// Says once per run, on the menu, that nothing can be written in the data folder: the game plays
// on, but the saved game and the preferences will not be kept.
#pragma once
#include "engine/object.h"
#include "engine/render/text.h"

class DataFolderNotice : public engine::Component {
 public:
  ENGINE_CLONEABLE(DataFolderNotice)
  float showSeconds = 8.f;    ///< how long the line stays, in real seconds
  engine::Ref<engine::Text> label;  ///< the line, on this object (hidden unless the folder is read-only)

  /// Whether the notice has been shown in this run (it is shown once).
  static inline bool shown = false;

  void Start() override;
  void Update() override;

 private:
  float left_ = 0;
};
