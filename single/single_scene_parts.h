// Pieces shared by the single-player scene builders: the kept objects a scene needs when the
// game starts on it, the camera and arena backdrop, the referee figure, the super attack
// template and the lesson panels.
#pragma once
#include <string>

#include "engine/math.h"
#include "engine/object.h"

namespace engine {
class Camera;
}
class Referee;
class ScoreDisplayer;
class SingleModeController;

namespace single_parts {

/// The doors (and what else must live for the whole run) when no earlier scene made them.
void EnsureKeptObjects();
/// The arena with its camera, for the scenes around the match (no fighters); the referee is
/// sent off stage unless `keepReferee`.
void Backdrop(bool keepReferee = false);
/// The referee's speech bubble of the lessons, the child "Tutorial" with its "Text".
void AddLessonBubble(engine::GameObject* referee);
/// The tutorial root and its "Level_<floor>" panels under `hud`, wired to the controller.
void BuildLessons(engine::Transform* hud, SingleModeController* singleController, ScoreDisplayer* score, Referee* referee);

}  // namespace single_parts
