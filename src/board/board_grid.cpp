/*
 * Finds the square at a column and row or at a position, giving null where there is none. Bounds
 * come from fieldData but slots from squaresArray, so a lookup checks both.
 */
#include "board/board_grid.h"

#include <algorithm>
#include <cmath>

#include "board/board_host.h"

namespace duomatch {
namespace {

// What a board without a match controller sees.
BoardHost& NoHost() {
  static BoardHost none;
  return none;
}

}  // namespace

BoardHost& BoardGrid::host() const {
  return host_ != nullptr ? *host_ : NoHost();
}

std::int32_t BoardGrid::maxRows() const {
  return fieldData ? fieldData->maxRows : 0;
}

std::int32_t BoardGrid::maxCols() const {
  return fieldData ? fieldData->maxCols : 0;
}

Square* BoardGrid::GetSquare(std::int32_t col, std::int32_t row, bool safe) const {
  const std::int32_t rows = maxRows();
  const std::int32_t cols = maxCols();
  // Must precede the clamp: std::clamp is undefined when its upper bound, here -1, is below 0.
  if (rows <= 0 || cols <= 0) {
    return nullptr;
  }
  if (safe) {
    row = std::clamp(row, 0, rows - 1);
    col = std::clamp(col, 0, cols - 1);
  } else if (col < 0 || row < 0 || row >= rows || col >= cols) {
    return nullptr;
  }
  // Row by row: with 9 columns, column 2 of row 3 is slot 2 + 9 * 3 = 29.
  const auto index = static_cast<std::size_t>(col) +
                     static_cast<std::size_t>(cols) * static_cast<std::size_t>(row);
  return index < squaresArray.size() ? squaresArray[index] : nullptr;
}

Square* BoardGrid::GetSquare(engine::Vec2 position) const {
  // Rounding to nearest uses the default mode, which sends halves to the even integer.
  const float x = std::nearbyint(position.x);
  const float y = std::nearbyint(position.y);
  constexpr float kLimit = static_cast<float>(kMaxGridSide) * 4;
  // Casting NaN or a float beyond the int range is undefined, so those stop here; 100 is within
  // the limit of 128 and left to the bounds check.
  if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > kLimit || std::fabs(y) > kLimit) {
    return nullptr;
  }
  return GetSquare(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), false);
}

}  // namespace duomatch
