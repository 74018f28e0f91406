// The single-player scenes: "SingleModeSelection", "SingleMode", "SingleModeResults" and
// "UnlockedCharacter".
#pragma once

void RegisterSingleScenes();

/// The scene builders, for tests that build a scene into the current world.
void BuildSingleModeSelectionScene();
void BuildSingleModeScene();
void BuildSingleModeResultsScene();
void BuildUnlockedCharacterScene();
