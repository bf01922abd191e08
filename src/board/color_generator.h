#pragma once
// Random piece colours for the few colours chosen locally (a level colour of -1, a
// piece's RandomizeColor). Draws from the engine's random source.

#include <cstdint>

namespace duomatch {

class Square;

class ColorGenerator {
 public:
  // A colour 0..3 that avoids the colours two neighbours of `square` would complete into
  // a line, while fewer than three colours are to be avoided. `maxColors` and
  // `onlyNONEType` are not used: the game always plays four colours. A draw equal to
  // `exceptColor` returns it clamped to 0..4. A null square has no neighbours.
  static std::int32_t GenColor(const Square* square, std::int32_t maxColors,
                               std::int32_t exceptColor, bool onlyNONEType);
};

}  // namespace duomatch
