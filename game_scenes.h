// Where the subsystems meet the executable: every scene registered by name, and the few
// commands that run instead of the game.
#pragma once
#include <string>

namespace game {

/// Registers every scene of the game under its name.
void RegisterScenes();
/// Prints the saved game of `dataDir` as JSON; non-zero when it cannot be read.
int DumpSave(const std::string& dataDir);
/// Renders every character in every state and the main pictures into `dir`.
int RunLookbook(const std::string& dir);

}  // namespace game
