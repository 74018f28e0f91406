// The builders of the shell's scenes (one file each), registered by RegisterShellScenes.
#pragma once

namespace shell {
void BuildMenuScene();
void BuildOptionsScene();
void BuildCreditsScene();
void BuildCharacterTestScene();
}  // namespace shell
