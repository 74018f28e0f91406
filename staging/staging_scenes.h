// The staging's own scene: "StagingTest", the arena with the referee and two fighters playing
// sample exchanges (normal, three-turn, strong, draw, super attack) in a loop.
#pragma once

void RegisterStagingScenes();
