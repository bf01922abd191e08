// Moves resolved on the server's grid: the swap, the local cascade with placeholders and
// the painted refill steps.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "table_server/move_resolution.h"

namespace duomatch::server {
namespace {

TEST(FallAndRefill, PiecesFallAndPlaceholdersEnterAtTheTop) {
  // Column 0 reads 1 . 0 1 from the top and closes up to 4 1 0 1; column 1 reads 2 3 . . and
  // becomes 4 4 2 3. Read row by row, that gives the string below.
  ColourGrid grid = ColourGrid::FromRows({"12", ".3", "0.", "1."});
  FallAndRefill(grid);
  EXPECT_EQ(grid.StateString(), "44140213");
}

TEST(ResolveMove, UnmatchedSwapChangesNothing) {
  ColourGrid grid = ColourGrid::FromRows({"0123", "1230", "2301"});
  const std::string before = grid.StateString();
  // A colour source is supplied, so the empty refill list shows that the failed swap stopped the
  // refills, not a missing source.
  ColourSource colours(1);
  const MoveOutcome outcome = ResolveMove(grid, 0, 1, ScoreRules{}, &colours);
  EXPECT_FALSE(outcome.matched);
  EXPECT_EQ(outcome.points, 0);
  EXPECT_TRUE(outcome.refillSteps.empty());
  EXPECT_EQ(outcome.finalBoard, before);
  EXPECT_EQ(grid.StateString(), before);
}

TEST(ResolveMove, RefusesSquaresThatAreNotNeighbours) {
  ColourGrid grid = ColourGrid::FromRows({"012", "120"});
  // Squares 2 and 3 have consecutive numbers, but with three columns one ends row 0 and the other
  // starts row 1.
  EXPECT_THROW(ResolveMove(grid, 2, 3, ScoreRules{}, nullptr), std::invalid_argument);
}

// Swapping squares 7 and 10 makes 0 0 0 in row 2; column 0 then falls into 2 2 2.
const std::vector<std::string> kChain = {"213", "231", "010", "203"};

TEST(ResolveMove, LocalCascadeRunsUntilOnlyPlaceholdersAreLeft) {
  ColourGrid grid = ColourGrid::FromRows(kChain);
  const MoveOutcome outcome = ResolveMove(grid, 7, 10, ScoreRules{}, nullptr);
  EXPECT_TRUE(outcome.matched);
  EXPECT_EQ(outcome.points, 6);
  // The swap's own run counts as a step, and the fall into 2 2 2 is the second.
  EXPECT_EQ(outcome.cascadeSteps, 2);
  EXPECT_TRUE(outcome.refillSteps.empty());
  EXPECT_EQ(outcome.finalBoard, "444413431413");
}

TEST(ResolveMove, SpecialColourPiecesScoreTheirOwnValue) {
  ColourGrid grid = ColourGrid::FromRows(kChain);
  const ScoreRules rules{.normalScore = 2, .specialScore = 5, .specialColour = 2};
  // The three 0s score 2 each and the three 2s score 5 each, 21 in all; naming the squares in
  // reverse order makes the same swap.
  EXPECT_EQ(ResolveMove(grid, 10, 7, rules, nullptr).points, 2 * 3 + 5 * 3);
}

TEST(ResolveMove, RefillStepsPaintOnlyPlaceholdersAndEndAtRest) {
  ColourGrid grid = ColourGrid::FromRows(kChain);
  ColourSource colours(7);
  const MoveOutcome outcome = ResolveMove(grid, 7, 10, ScoreRules{}, &colours);
  // This must stop the test on failure, since front() on an empty vector is undefined.
  ASSERT_FALSE(outcome.refillSteps.empty());
  const std::string& first = outcome.refillSteps.front();
  ASSERT_EQ(first.size(), 12u);
  // The first step paints exactly the placeholders the local cascade left.
  const std::string local = "444413431413";
  for (std::size_t i = 0; i < local.size(); ++i) {
    if (local[i] == '4')
      EXPECT_LT(first[i], '4') << i;
    else
      EXPECT_EQ(first[i], local[i]) << i;
  }
  EXPECT_EQ(outcome.finalBoard.find('4'), std::string::npos);
  EXPECT_EQ(grid.StateString(), outcome.finalBoard);
  EXPECT_TRUE(FindBoardRuns(grid).empty());
}

TEST(ResolveMove, SameSeedSameRefills) {
  ColourGrid one = ColourGrid::FromRows(kChain);
  ColourGrid two = ColourGrid::FromRows(kChain);
  // Each move needs its own source and grid: drawing colours advances a source, and resolving a
  // move rewrites its grid.
  ColourSource a(42);
  ColourSource b(42);
  const MoveOutcome first = ResolveMove(one, 7, 10, ScoreRules{}, &a);
  const MoveOutcome second = ResolveMove(two, 7, 10, ScoreRules{}, &b);
  EXPECT_EQ(first.refillSteps, second.refillSteps);
  EXPECT_EQ(first.points, second.points);
}

}  // namespace
}  // namespace duomatch::server
