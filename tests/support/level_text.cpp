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
  const nlohmann::json level = {{"levelData",
                                 {{"fields",
                                   {{{"maxRows", rows.size()},
                                     {"maxCols", rows.empty() ? 0 : rows[0].size()},
                                     {"levelSquares", squares}}}}}}};
  return level.dump();
}

}  // namespace duomatch::testing
