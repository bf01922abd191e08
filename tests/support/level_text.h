#pragma once
// Level texts for tests.

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace duomatch::testing {

// A level of plain squares, one digit per square giving its starting colour, rows from
// the top; the top row holds the entry squares.
std::string PlainLevel(const std::vector<std::string>& rows);

// PlainLevel with each square's JSON object handed to `edit` (column, row) afterwards.
using LevelSquareEdit = std::function<void(nlohmann::json& square, int col, int row)>;
std::string EditedLevel(const std::vector<std::string>& rows, const LevelSquareEdit& edit);

}  // namespace duomatch::testing
