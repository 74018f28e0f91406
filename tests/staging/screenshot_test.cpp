// Pictures of the staging at its key moments, for review: written under the build folder's
// shots/ (the clash of a normal turn, a strong hit, the super attack's build-up, the toing, the
// countdown with the banner).
#include <filesystem>

#include "fixture.h"
#include "staging/super_zandoka.h"

namespace st {
namespace {

std::string ShotPath(const std::string& name) {
  std::filesystem::path dir = std::filesystem::path(JANKEN_BINARY_DIR) / "shots";
  std::filesystem::create_directories(dir);
  return (dir / (name + ".png")).string();
}

class StagingShots : public StagingTest {
 protected:
  void SetUp() override {
    StagingTest::SetUp();
    Renderer::Get().Resize(1280, 720);
  }
  void TearDown() override {
    StagingTest::TearDown();
    Renderer::Get().Resize(640, 360);
  }
  void Shoot(const std::string& name) {
    App::Frame(kDt);
    EXPECT_TRUE(App::Screenshot(ShotPath(name))) << name;
  }
  /// Starts `seq` and runs it for `seconds`.
  void RunInto(Sequence seq, float seconds) {
    director->StartSequence(std::move(seq));
    RunSeconds(seconds);
  }
};

TEST_F(StagingShots, KeyMoments) {
  Build();
  RunSeconds(0.5f);
  std::vector<staging::TurnPlan> normal = {{Attacks::Rock, Attacks::Scissors, InGameStates::Win}};
  RunInto(director->PlayLevel(normal, InGameStates::Win, false), 1.25f + 0.12f);
  Shoot("clash-normal");
  RunSeconds(2.5f);
  Shoot("verdict-normal");

  director->StopAllSequences();
  director->ResetStage();
  RunSeconds(1.f);
  std::vector<staging::TurnPlan> strong = {{Attacks::Scissors, Attacks::Rock, InGameStates::Lose}};
  RunInto(director->PlayLevel(strong, InGameStates::Lose, true), 1.25f + 0.1f);
  Shoot("clash-strong");

  director->StopAllSequences();
  director->ResetStage();
  RunSeconds(3.f);
  // The countdown and the banner.
  h.referee->StartSequence(h.referee->Announcement("Triple"));
  RunSeconds(0.4f);
  Shoot("announcement");
  RunSeconds(1.f);
  for (int s = 3; s >= 1; --s) {
    h.referee->Step(s);
    RunSeconds(s > 1 ? 1.f : 0.5f);
  }
  Shoot("countdown");
  RunSeconds(2.f);

  h.right->ChangeCurrentAttack(Attacks::Paper);
  RunSeconds(0.2f);
  Shoot("preview");

  RunInto(director->PlaySuperAttack(true), 1.3f);
  Shoot("super-buildup");
  RunSeconds(2.0f + 0.7f + 0.25f + 0.35f);
  Shoot("toing");
  RunSeconds(2.f);

  director->StopAllSequences();
  director->ResetStage();
  RunSeconds(1.f);
  RunInto(director->PlaySuperAttack(false), 2.0f + 0.08f);
  Shoot("super-finish");
}

}  // namespace
}  // namespace st
