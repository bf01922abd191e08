#pragma once
// Reads of the table server's grid that its tests compare against expected sets.

#include "table_server/colour_grid.h"

namespace duomatch::server {

// The squares the grid counts as damaged in the current destruction.
inline SquareSet DamagedSquares(const ColourGrid& grid) {
  SquareSet damaged;
  for (int s = 0; s < grid.size(); ++s) {
    if (grid.Damaged(s))
      damaged.insert(s);
  }
  return damaged;
}

}  // namespace duomatch::server
