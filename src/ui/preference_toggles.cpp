/*
 * Flips stored yes/no preferences through one helper, so that the value written, the value passed
 * on and the value returned agree. The store is written first, and a current match hears of music
 * and sound changes afterwards.
 */
#include "ui/preference_toggles.h"

#include "engine/prefs_manager.h"
#include "engine/sound.h"
#include "match/match_commands.h"

namespace duomatch {

namespace {

bool Flip(const char* key) {
  const bool value = !PrefsManager::GetBool(key);
  PrefsManager::SetBool(key, value);
  return value;
}

}  // namespace

bool ToggleMusicPreference() {
  const bool on = Flip(PrefsManager::MUSIC_KEY);
  engine::CurrentSoundPlayer().SetMusicOn(on);
  if (MatchCommands* match = MatchCommands::Current.get())
    match->updateMusicPref(on);
  return on;
}

bool ToggleSoundPreference() {
  const bool on = Flip(PrefsManager::SOUND_KEY);
  if (MatchCommands* match = MatchCommands::Current.get())
    match->updateSoundPref(on);
  return on;
}

bool ToggleVibrationPreference() {
  return Flip(PrefsManager::VIBRATION_KEY);
}

}  // namespace duomatch
