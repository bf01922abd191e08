// The model works out a grid's links, borders and chains once and keeps them until its
// shape changes; these tests change the shape after a first look and compare with a grid
// that never looked, and try swaps on a grid that must come back as it was.

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "table_server/move_resolution.h"

namespace duomatch::server {
namespace {

// Everything the shape decides, for one grid.
struct ShapeSeen {
  std::vector<std::vector<int>> chains;
  std::vector<int> next;
  std::vector<std::pair<int, int>> separated;  // neighbours with a border between them
  std::vector<std::pair<int, int>> adjacent;

  bool operator==(const ShapeSeen&) const = default;
};

ShapeSeen Look(const ColourGrid& grid) {
  ShapeSeen seen;
  seen.chains = grid.Chains();
  for (int s = 0; s < grid.size(); ++s) {
    seen.next.push_back(grid.Next(s));
    for (const int n : {s + 1, s + grid.cols()}) {
      if (n >= grid.size() || (n == s + 1 && grid.Col(n) == 0))
        continue;
      if (grid.Separated(s, n))
        seen.separated.emplace_back(s, n);
      if (grid.Adjacent(s, n))
        seen.adjacent.emplace_back(s, n);
    }
  }
  return seen;
}

// 4 x 4, pieces falling down, the top row entering.
ColourGrid Board() {
  return ColourGrid::FromRows({"0123", "1230", "2301", "3012"});
}

struct ShapeChange {
  const char* name;
  // Made on a grid that has looked at its shape (and may look again on the way).
  std::function<void(ColourGrid&)> change;
  // The same final shape made directly on a grid that never looked; none: `change`.
  std::function<void(ColourGrid&)> direct = nullptr;
};

const ShapeChange kChanges[] = {
    {"a column turned to flow up",
     [](ColourGrid& g) {
       for (int row = 0; row < g.rows(); ++row)
         g.SetDirection(g.Square(1, row), Fall::kUp);
     }},
    {"a teleport from a chain's end to another's head",
     [](ColourGrid& g) { g.SetTeleport(g.Square(0, 3), g.Square(2, 0)); }},
    {"a teleport out of the grid", [](ColourGrid& g) { g.SetTeleport(g.Square(3, 1), kOffGrid); }},
    {"a hole in a column", [](ColourGrid& g) { g.SetHole(g.Square(2, 1)); }},
    {"a hole written as a colour", [](ColourGrid& g) { g.set(g.Square(1, 2), kHole); }},
    {"a block placed", [](ColourGrid& g) { g.SetBlock(g.Square(3, 2), BlockKind::kSolid, 2); }},
    {"a block that breaks",
     [](ColourGrid& g) {
       g.SetBlock(g.Square(0, 1), BlockKind::kSolid, 1);
       Look(g);
       g.Damage(g.Square(0, 1));
     },
     [](ColourGrid& g) { g.set(g.Square(0, 1), kEmpty); }},
    {"a hole filled by a block",
     [](ColourGrid& g) {
       g.SetHole(g.Square(1, 1));
       Look(g);
       g.SetBlock(g.Square(1, 1));
       g.SetDirection(g.Square(2, 1), Fall::kUp);
     },
     [](ColourGrid& g) {
       g.SetBlock(g.Square(1, 1));
       g.SetDirection(g.Square(2, 1), Fall::kUp);
     }},
    {"colours only",
     [](ColourGrid& g) {
       g.set(g.Square(0, 0), 3);
       g.set(g.Square(1, 1), kEmpty);
       g.set(g.Square(2, 2), kPlaceholder);
     }},
};

void PrintTo(const ShapeChange& change, std::ostream* out) {
  *out << change.name;
}

class GridShape : public testing::TestWithParam<ShapeChange> {};

TEST_P(GridShape, FollowsEveryChangeOnTheGridAndLeavesEarlierCopiesAsTheyWere) {
  ColourGrid fresh = Board();
  (GetParam().direct ? GetParam().direct : GetParam().change)(fresh);

  ColourGrid looked = Board();
  const ShapeSeen before = Look(looked);
  const ColourGrid copy = looked;  // shares what was worked out
  GetParam().change(looked);

  EXPECT_EQ(Look(looked), Look(fresh));
  EXPECT_EQ(Look(copy), before);
}

INSTANTIATE_TEST_SUITE_P(Changes, GridShape, testing::ValuesIn(kChanges),
                         [](const testing::TestParamInfo<ShapeChange>& info) {
                           std::string name = info.param.name;
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c)))
                               c = '_';
                           }
                           return name;
                         });

TEST(GridShape, ChainsHeldStayWhileTheGridChangesShape) {
  ColourGrid grid = Board();
  const auto held = grid.SharedChains();
  const std::vector<std::vector<int>> before = *held;
  grid.SetHole(grid.Square(0, 2));
  EXPECT_EQ(*held, before);
  EXPECT_NE(grid.Chains(), before);
}

// Boards with swaps that match, swaps that do not, a border and a wired piece.
TEST(SwapsTriedInPlace, FindWhatACopyFindsAndLeaveTheGridAsItWas) {
  std::vector<ColourGrid> boards;
  boards.push_back(ColourGrid::FromRows({"0101", "1010", "0011", "2323"}));
  boards.push_back(ColourGrid::FromRows({"001.", "1102", "2210", "0123"}));
  ColourGrid bordered = ColourGrid::FromRows({"0110", "1010", "0110", "2323"});
  for (int row = 0; row < bordered.rows(); ++row)
    bordered.SetDirection(bordered.Square(2, row), Fall::kUp);
  boards.push_back(bordered);
  ColourGrid wired = ColourGrid::FromRows({"0100", "1011", "2323", "3232"});
  wired.SetWires(1, 1);
  boards.push_back(wired);

  for (const ColourGrid& board : boards) {
    ColourGrid work = board;
    int matching = 0;
    for (int a = 0; a < board.size(); ++a) {
      for (const int b : {a + 1, a + board.cols()}) {
        if (b >= board.size() || !board.Adjacent(a, b))
          continue;
        const SquareSet expected = SwapMatches(board, a, b);
        matching += expected.empty() ? 0 : 1;
        EXPECT_EQ(SwapMatchesInPlace(work, a, b), expected) << a << "-" << b;
        ASSERT_EQ(work.StateString(), board.StateString()) << a << "-" << b;
      }
    }
    EXPECT_GT(matching, 0) << board.StateString();
  }
}

}  // namespace
}  // namespace duomatch::server
