#include "shell/kept_objects.h"
#include "shell/shell_scene_builders.h"
namespace shell {
void BuildCreditsScene() { EnsureKeptObjects(); }
}  // namespace shell
