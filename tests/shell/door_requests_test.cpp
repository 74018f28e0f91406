// Two door requests close together: whatever the order and the moment, both awaiting callers end,
// the doors come to rest where the later request wants them, and nothing keeps moving.
#include "shell/kept_objects.h"
#include "shell_fixture.h"

namespace {

// Awaits one door request, as a scene's sequence does, and notes when it ended.
class DoorCaller : public engine::Component {
 public:
  engine::Sequence Ask(bool open, bool* ended) {
    auto* doors = TransitionDoors::_this;
    if (doors && open) co_await doors->Open();
    if (doors && !open) co_await doors->Close();
    *ended = true;
  }
};

struct Pair {
  bool firstOpens, secondOpens;
};

}  // namespace

TEST_F(ShellTest, EveryPairOfDoorRequestsEndsWhereTheLaterOneWants) {
  TransitionDoors::screenSizeOverride = {1081, 601};
  const Pair pairs[] = {{true, false}, {false, true}, {true, true}, {false, false}};
  for (const auto& pair : pairs) {
    // Gaps from the same frame to past the end of the first motion (0.5 s at most).
    for (int gap = 0; gap <= 30; ++gap) {
      SCOPED_TRACE(std::string(pair.firstOpens ? "open" : "close") + " then " + (pair.secondOpens ? "open" : "close") +
                   ", " + std::to_string(gap) + " frames apart");
      Reset();
      TransitionDoors::screenSizeOverride = {1081, 601};
      shell::EnsureKeptObjects();
      Frame();
      auto* doors = TransitionDoors::_this;
      ASSERT_NE(doors, nullptr);
      auto* caller = engine::GameObject::Create("Caller")->AddComponent<DoorCaller>();
      // The first request has a way to go.
      bool settled = false;
      caller->StartSequence(caller->Ask(!pair.firstOpens, &settled));
      for (int i = 0; i < 100 && !settled; ++i) Frame();
      ASSERT_TRUE(settled);

      bool firstEnded = false, secondEnded = false;
      caller->StartSequence(caller->Ask(pair.firstOpens, &firstEnded));
      for (int i = 0; i < gap; ++i) Frame();
      caller->StartSequence(caller->Ask(pair.secondOpens, &secondEnded));
      int frames = 0;
      while ((!firstEnded || !secondEnded) && frames < 100) {
        Frame();
        ++frames;
      }
      EXPECT_TRUE(firstEnded) << "the earlier caller is never left waiting";
      EXPECT_TRUE(secondEnded);
      EXPECT_FALSE(doors->isOpening());
      EXPECT_FALSE(doors->isClosing());
      EXPECT_EQ(doors->isOpen, pair.secondOpens);
      EXPECT_EQ(doors->leftPosition(), pair.secondOpens ? doors->leftDoorOpen : doors->leftDoorClosed);
      EXPECT_EQ(doors->rightPosition(), pair.secondOpens ? doors->rightDoorOpen : doors->rightDoorClosed);
      EXPECT_EQ(doors->leftDoor->gameObject()->activeSelf(), !pair.secondOpens) << "open doors are hidden";
    }
  }
}
