// The server's model of levels beyond the plain grid: chains along the four directions,
// holes that split them, teleports that join them, entry squares that feed them, and the
// level files it accepts.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "table_server/level_generator.h"
#include "table_server/move_resolution.h"

namespace duomatch::server {
namespace {

// A grid from rows of digits ('.' empty, '#' hole) flowing one way, entry squares listed.
ColourGrid Grid(const std::vector<std::string>& rows, Fall fall, const std::set<int>& entries) {
  std::vector<std::string> digits = rows;
  std::set<int> holes;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      if (rows[r][c] == '#') {
        holes.insert(static_cast<int>(c + r * rows[r].size()));
        digits[r][c] = '.';
      }
    }
  }
  ColourGrid grid = ColourGrid::FromRows(digits);
  for (int s = 0; s < grid.size(); ++s) {
    grid.SetDirection(s, fall);
    grid.SetEntry(s, entries.count(s) != 0);
    if (holes.count(s) != 0)
      grid.SetHole(s);
  }
  return grid;
}

struct FallCase {
  const char* name;
  std::vector<std::string> rows;
  Fall fall;
  std::set<int> entries;
  std::string current;  // the pieces after the fall, in square order (4: placeholder)
};

class FallAlongChains : public testing::TestWithParam<FallCase> {};

TEST_P(FallAlongChains, PiecesCloseUpAndOnlyFedChainsRefill) {
  ColourGrid grid = Grid(GetParam().rows, GetParam().fall, GetParam().entries);
  FallAndRefill(grid);
  EXPECT_EQ(grid.CurrentState(), GetParam().current);
}

INSTANTIATE_TEST_SUITE_P(
    Directions, FallAlongChains,
    testing::Values(
        // Up: pieces rise to row 0; the bottom row enters.
        FallCase{"up", {"1.", ".2", "3."}, Fall::kUp, {4, 5}, "123444"},
        // Left: pieces slide to column 0; the right column enters.
        FallCase{"left", {".1.", "2.3"}, Fall::kLeft, {2, 5}, "144234"},
        // Right, and a row whose head is no entry square keeps its gaps.
        FallCase{"right unfed", {"1..", ".2."}, Fall::kRight, {0}, "4412"},
        // A hole splits a column: the part below it has no entry square and stays short.
        FallCase{"hole", {"1", "#", ".", "2"}, Fall::kDown, {0}, "12"},
        // The same part fed by its own entry square below the hole.
        FallCase{"hole fed", {"1", "#", ".", "2"}, Fall::kDown, {0, 2}, "142"}),
    [](const testing::TestParamInfo<FallCase>& info) {
      std::string name = info.param.name;
      for (char& c : name)
        c = c == ' ' ? '_' : c;
      return name;
    });

TEST(FallAlongChains, ATeleportJoinsTwoChainsEndToEnd) {
  // Column 0 leads through a teleport at its bottom into the top of column 1, whose top is
  // then no entry square: pieces close up towards (1, 1) and refill only at (0, 0).
  ColourGrid grid = ColourGrid::FromRows({"1.", ".2"});
  grid.SetTeleport(grid.Square(0, 1), grid.Square(1, 0));
  EXPECT_FALSE(grid.IsEntry(grid.Square(1, 0)));
  EXPECT_EQ(grid.Chains(), (std::vector<std::vector<int>>{{0, 2, 1, 3}}));
  FallAndRefill(grid);
  EXPECT_EQ(grid.CurrentState(), "4142");
}

TEST(RunsAcrossHoles, AHoleBreaksARunAndIsNeverSwapped) {
  const ColourGrid grid = Grid({"11#1", "2323"}, Fall::kDown, {0, 1, 2, 3});
  EXPECT_TRUE(FindBoardRuns(grid).empty());
  EXPECT_TRUE(SwapMatches(grid, 2, 6).empty());
}

TEST(MixedLevels, SeededWithoutRunsAndReadBackAsDealt) {
  for (std::uint64_t seed = 1; seed <= 50; ++seed) {
    const ColourGrid level = GenerateMixedLevel(seed);
    EXPECT_GE(level.rows(), 3);
    EXPECT_LE(level.cols(), 12);
    EXPECT_TRUE(FindBoardRuns(level).empty()) << seed;
    const ColourGrid read = ReadLevel(LevelJson(level));
    EXPECT_EQ(read.CurrentState(), level.CurrentState()) << seed;
    for (int s = 0; s < level.size(); ++s) {
      EXPECT_EQ(read.IsEntry(s), level.IsEntry(s)) << seed << " square " << s;
      EXPECT_EQ(read.Next(s), level.Next(s)) << seed << " square " << s;
    }
  }
  EXPECT_EQ(LevelJson(GenerateMixedLevel(7)), LevelJson(GenerateMixedLevel(7)));
}

TEST(ReadLevel, RefusesWhatTheModelDoesNotPlay) {
  auto level = [](const nlohmann::json& square) {
    nlohmann::json squares = nlohmann::json::array();
    for (int s = 0; s < 8; ++s)
      squares.push_back({{"item", {{"Color", s % 4}}}, {"enterSquare", s < 4}});
    squares[5] = square;
    return nlohmann::json{
        {"levelData", {{"fields", {{{"maxRows", 2}, {"maxCols", 4}, {"levelSquares", squares}}}}}}}
        .dump();
  };
  EXPECT_NO_THROW(ReadLevel(level({{"item", {{"Color", 1}}}})));
  EXPECT_THROW(ReadLevel(level({{"block", 3}, {"item", {{"Color", 1}}}})), UnsupportedLevel);
  EXPECT_THROW(ReadLevel(level({{"item", {{"Color", 1}, {"ItemType", 2}}}})), UnsupportedLevel);
  EXPECT_THROW(ReadLevel(level({{"item", {{"Color", -1}}}})), UnsupportedLevel);
  // Square 5 leads to square 0, an entry square.
  EXPECT_THROW(ReadLevel(level({{"teleportCoordinatesLinked", {{"x", 0}, {"y", 0}}},
                                {"item", {{"Color", 1}}}})),
               UnsupportedLevel);
  // An entry square in the middle of a column.
  EXPECT_THROW(ReadLevel(level({{"item", {{"Color", 1}}}, {"enterSquare", true}})),
               UnsupportedLevel);
}

}  // namespace
}  // namespace duomatch::server
