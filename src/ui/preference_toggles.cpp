#include "ui/preference_toggles.h"

#include "engine/prefs_manager.h"
#include "engine/sound.h"
#include "match/candy_board.h"

namespace duomatch {

namespace {

HostCalls* Bridge() {
  CandyBoard* controller = CandyBoard::Singelton.get();
  return controller != nullptr ? controller->javaBridge.get() : nullptr;
}

bool Flip(const char* key) {
  const bool value = !PrefsManager::GetBool(key);
  PrefsManager::SetBool(key, value);
  return value;
}

}  // namespace

bool ToggleMusicPreference() {
  const bool on = Flip(PrefsManager::MUSIC_KEY);
  engine::CurrentSoundPlayer().SetMusicOn(on);
  if (HostCalls* bridge = Bridge())
    bridge->updateMusicPref(on);
  return on;
}

bool ToggleSoundPreference() {
  const bool on = Flip(PrefsManager::SOUND_KEY);
  if (HostCalls* bridge = Bridge())
    bridge->updateSoundPref(on);
  return on;
}

bool ToggleVibrationPreference() {
  return Flip(PrefsManager::VIBRATION_KEY);
}

}  // namespace duomatch
