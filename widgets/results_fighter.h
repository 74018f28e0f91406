// A results screen's fighter: a copy of the session's fighter standing at a place of the scene,
// without its hand pictures and fill bar, cheering or at ease.
#pragma once

namespace engine {
class GameObject;
}

/// Copies `model` to `place` (its position, parent and scale) and sets it cheering or standing;
/// the copy is named "ResultsFighter". Null, and nothing shown, without a model or a place.
engine::GameObject* ShowResultsFighter(engine::GameObject* model, engine::GameObject* place, bool cheering);
