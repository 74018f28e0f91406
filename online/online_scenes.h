// The online screens and match scenes, registered by name.
#pragma once

/// Registers "OnlineModeSelection", "OnlineModeSelectionType", "PublicOnlineMode",
/// "PublicOnlineModeResults", "PrivateOnlineModeQuestion" and "PrivateOnlineMode".
void RegisterOnlineScenes();

// The scene builders, one file each under online/scenes/.
void BuildOnlineModeSelectionScene();
void BuildOnlineModeSelectionTypeScene();
void BuildPublicOnlineModeScene();
void BuildPublicOnlineModeResultsScene();
void BuildPrivateOnlineModeQuestionScene();
void BuildPrivateOnlineModeScene();
