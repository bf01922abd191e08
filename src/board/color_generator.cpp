/*
 * Picks a random colour for a square by first marking the colours that have two or more matches
 * around it, then redrawing while the draw is a marked one.
 */
#include "board/color_generator.h"

#include <algorithm>
#include <array>

#include "board/square.h"
#include "engine/random.h"

namespace duomatch {

std::int32_t ColorGenerator::GenColor(const Square* square, std::int32_t /*maxColors*/,
                                      std::int32_t exceptColor, bool /*onlyNONEType*/) {
  constexpr std::int32_t kColors = 4;
  std::array<bool, kColors> excluded{};
  std::int32_t excludedCount = 0;
  for (std::int32_t c = 0; c < kColors; ++c) {
    if (square != nullptr && square->GetMatchColorAround(c) >= 2) {
      excluded[static_cast<std::size_t>(c)] = true;
      ++excludedCount;
    }
  }
  // With three or four colours to avoid, the first draw stands.
  std::int32_t c = engine::Rng().Range(0, kColors);
  // With 0 and 1 excluded, a draw of 1 is repeated until 2 or 3 comes up.
  while (excluded[static_cast<std::size_t>(c)] && excludedCount < 3) {
    c = engine::Rng().Range(0, kColors);
  }
  return c == exceptColor ? std::clamp(exceptColor, 0, 4) : c;
}

}  // namespace duomatch
