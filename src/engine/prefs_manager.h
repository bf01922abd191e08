#pragma once
// The switches and the match counter that persist between matches, as integers in the
// platform preference store. Every write goes to disk at once.

#include <cstdint>
#include <string>

namespace duomatch {

class PrefsManager {
 public:
  static constexpr const char* SOUND_KEY = "Sound";
  static constexpr const char* MUSIC_KEY = "Muisc";
  static constexpr const char* VIBRATION_KEY = "Vibration";
  static constexpr const char* MATCH_COUNT = "MatchCount";

  // Stored value, 0 when absent.
  static std::int32_t GetInt(const std::string& key);
  static void SaveInt(const std::string& key, std::int32_t value);
  static void SetBool(const std::string& key, bool value);
  // Any stored value other than 0 is true; an absent key reads as true.
  static bool GetBool(const std::string& key);
  // Stored "Sound", 1 when absent.
  static std::int32_t GetSoundPrefs();
  static void IncrementMatchCount();

  static std::int32_t boolToInt(bool val) { return val ? 1 : 0; }
  static bool intToBool(std::int32_t val) { return val != 0; }
};

}  // namespace duomatch
