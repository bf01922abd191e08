#pragma once
// Seeded levels: plain squares falling down, the top row as entry squares, and initial
// colours without a run of three.

#include <cstdint>
#include <string>

#include "table_server/colour_grid.h"

namespace duomatch::server {

ColourGrid GenerateColours(int rows, int cols, std::uint64_t seed);

// The level as the module reads it from table info's `boardInfo`.
std::string LevelJson(const ColourGrid& colours);

}  // namespace duomatch::server
