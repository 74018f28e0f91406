/*
 * Reads and writes the player's settings straight through engine::Prefs, passing with each read
 * the default to use when the key is absent. Both classes share the same key strings, so what
 * StoredPreferences::SetVibrate stores is what PlayersPreferencesController::CanVibrate tests. The
 * volume setters clamp before storing, while the volume getters return the stored number as it is.
 */
#include "rules/players_preferences_controller.h"

#include <algorithm>

#include "engine/prefs.h"

bool PlayersPreferencesController::CanVibrate() {
  return engine::Prefs::GetInt(VIBRATE, StoredPreferences::vibrateDefault) == 1;
}

std::string PlayersPreferencesController::GetCurrentLanguage() {
  return engine::Prefs::GetString(LANGUAGE, StoredPreferences::languageDefault);
}

void PlayersPreferencesController::SetCurrentLanguage(const std::string& code) {
  engine::Prefs::SetString(LANGUAGE, code);
}

// Reading and marking a floor both build the key here, so they cannot drift apart; floor 3 gives
// "TutorialLevel_3".
std::string StoredPreferences::TutorialKey(int floor) {
  return TUTORIALLEVELPREFIX + std::to_string(floor);
}

int StoredPreferences::TutorialLevel(int floor) {
  return engine::Prefs::GetInt(TutorialKey(floor), tutorialLevelDefault);
}

bool StoredPreferences::IsTutorialDone(int floor) {
  return TutorialLevel(floor) == 1;
}

void StoredPreferences::SetTutorialDone(int floor) {
  engine::Prefs::SetInt(TutorialKey(floor), 1);
}

float StoredPreferences::MusicVolume() {
  return engine::Prefs::GetFloat(MUSIC_MASTER_VOLUME, musicDefaultVolume);
}

float StoredPreferences::SfxVolume() {
  return engine::Prefs::GetFloat(SFX_MASTER_VOLUME, sfxDefaultVolume);
}

namespace {
// The test is written as `volume >= 0.f` because a NaN fails it and so becomes 0 instead of
// reaching std::min. With a max of 0.4, 0.7 becomes 0.4 and -1 becomes 0.
float ClampVolume(float volume, float max) {
  return volume >= 0.f ? std::min(volume, max) : 0.f;
}  // NaN too
}  // namespace

void StoredPreferences::SetMusicVolume(float volume) {
  engine::Prefs::SetFloat(MUSIC_MASTER_VOLUME, ClampVolume(volume, maxMusicVolume));
}

void StoredPreferences::SetSfxVolume(float volume) {
  engine::Prefs::SetFloat(SFX_MASTER_VOLUME, ClampVolume(volume, maxSfxVolume));
}

int StoredPreferences::ControlPosition() {
  return engine::Prefs::GetInt(CONTROLPOSITIONKEY, CONTROLPOSITIONKEYDEFAULT);
}

void StoredPreferences::SetControlPosition(int position) {
  engine::Prefs::SetInt(CONTROLPOSITIONKEY, position);
}

void StoredPreferences::SetVibrate(bool vibrate) {
  engine::Prefs::SetInt(VIBRATE, vibrate ? 1 : 0);
}
