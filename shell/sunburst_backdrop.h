// The warm sunburst behind the menu and the screens reached from it.
#pragma once

namespace engine {
class Camera;
}

namespace shell {

/// Gives the scene's camera the sunburst's colour and puts the sunburst behind everything.
void AddSunburstBackdrop(engine::Camera* camera);

}  // namespace shell
