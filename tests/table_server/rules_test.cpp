// The server's matching rules on plain colour grids: board scans, flood-fill groups and
// their trimming to straight runs, as both clients apply them.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "table_server/colour_grid.h"

namespace duomatch::server {
namespace {

// Checks three steps that build on one idea, a straight stretch of at least three. Tables of
// positions go through ContinuousRuns; tables of digit rows become a ColourGrid, from which
// TrimmedGroupAround takes the group at one square and FindBoardRuns takes the whole board.
// Results are compared as complete sets, so a surplus square fails a case just as a missing one
// does. Single tests at the end pin adjacency, the state string and points.
struct RunsCase {
  const char* name;
  std::vector<int> positions;
  std::vector<int> expected;
  // GoogleTest finds this by argument-dependent lookup and prints the case's name in failures
  // instead of its raw bytes.
  friend void PrintTo(const RunsCase& c, std::ostream* os) { *os << c.name; }
};

// A run of three or more counts if a gap closes it or if the list has no gap at all: in {0, 2, 3,
// 4, 6} the 6 closes 2 to 4.
const RunsCase kRunsCases[] = {
    {"TooFew", {0, 1}, {}},
    {"OneStretch", {2, 3, 4}, {2, 3, 4}},
    {"Unsorted", {4, 2, 3}, {2, 3, 4}},
    {"RunThenGap", {0, 1, 2, 4}, {0, 1, 2}},
    // The closing stretch after a gap is dropped although it holds three.
    {"OpenStretchAfterGap", {0, 1, 3, 4, 5}, {}},
    {"TwoRunsSecondOpen", {0, 1, 2, 4, 5, 6}, {0, 1, 2}},
    {"RunInTheMiddle", {0, 2, 3, 4, 6}, {2, 3, 4}},
    {"Scattered", {0, 2, 4, 6}, {}},
};

class ContinuousRunsTest : public ::testing::TestWithParam<RunsCase> {};

TEST_P(ContinuousRunsTest, TakesTheModulesRuns) {
  EXPECT_EQ(ContinuousRuns(GetParam().positions), GetParam().expected);
}

// The name becomes part of the test's name, so it must be unique within its table and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Runs, ContinuousRunsTest, ::testing::ValuesIn(kRunsCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Shared by the trimming and scan tables; col and row matter only for trimming, and the scan cases
// leave them 0.
struct GroupCase {
  const char* name;
  std::vector<std::string> rows;
  int col;
  int row;
  SquareSet expected;
  friend void PrintTo(const GroupCase& c, std::ostream* os) { *os << c.name; }
};

// Squares are numbered row by row. In the six-wide OpenStretchAfterGap, the start square 3 is
// itself trimmed with 4, while 5 stays because column 5 holds 5, 11, 17 and 23.
const GroupCase kTrimCases[] = {
    {"RowOfThree", {"2221", "0101"}, 1, 0, {0, 1, 2}},
    {"Block2x2", {"220", "221", "010"}, 0, 0, {}},
    {"Staircase", {"2201", "1220", "0101"}, 0, 0, {}},
    {"TShape", {"2221", "1210", "0201"}, 1, 0, {0, 1, 2, 5, 9}},
    {"ExtraPieceBesideRun", {"2221", "2010"}, 0, 0, {0, 1, 2}},
    {"OpenStretchAfterGap",
     {"220222", "201012", "222222", "010102"},
     3,
     0,
     {0, 5, 6, 11, 12, 13, 14, 15, 16, 17, 23}},
    {"ColumnOfFour", {"20", "21", "20", "21"}, 0, 3, {0, 2, 4, 6}},
    {"LShape", {"2221", "2010", "2101"}, 0, 0, {0, 1, 2, 4, 8}},
    {"PlaceholderBreaksGroup", {"2242", "0101"}, 0, 0, {}},
    {"PlaceholderSquare", {"4440", "0101"}, 0, 0, {}},
    // Two rows of three side by side: the columns are two long, only the rows are runs.
    {"TwoRowsOfThree", {"222", "222", "010"}, 0, 0, {0, 1, 2, 3, 4, 5}},
};

class TrimmedGroupTest : public ::testing::TestWithParam<GroupCase> {};

TEST_P(TrimmedGroupTest, KeepsOnlyStraightRuns) {
  const ColourGrid grid = ColourGrid::FromRows(GetParam().rows);
  EXPECT_EQ(TrimmedGroupAround(grid, grid.Square(GetParam().col, GetParam().row)),
            GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Trim, TrimmedGroupTest, ::testing::ValuesIn(kTrimCases),
                         [](const auto& info) { return std::string(info.param.name); });

// In Cross, row 1 gives 4, 5, 6 and column 1 gives 1, 5, 9; the shared 5 is listed once.
const GroupCase kScanCases[] = {
    {"RowOfThree", {"0000", "1221", "2220"}, 0, 0, {0, 1, 2, 3, 8, 9, 10}},
    {"Nothing", {"0101", "1010"}, 0, 0, {}},
    {"Cross", {"1211", "2220", "1211"}, 0, 0, {1, 4, 5, 6, 9}},
    {"PlaceholderCutsRow", {"11411", "02020"}, 0, 0, {}},
    {"PlaceholdersNeverMatch", {"444", "010"}, 0, 0, {}},
    {"ColumnOfThree", {"30", "31", "30"}, 0, 0, {0, 2, 4}},
    // A scan takes every straight stretch, also the one a swap's trimming drops.
    {"OpenStretchAfterGap", {"220222", "101010"}, 0, 0, {3, 4, 5}},
};

class BoardScanTest : public ::testing::TestWithParam<GroupCase> {};

TEST_P(BoardScanTest, FindsEveryStraightStretch) {
  EXPECT_EQ(FindBoardRuns(ColourGrid::FromRows(GetParam().rows)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Scan, BoardScanTest, ::testing::ValuesIn(kScanCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ColourGrid, NeighboursAreOrthogonalAndOnTheBoard) {
  const ColourGrid grid(3, 3);
  EXPECT_TRUE(grid.Adjacent(0, 1));
  EXPECT_TRUE(grid.Adjacent(4, 1));
  EXPECT_FALSE(grid.Adjacent(2, 3));  // end of one row, start of the next
  EXPECT_FALSE(grid.Adjacent(0, 4));
  EXPECT_FALSE(grid.Adjacent(0, 0));
  // A 3 x 3 board ends at square 8, so 9 is off it.
  EXPECT_FALSE(grid.Adjacent(8, 9));
  EXPECT_FALSE(grid.Adjacent(-1, 0));
}

TEST(ColourGrid, StateStringIsOneDigitPerSquare) {
  EXPECT_EQ(ColourGrid::FromRows({"123", "404"}).StateString(), "123404");
}

TEST(ColourGrid, PointsCountSpecialColourPieces) {
  // Squares 0 to 2 hold two pieces of colour 1 and one of colour 2.
  const ColourGrid grid = ColourGrid::FromRows({"1120"});
  EXPECT_EQ(Points(grid, {0, 1, 2}, 1, 5, 2), 7);
  EXPECT_EQ(Points(grid, {0, 1, 2}, 2, 5, 3), 6);
}

}  // namespace
}  // namespace duomatch::server
