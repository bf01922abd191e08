/*
 * Turns rows of colour digits into the JSON text of a level with one field, its squares listed row
 * by row from the top. EditedLevel parses that text again to let a callback change each square.
 */
#include "support/level_text.h"

#include <nlohmann/json.hpp>

namespace duomatch::testing {

std::string PlainLevel(const std::vector<std::string>& rows) {
  nlohmann::json squares = nlohmann::json::array();
  for (std::size_t row = 0; row < rows.size(); ++row) {
    for (char digit : rows[row]) {
      nlohmann::json square = {{"item", {{"Color", digit - '0'}}}};
      if (row == 0)
        square["enterSquare"] = true;
      squares.push_back(std::move(square));
    }
  }
  // The width comes from the first row alone, so all rows must have the same length.
  const nlohmann::json level = {{"levelData",
                                 {{"fields",
                                   {{{"maxRows", rows.size()},
                                     {"maxCols", rows.empty() ? 0 : rows[0].size()},
                                     {"levelSquares", squares}}}}}}};
  return level.dump();
}

std::string EditedLevel(const std::vector<std::string>& rows, const LevelSquareEdit& edit) {
  nlohmann::json level = nlohmann::json::parse(PlainLevel(rows));
  nlohmann::json& squares = level["levelData"]["fields"][0]["levelSquares"];
  const int cols = rows.empty() ? 1 : static_cast<int>(rows[0].size());
  // The list index gives the position back: with 4 columns, n = 6 is column 2, row 1.
  for (int n = 0; n < static_cast<int>(squares.size()); ++n)
    edit(squares[static_cast<std::size_t>(n)], n % cols, n / cols);
  return level.dump();
}

}  // namespace duomatch::testing
