/*
 * Plays the sound of a role once, unless the sound preference is 0.
 */
#include "match/sound_base.h"

#include "engine/sound.h"
#include "match/prefs_manager.h"

namespace duomatch {

void SoundBase::PlayOneShot(std::string_view role) {
  if (PrefsManager::GetSoundPrefs() == 0)
    return;
  engine::CurrentSoundPlayer().PlayOneShot(role);
}

}  // namespace duomatch
