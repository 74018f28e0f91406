// The player's stored preferences: every key the game keeps in the preference store, with the
// value it reads when the key is absent. Read at each use and written at each change; nothing
// is cached here.
#pragma once
#include <string>

/// The control side, vibration and language keys, and the operations on them.
class PlayersPreferencesController {
 public:
  static constexpr const char* CONTROLPOSITIONKEY = "ControlPosition";
  static constexpr int CONTROLPOSITIONKEYDEFAULT = 0;  ///< 0 controls on the left, 1 on the right
  static constexpr const char* VIBRATE = "Vibrate";    ///< 1 yes, 0 no; 1 when absent
  static constexpr const char* LANGUAGE = "Language";  ///< a locale code; "en" when absent

  /// True exactly when "Vibrate" (1 when absent) is 1.
  static bool CanVibrate();
  /// The stored locale code, "en" when none was stored.
  static std::string GetCurrentLanguage();
  static void SetCurrentLanguage(const std::string& code);
};

/// The whole table of stored keys. The audio, options, tutorial and invitation code of the
/// other subsystems reads and writes these through the preference store with these defaults.
struct StoredPreferences {
  // Music and effect volumes (floats); the options sliders keep them within 0 .. 0.4.
  static constexpr const char* MUSIC_MASTER_VOLUME = "MUSIC_MASTER_VOLUME";
  static constexpr float musicDefaultVolume = 0.2f;
  static constexpr float maxMusicVolume = 0.4f;
  static constexpr const char* SFX_MASTER_VOLUME = "SFX_MASTER_VOLUME";
  static constexpr float sfxDefaultVolume = 0.2f;
  static constexpr float maxSfxVolume = 0.4f;

  // Control side (0 left, 1 right), vibration (1 yes), language (locale code).
  static constexpr const char* CONTROLPOSITIONKEY = PlayersPreferencesController::CONTROLPOSITIONKEY;
  static constexpr int CONTROLPOSITIONKEYDEFAULT = PlayersPreferencesController::CONTROLPOSITIONKEYDEFAULT;
  static constexpr const char* VIBRATE = PlayersPreferencesController::VIBRATE;
  static constexpr int vibrateDefault = 1;
  static constexpr const char* LANGUAGE = PlayersPreferencesController::LANGUAGE;
  static constexpr const char* languageDefault = "en";

  // Tutorial progress per floor: "TutorialLevel_" and the floor; 1 = done, 0 when absent.
  static constexpr const char* TUTORIALLEVELPREFIX = "TutorialLevel_";
  static constexpr int tutorialLevelDefault = 0;

  // Survey marks: 1 once the player opened that survey; absent before. Nothing reads them.
  static constexpr const char* GOOGLEFORMSINGLEPLAYERREADY = "googleformsingleplayerready";
  static constexpr const char* GOOGLEFORMONLINEREADY = "googleformonlineready";

  /// "TutorialLevel_" followed by the floor in decimal digits.
  static std::string TutorialKey(int floor);
  /// The tutorial progress of `floor` (0 when absent).
  static int TutorialLevel(int floor);
  /// Whether the tutorial of `floor` is done (its progress is exactly 1).
  static bool IsTutorialDone(int floor);
  static void SetTutorialDone(int floor);

  static float MusicVolume();
  static float SfxVolume();
  /// Stores a volume clamped to 0 .. 0.4, as the options sliders do.
  static void SetMusicVolume(float volume);
  static void SetSfxVolume(float volume);
  static int ControlPosition();
  static void SetControlPosition(int position);
  static void SetVibrate(bool vibrate);
};
