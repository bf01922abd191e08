/*
 * Stores switches and a counter as integers through whatever store engine::Prefs() returns at the
 * time of each call. Writes funnel through SaveInt, which sets the value and saves at once.
 */
#include "engine/prefs_manager.h"

#include "engine/pref_store.h"

namespace duomatch {

std::int32_t PrefsManager::GetInt(const std::string& key) {
  return engine::Prefs().GetInt(key).value_or(0);
}

void PrefsManager::SaveInt(const std::string& key, std::int32_t value) {
  engine::PrefStore& store = engine::Prefs();
  store.SetInt(key, value);
  store.Save();
}

void PrefsManager::SetBool(const std::string& key, bool value) {
  SaveInt(key, boolToInt(value));
}

bool PrefsManager::GetBool(const std::string& key) {
  // The fallback is 1, unlike GetInt's 0, so a switch nobody has stored yet reads as on.
  return intToBool(engine::Prefs().GetInt(key).value_or(1));
}

std::int32_t PrefsManager::GetSoundPrefs() {
  return engine::Prefs().GetInt(SOUND_KEY).value_or(1);
}

void PrefsManager::IncrementMatchCount() {
  SaveInt(MATCH_COUNT, GetInt(MATCH_COUNT) + 1);
}

}  // namespace duomatch
