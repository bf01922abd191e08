#pragma once
// The screen orientations, with the values the platform reports them by. The
// engine has no orientation sensor: the game derives the orientation from the Screen's
// width and height.

#include <cstdint>
#include <string_view>

namespace duomatch::engine {

enum class ScreenOrientation : std::int32_t {
  Unknown = 0,
  Portrait = 1,
  PortraitUpsideDown = 2,
  LandscapeLeft = 3,
  LandscapeRight = 4,
};

constexpr std::string_view ScreenOrientationName(ScreenOrientation orientation) {
  switch (orientation) {
    case ScreenOrientation::Unknown:
      return "Unknown";
    case ScreenOrientation::Portrait:
      return "Portrait";
    case ScreenOrientation::PortraitUpsideDown:
      return "PortraitUpsideDown";
    case ScreenOrientation::LandscapeLeft:
      return "LandscapeLeft";
    case ScreenOrientation::LandscapeRight:
      return "LandscapeRight";
  }
  return "Unknown";
}

}  // namespace duomatch::engine
