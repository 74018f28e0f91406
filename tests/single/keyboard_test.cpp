// Keyboard play: the number keys pick the hands through the same hit testing as a tap, P pauses
// and resumes (one press, though the pause menu it opens answers P too), and a key whose button
// is covered (by the pause menu) does nothing.
#include <SDL.h>

#include "fixture.h"

namespace sm {
namespace {

class KeyboardPlay : public SingleSceneTest {
 protected:
  static void Press(SDL_Keycode key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    e.key.repeat = 0;
    SDL_PushEvent(&e);
    App::Frame(kDt);
    SDL_Event up = e;
    up.type = SDL_KEYUP;
    SDL_PushEvent(&up);
    App::Frame(kDt);
  }
};

TEST_F(KeyboardPlay, NumberKeysPickHandsAndPTogglesThePause) {
  StartClimb({.floor = 1});
  ASSERT_TRUE(RunUntil([this] { return singleController->CanTakePicks() && singleController->refereeFirstShoutReady; }, 15));

  // P pauses; while the pause menu covers the hands their keys do nothing.
  Press(SDLK_p);
  ASSERT_TRUE(RunUntil([this] { return singleController->pauseUI->activeInHierarchy(); }, 2));
  Frames(30);
  Press(SDLK_2);
  Frames(5);
  EXPECT_EQ(singleController->currentTurn, 0) << "a covered hand took its key";
  Press(SDLK_p);
  ASSERT_TRUE(RunUntil([this] { return !singleController->pauseUI->activeInHierarchy(); }, 3));
  Frames(30);

  // 2 is Paper wherever the shuffle put its button.
  Press(SDLK_2);
  ASSERT_TRUE(RunUntil([this] { return singleController->currentTurn == 1; }, 3));
  EXPECT_EQ(singleController->turnsAttacks[0][0], Attacks::Paper);
}

}  // namespace
}  // namespace sm
