// The mode type screen's community button opens the same link as the shell's invitation pop-up.
#include "engine/platform.h"
#include "engine/settings.h"
#include "online_fixture.h"
#include "private_room_fixture.h"
#include "shell/discord_invitation.h"

TEST_F(OnlineTest, JoinDiscordOpensTheCommunityInvitation) {
  // A link of the test's own, set before the scene is built, shows that the button follows the
  // setting.
  engine::Settings::Set("discordLink", "https://example.org/janken-community");
  MakeSession("Alice", "boylee");
  StartAt(SceneLoaderManager::SceneNames::OnlineModeSelectionType);
  ASSERT_TRUE(RunUntil([] { return SceneIs("OnlineModeSelectionType"); }, 10));
  // Counted beforehand because the list may already hold addresses; exactly one more means that a
  // single tap opens the link once.
  size_t before = engine::Platform::OpenedURLs().size();
  ASSERT_TRUE(Tap("JoinDiscord"));
  ASSERT_EQ(engine::Platform::OpenedURLs().size(), before + 1);
  EXPECT_EQ(engine::Platform::OpenedURLs().back(), DiscordInvitation::discordLink());
  EXPECT_EQ(engine::Platform::OpenedURLs().back(), "https://example.org/janken-community");
}
