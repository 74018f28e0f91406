// The app shell's scenes: "Menu", "Options", "Credits", and the developers' "CharacterTest".
#pragma once

/// Registers the shell's scenes under their names.
void RegisterShellScenes();
