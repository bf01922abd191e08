#pragma once
// Level texts for tests.

#include <string>
#include <vector>

namespace duomatch::testing {

// A level of plain squares, one digit per square giving its starting colour, rows from
// the top; the top row holds the entry squares.
std::string PlainLevel(const std::vector<std::string>& rows);

}  // namespace duomatch::testing
