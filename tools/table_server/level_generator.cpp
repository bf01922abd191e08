#include "table_server/level_generator.h"

#include <vector>

#include <nlohmann/json.hpp>

#include "table_server/move_resolution.h"

namespace duomatch::server {

namespace {

// True when `colour` on (col, row) would close a run of three with the squares already
// filled to its left or above.
bool ClosesRun(const ColourGrid& grid, int col, int row, int colour) {
  const bool left = col >= 2 && grid.at(grid.Square(col - 1, row)) == colour &&
                    grid.at(grid.Square(col - 2, row)) == colour;
  const bool up = row >= 2 && grid.at(grid.Square(col, row - 1)) == colour &&
                  grid.at(grid.Square(col, row - 2)) == colour;
  return left || up;
}

}  // namespace

ColourGrid GenerateColours(int rows, int cols, std::uint64_t seed) {
  ColourGrid grid(rows, cols);
  ColourSource source(seed);
  for (int row = 0; row < rows; ++row) {
    for (int col = 0; col < cols; ++col) {
      std::vector<int> allowed;
      for (int colour = 0; colour < kColourCount; ++colour) {
        if (!ClosesRun(grid, col, row, colour))
          allowed.push_back(colour);
      }
      // At most two colours are closed off, so `allowed` is never empty.
      grid.set(grid.Square(col, row),
               allowed[static_cast<std::size_t>(source.Below(allowed.size()))]);
    }
  }
  return grid;
}

std::string LevelJson(const ColourGrid& colours) {
  nlohmann::ordered_json squares = nlohmann::ordered_json::array();
  for (int s = 0; s < colours.size(); ++s) {
    nlohmann::ordered_json square{{"item", {{"Color", colours.at(s)}}}};
    if (colours.Row(s) == 0)
      square["enterSquare"] = true;
    squares.push_back(std::move(square));
  }
  nlohmann::ordered_json field{
      {"maxRows", colours.rows()}, {"maxCols", colours.cols()}, {"levelSquares", squares}};
  return nlohmann::ordered_json{{"levelData", {{"fields", {field}}}}}.dump();
}

}  // namespace duomatch::server
