// Invitation links: which codes a link may fill into the code field, and the link itself.
#include <gtest/gtest.h>

#include "engine/settings.h"
#include "online/room_invitation.h"

TEST(RoomInvitation, ALinkBringsOnlyACodeTheFieldWouldHold) {
  struct Case {
    std::string raw;
    std::optional<std::string> code;
  };
  const Case cases[] = {
      {"KJ3F8FTU", "KJ3F8FTU"},
      {"  kj3f8ftu ", "kj3f8ftu"},        // as typed: the server takes case and spaces off
      {"ÅBÇ", "ÅBÇ"},                     // any printable text the keyboard could type
      {"123456789012", "123456789012"},   // the field's limit
      {"1234567890123", std::nullopt},    // one more than the field holds
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"AB\nCD", std::nullopt},           // control characters are never typed
      {std::string("AB\0CD", 5), std::nullopt},
      {"AB\x7f", std::nullopt},
      {"\xff\xfe", std::nullopt},         // not UTF-8
      {"<script>alert(1)</script>", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.raw);
    EXPECT_EQ(room_invitation::CodeFromLink(c.raw), c.code);
  }
}

TEST(RoomInvitation, TheLinkLeadsToThePublicAddressOrElseTheServer) {
  engine::Settings::Set("serverUrl", "http://127.0.0.1:7355");
  engine::Settings::Set("publicUrl", "");
  EXPECT_EQ(room_invitation::Link("KJ3F8FTU"), "http://127.0.0.1:7355/?room=KJ3F8FTU");
  engine::Settings::Set("publicUrl", "https://janken.example/play/");
  EXPECT_EQ(room_invitation::Link("KJ3F8FTU"), "https://janken.example/play/?room=KJ3F8FTU");
  EXPECT_EQ(room_invitation::Link("A B&c=d"), "https://janken.example/play/?room=A%20B%26c%3Dd");
  engine::Settings::Set("publicUrl", "");

  room_invitation::SetPending("KJ3F8FTU");
  EXPECT_TRUE(room_invitation::HasPending());
  EXPECT_EQ(room_invitation::TakePending(), "KJ3F8FTU");
  EXPECT_FALSE(room_invitation::TakePending()) << "taken once";
}
