// The app shell's scenes: "Menu", "Options", "Credits".
#pragma once

/// Registers the shell's scenes under their names.
void RegisterShellScenes();
