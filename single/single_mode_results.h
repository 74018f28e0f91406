// The results scene after a climb: its figures, the coins saved, the leaderboard and usage
// reports, a new-record mark, and Retry or Home.
#pragma once
#include "engine/object.h"
#include "widgets/screen_deps.h"

namespace engine {
class Image;
class Text;
}  // namespace engine
class SingleModeSession;

class SingleModeResults : public SceneController {
 public:
  SingleModeResults() { currentMusic = Music::Menu; }

  engine::Ref<engine::Text> levelValue, victoriesValue, defeatsValue, tiesValue, coinsValue, scoreValue, maxComboValue;
  engine::Ref<engine::GameObject> scoreNewRecord;  ///< an image with a text child "Text"
  engine::Ref<engine::Text> levelLabel, victoriesLabel, defeatsLabel, tiesLabel, coinsLabel, scoreLabel, maxComboLabel;
  engine::Ref<SingleModeSession> singleModeSession;
  float showNewRecordTime = 0.4f;
  engine::Ref<engine::Image> newRecordIndicator;
  engine::Ref<engine::Text> newRecordText;
  engine::Ref<engine::Text> retryLabel, homeLabel;  ///< the two buttons' captions
  engine::Ref<engine::Text> titleLabel;             ///< the board's title
  /// Where the player's fighter stands beside the board (world units; none without a session).
  engine::Ref<engine::GameObject> fighterPlace;

  void Start() override;
  void Retry();
  void Home();
  void UpdateCurrentFont();
  void Localize() override;
  void UIButtonSFX();

 private:
  void FillFigures();
  void BlinkRecord();
  void ShowFighter(bool cheering);
  bool newRecord_ = false;
};
