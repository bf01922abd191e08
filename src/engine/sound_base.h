#pragma once
// The module's sound player: plays a clip role through the platform's sound port, only
// while the stored "Sound" switch is on.

#include <string_view>

namespace duomatch {

class SoundBase {
 public:
  // The layer-break clip of board squares.
  static constexpr std::string_view kBlockBreak = "blockBreak";

  static void PlayOneShot(std::string_view role);
};

}  // namespace duomatch
