/*
 * Checks the preference on each call; 0 drops the clip, otherwise the pick defaults to Random.
 */
#include "engine/sound_base.h"

#include "engine/prefs_manager.h"
#include "engine/sound.h"

namespace duomatch {

void SoundBase::PlayOneShot(std::string_view role) {
  if (PrefsManager::GetSoundPrefs() == 0)
    return;
  engine::CurrentSoundPlayer().PlayOneShot(role);
}

}  // namespace duomatch
