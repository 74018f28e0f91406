// The status line's fade belongs to the line: a frame caught in the middle of it is not judged
// as the line's contrast (a passing frame), and once shown the line reads at the WCAG AA level.
#include "engine/render/rect_transform.h"
#include "engine/render/renderer.h"
#include "engine/render/text.h"
#include "engine/render/text_contrast.h"
#include "engine/scene.h"
#include "engine/settings.h"
#include "engine/tween.h"
#include "online/private_online_controller.h"
#include "online_fixture.h"

namespace {

class StatusFade : public OnlineTest {};

TEST_F(StatusFade, AStatusLineInTheMiddleOfItsFadeIsNotJudgedAndReadsOnceShown) {
  engine::Settings::Set("serverUrl", "http://127.0.0.1:9");
  MakeSession("Alice", "girlsan");
  StartAt("PrivateOnlineMode");
  auto* c = engine::FindObjectOfType<PrivateOnlineController>();
  ASSERT_NE(c, nullptr);
  ASSERT_TRUE(c->gameMessage);
  RunFor(1);
  // Nothing listens at the server's address: the offline shade would cover the line.
  if (auto* shade = engine::World::Get().Find("OfflineCanvas")) shade->SetActive(false);
  // Hidden and shown again at once, over a second this time.
  c->timeToFadeIn = 1;
  c->ToogleGameMessagesPlease(false);
  c->ToogleGameMessagesPlease(true);
  c->gameMessage->text = "Waiting opponent move";
  Frame(0.3f);
  Frame(0.02f);
  ASSERT_GT(c->gameMessage->color.a, 0.05f);
  ASSERT_LT(c->gameMessage->color.a, 0.95f);
  auto midway = engine::MeasureTextContrast(c->gameMessage.get());
  EXPECT_FALSE(midway.has_value()) << "judged mid-fade: " << (midway ? midway->ratio : 0) << ":1";
  RunFor(1.5);
  auto shown = engine::MeasureTextContrast(c->gameMessage.get());
  ASSERT_TRUE(shown.has_value());
  EXPECT_TRUE(shown->passes()) << shown->ratio << ":1";
}

}  // namespace
