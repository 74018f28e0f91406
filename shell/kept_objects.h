// The objects that live for the whole run: the doors, the music and effects players, the font
// manager, the screen shake and the game-service controller. The first scene makes them; every scene build may
// call this, and what exists already is left alone.
#pragma once

namespace shell {
/// Creates each kept object that does not exist yet (the localization system is read too).
void EnsureKeptObjects();
}  // namespace shell
