// Fall chains, orders, upstream squares, entry squares, paths and fall bookkeeping.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "board/field_board.h"
#include "board/square.h"
#include "engine/event.h"
#include "support/board_fixture.h"

namespace duomatch::testing {
namespace {

// One value per square, rows separated by '/', values by ' '.
std::string Grid(FieldBoard& board, const std::function<std::string(const Square&)>& value) {
  std::string out;
  for (int row = 0; row < board.maxRows(); ++row) {
    if (row > 0) {
      out += '/';
    }
    for (int col = 0; col < board.maxCols(); ++col) {
      out += (col > 0 ? " " : "") + value(*board.GetSquare(col, row));
    }
  }
  return out;
}

int Number(const Square* s) {
  return s == nullptr ? -1 : s->col + s->GetField()->maxCols() * s->row;
}

std::string Numbers(const std::vector<Square*>& squares) {
  std::string out;
  for (const Square* s : squares) {
    out += (out.empty() ? "" : " ") + std::to_string(Number(s));
  }
  return out;
}

struct ChainCase {
  const char* name;
  std::vector<std::string> rows;
  SquareEdit edit;
  std::size_t chains;
  const char* orders;
  const char* enters;  // square number of each square's enterSquare
  const char* linked;  // linkedEnterSquare
  const char* heads;   // square number of the head (last square) of each square's chain, - none
};

class FallChainTest : public ::testing::TestWithParam<ChainCase> {};

TEST_P(FallChainTest, ChainsOrdersAndEntries) {
  const ChainCase& c = GetParam();
  BoardScene s;
  FieldBoard& board = s.Build(LevelFromRows(c.rows, c.edit));
  EXPECT_EQ(board.GetSquareSequence().size(), c.chains);
  EXPECT_EQ(Grid(board, [](const Square& sq) { return std::to_string(sq.orderInSequence); }),
            c.orders);
  EXPECT_EQ(Grid(board, [](const Square& sq) { return std::to_string(Number(sq.enterSquare)); }),
            c.enters);
  EXPECT_EQ(Grid(board, [](const Square& sq) { return sq.linkedEnterSquare ? "1" : "0"; }),
            c.linked);
  EXPECT_EQ(Grid(board,
                 [](const Square& sq) {
                   return sq.sequence ? std::to_string(Number(sq.sequence->back())) : "-";
                 }),
            c.heads);
  // The upstream squares are the chain's squares of larger order, nearest first.
  for (const Square* sq : board.squaresArray) {
    std::int32_t previous = sq->orderInSequence;
    for (const Square* up : sq->sequenceBeforeThisSquare) {
      EXPECT_GT(up->orderInSequence, previous) << Number(sq);
      previous = up->orderInSequence;
    }
  }
}

const ChainCase kChainCases[] = {
    {"TopRowEntries",
     {"E E E", "0 0 0", "0 0 0"},
     {},
     3,
     "2 2 2/1 1 1/0 0 0",
     "0 1 2/0 1 2/0 1 2",
     "1 1 1/1 1 1/1 1 1",
     "0 1 2/0 1 2/0 1 2"},
    // Without entry squares each column is found from its head once per square.
    {"NoEntries",
     {"0 0 0", "0 0 0", "0 0 0"},
     {},
     9,
     "2 2 2/1 1 1/0 0 0",
     "0 1 2/0 1 2/0 1 2",
     "0 0 0/0 0 0/0 0 0",
     "0 1 2/0 1 2/0 1 2"},
    // The hole splits the column; the part below has no entry, and the hole's own walk
    // lists the upper chain a second time.
    {"HoleSplitsAColumn",
     {"E", "0", "#", "0", "0", "0"},
     {},
     5,
     "1/0/0/2/1/0",
     "0/0/0/0/0/0",
     "1/1/0/0/0/0",
     "0/0/-/3/3/3"},
    // A hole that nothing falls into heads no chain: the entry square's chain below it
    // stays linked, and the hole belongs to none.
    {"HoleNothingFallsInto", {"#", "E", "0"}, {}, 1, "0/1/0", "0/0/1", "0/1/1", "-/1/1"},
    {"HoleNothingFallsIntoAboveAnUnfedColumn",
     {"#", "0", "0"},
     {},
     2,
     "0/1/0",
     "0/0/0",
     "0/0/0",
     "-/1/1"},
    {"UpwardFlow", {"^", "^", "E^"}, {}, 1, "0/1/2", "2/2/2", "1/1/1", "2/2/2"},
    {"TeleportJoinsTwoColumns",
     {"E 0", "0 0"},
     [](nlohmann::json& sq, int col, int row) {
       if (col == 0 && row == 1) {
         sq["teleportCoordinatesLinked"] = {{"x", 1}, {"y", 0}};
       }
     },
     1,
     "3 1/2 0",
     "0 0/0 0",
     "1 1/1 1",
     "0 0/0 0"},
    // Two entries merge into one column; the shared squares take the chain processed last.
    {"MergingChains",
     {"E E", "> v", "0 0"},
     {},
     3,
     "3 2/2 1/0 0",
     "0 1/0 1/4 1",
     "1 1/1 1/0 1",
     "0 1/0 1/4 1"},
    {"UndestroyableSquareUnlinksItsChain",
     {"E", "U", "0"},
     {},
     1,
     "2/1/0",
     "0/0/0",
     "0/0/0",
     "0/0/0"},
};

INSTANTIATE_TEST_SUITE_P(Levels, FallChainTest, ::testing::ValuesIn(kChainCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FallChainQueriesTest, UpstreamOfAStraightColumnIsNearestFirst) {
  BoardScene t;
  std::vector<std::string> rows(9, "0 0 0 0 0 0 0 0 0");
  rows[0] = "E E E E E E E E E";
  FieldBoard& nine = t.Build(LevelFromRows(rows));
  EXPECT_EQ(nine.GetSquareSequence().size(), 9u);
  for (int c = 0; c < 9; ++c) {
    EXPECT_EQ(t.At(c, 8).orderInSequence, 0);
    EXPECT_EQ(t.At(c, 0).orderInSequence, 8);
    EXPECT_EQ(t.At(c, 8).IsBottom(), true);
    EXPECT_EQ(
        t.At(c, 5).sequenceBeforeThisSquare,
        (std::vector<Square*>{&t.At(c, 4), &t.At(c, 3), &t.At(c, 2), &t.At(c, 1), &t.At(c, 0)}));
  }
  EXPECT_EQ(Numbers(nine.GetBottomRow()), "72 73 74 75 76 77 78 79 80");
  EXPECT_EQ(Numbers(nine.GetTopRow()), "0 1 2 3 4 5 6 7 8");
  EXPECT_EQ(Numbers(nine.GetCurrentSequence(&t.At(2, 3))), "74 65 56 47 38 29 20 11 2");
}

TEST(FallChainQueriesTest, HoleMarkedAsEntrySquareFeedsNothing) {
  // (0, 1) is a hole the level marks as an entry square. The entry-square search passes
  // it, and its chain (it heads one) has a hole upstream of every other square.
  BoardScene s;
  s.Build(LevelFromRows({"E1", "E#", "2", "3"}));
  EXPECT_TRUE(s.At(0, 1).IsNone());
  EXPECT_TRUE(s.At(0, 1).isEnterPoint);
  EXPECT_EQ(s.At(0, 2).enterSquare, &s.At(0, 0));
  EXPECT_EQ(s.At(0, 3).enterSquare, &s.At(0, 0));
  ASSERT_TRUE(s.At(0, 3).sequence);
  EXPECT_EQ(*s.At(0, 3).sequence, (SquareChain{&s.At(0, 3), &s.At(0, 2), &s.At(0, 1)}));
  EXPECT_TRUE(s.At(0, 2).IsHaveSolidAbove());
  EXPECT_TRUE(s.At(0, 3).IsHaveSolidAbove());
  EXPECT_FALSE(s.At(0, 3).linkedEnterSquare);
}

TEST(FallChainQueriesTest, MergedSquareSeesOnlyTheChainProcessedLast) {
  BoardScene s;
  s.Build(LevelFromRows({"E E", "> v", "0 0"}));
  EXPECT_EQ(s.At(1, 1).sequenceBeforeThisSquare, (std::vector<Square*>{&s.At(1, 0)}));
  EXPECT_EQ(s.At(0, 1).sequenceBeforeThisSquare, (std::vector<Square*>{&s.At(0, 0)}));
  // So a piece waiting on the other branch does not count as above it.
  s.At(1, 0).item()->falling = true;
  EXPECT_FALSE(s.At(1, 1).IsHaveFallingItemsAbove());
}

TEST(FallChainQueriesTest, TopRowTakesColumnsInOrderOfFirstAppearance) {
  BoardScene s;
  FieldBoard& board = s.Build(LevelFromRows({"# 0 #", "0 0 #", "0 0 #"}));
  EXPECT_EQ(Numbers(board.GetTopRow()), "1 3");
  // Every chain's bottom square, once per listing; the holes head no chain.
  EXPECT_EQ(Numbers(board.GetBottomRow()), "7 6 7 6 7");
}

TEST(FallChainQueriesTest, WallsAndPiecesAboveAreSeenAlongTheChain) {
  BoardScene s;
  s.Build(LevelFromRows({"E E E", "S 0 0", "0 0 0", "0 # 0", "0 0 0"}));
  // Under a wall: a solid above, nothing counted for refills or the server's colours.
  EXPECT_TRUE(s.At(0, 2).IsHaveSolidAbove());
  EXPECT_FALSE(FieldBoard::IsPlayable(s.At(0, 2)));
  EXPECT_FALSE(s.At(0, 1).IsHaveSolidAbove());
  // Below a hole: the hole is not in the chain.
  EXPECT_FALSE(s.At(1, 4).IsHaveSolidAbove());
  EXPECT_FALSE(s.At(1, 4).linkedEnterSquare);
  // An entry square never has anything above it.
  for (int c = 0; c < 3; ++c) {
    EXPECT_FALSE(s.At(c, 0).IsHaveSolidAbove());
    EXPECT_FALSE(s.At(c, 0).IsHaveItemsAbove());
    EXPECT_FALSE(s.At(c, 0).IsItemAbove());
  }
  EXPECT_TRUE(s.At(2, 4).IsHaveItemsAbove());
  EXPECT_TRUE(s.At(2, 4).IsItemAbove());
  EXPECT_EQ(s.At(2, 4).GetItemAbove(), s.At(2, 3).item());
  // Resting pieces above count as pieces that still have to fall.
  EXPECT_TRUE(s.At(2, 4).IsHaveFallingItemsAbove());
  s.At(2, 3).item()->needFall = true;
  s.At(2, 2).item()->falling = true;
  s.At(2, 1).item()->falling = true;
  s.At(2, 0).item()->needFall = true;
  EXPECT_FALSE(s.At(2, 4).IsHaveFallingItemsAbove());
  // The walk stops at an obstacle: nothing above the solid's square is seen from below.
  s.At(0, 2).SetItem(nullptr);
  EXPECT_FALSE(s.At(0, 3).IsItemAbove());
  EXPECT_EQ(s.At(0, 3).GetItemAbove(), nullptr);
}

TEST(FallChainQueriesTest, FallingColoursInTheChainAndAround) {
  BoardScene s;
  s.Build(LevelFromRows({"E1 E2 E3", "1 2 3", "1 2 3"}));
  EXPECT_FALSE(s.At(0, 2).AnyFallingItemsInSeq(1));
  s.At(0, 0).item()->falling = true;
  EXPECT_TRUE(s.At(0, 2).AnyFallingItemsInSeq(1));
  EXPECT_FALSE(s.At(0, 2).AnyFallingItemsInSeq(2));
  // Around (1, 2): its own chain is left out, those of its cross neighbours are asked.
  EXPECT_TRUE(s.At(1, 2).AnyFallingItemsAround(1));
  EXPECT_FALSE(s.At(2, 2).AnyFallingItemsAround(1));
}

TEST(FallPathTest, PathRunsAlongFreeSquaresToTheTarget) {
  BoardScene s;
  FieldBoard& board =
      s.Build(LevelFromRows({"E E", "0 0", "0 S", "0 0"}, [](auto& sq, int col, int row) {
        if (col == 0 && row == 3) {
          sq["teleportCoordinatesLinked"] = {{"x", 1}, {"y", 3}};
          sq["direction"] = {{"x", 1}, {"y", 0}};
        }
      }));
  const auto squares = [](const std::vector<Waypoint>& path) {
    std::vector<Square*> out;
    for (const Waypoint& w : path) {
      out.push_back(w.square);
    }
    return out;
  };
  EXPECT_TRUE(board.GetWaypoints(&s.At(0, 0), &s.At(0, 0)).empty());
  EXPECT_TRUE(board.GetWaypoints(nullptr, &s.At(0, 0)).empty());
  const std::vector<Waypoint> down = board.GetWaypoints(&s.At(0, 0), &s.At(0, 2));
  EXPECT_EQ(squares(down), (std::vector<Square*>{&s.At(0, 0), &s.At(0, 1), &s.At(0, 2)}));
  EXPECT_EQ(down[1].destPosition, s.At(0, 1).transform().position());
  // A teleport link is followed like any other; the exit is marked instant.
  const std::vector<Waypoint> jump = board.GetWaypoints(&s.At(0, 1), &s.At(1, 3));
  EXPECT_EQ(squares(jump),
            (std::vector<Square*>{&s.At(0, 1), &s.At(0, 2), &s.At(0, 3), &s.At(1, 3)}));
  EXPECT_FALSE(jump[2].instant);
  EXPECT_TRUE(jump[3].instant);
  // A square that is not free ends the path before it.
  EXPECT_EQ(squares(board.GetWaypoints(&s.At(1, 0), &s.At(1, 3))),
            (std::vector<Square*>{&s.At(1, 0), &s.At(1, 1)}));
}

TEST(FallPathTest, FarthestEmptySquareTakesATeleportOnlyAsFirstStep) {
  BoardScene s;
  // Column 0 falls down into a teleport at its bottom that leads to the top of column 1.
  s.Build(LevelFromRows({"0 0", "0 0", "0 0"}, [](auto& sq, int col, int row) {
    if (col == 0 && row == 2) {
      sq["teleportCoordinatesLinked"] = {{"x", 1}, {"y", 0}};
    }
  }));
  for (Square* sq : s.board().squaresArray) {
    sq->SetItem(nullptr);
  }
  EXPECT_EQ(s.At(1, 0).GetNextSquareRecursively(&s.At(1, 0)), &s.At(1, 2));
  // From the teleport square itself the jump is the first step and is taken.
  EXPECT_EQ(s.At(0, 2).GetNextSquareRecursively(&s.At(0, 2)), &s.At(1, 2));
  // Started higher up, the walk stops before the jump.
  EXPECT_EQ(s.At(0, 0).GetNextSquareRecursively(&s.At(0, 0)), &s.At(0, 2));
  s.At(1, 1).SetItem(&s.TakePiece());
  EXPECT_EQ(s.At(1, 0).GetNextSquareRecursively(&s.At(1, 0)), &s.At(1, 0));
}

TEST(FallBookkeepingTest, LastStopAnnouncesTheEndAndAsksForMatches) {
  BoardScene s;
  s.Build(LevelFromRows({"0 0"}));
  std::vector<bool> raised;
  engine::ScopedSubscription listen(FieldBoard::OnCandiesFallingStateChanged,
                                    [&raised](bool falling) { raised.push_back(falling); });
  BoardPiece* a = s.At(0, 0).item();
  BoardPiece* b = s.At(1, 0).item();
  FieldBoard& board = s.board();
  board.OnFallStarted(a);
  board.OnFallStarted(b);
  board.OnFallStarted(a);  // counted once, announced again
  EXPECT_EQ(board.fallingCandies, (std::vector<BoardPiece*>{a, b}));
  board.OnFallStopped(a);
  EXPECT_EQ(raised, (std::vector<bool>{true, true, true}));
  EXPECT_EQ(s.host.findMatchesCalls, 0);
  board.OnFallStopped(b);
  EXPECT_EQ(raised, (std::vector<bool>{true, true, true, false}));
  EXPECT_EQ(s.host.findMatchesCalls, 1);
  // A piece that was never counted still ends a wave.
  board.OnFallStopped(a);
  EXPECT_EQ(s.host.findMatchesCalls, 2);
  // A piece being destroyed does not start a wave.
  a->destroying = true;
  board.OnFallStarted(a);
  EXPECT_TRUE(board.fallingCandies.empty());
  EXPECT_EQ(raised.size(), 5u);
}

// Starts and stops in any order leave counted exactly the pieces started and not stopped
// since, and the wave ends on the stop that empties the count. A stop takes the piece off
// wherever it sits, also after other stops have moved it.
TEST(FallBookkeepingTest, CountFollowsStartsAndStopsInAnyOrder) {
  struct Step {
    bool start;
    int piece;
  };
  const std::vector<std::vector<Step>> runs = {
      {{true, 0}, {true, 1}, {true, 2}, {false, 0}, {false, 2}, {false, 1}},
      {{true, 0}, {true, 1}, {true, 2}, {true, 3}, {false, 1}, {false, 3}, {false, 0}, {false, 2}},
      {{true, 2},
       {true, 1},
       {false, 0},
       {true, 0},
       {false, 2},
       {true, 2},
       {false, 1},
       {false, 2},
       {false, 0}},
      {{true, 3}, {true, 3}, {true, 0}, {false, 3}, {false, 3}, {true, 3}, {false, 0}, {false, 3}},
  };
  for (std::size_t r = 0; r < runs.size(); ++r) {
    SCOPED_TRACE("run " + std::to_string(r));
    BoardScene s;
    FieldBoard& board = s.Build(LevelFromRows({"0 0 0 0"}));
    std::vector<BoardPiece*> pieces;
    for (int col = 0; col < 4; ++col) {
      pieces.push_back(s.At(col, 0).item());
    }
    std::vector<BoardPiece*> expected;
    int wavesEnded = 0;
    for (const Step& step : runs[r]) {
      BoardPiece* piece = pieces[static_cast<std::size_t>(step.piece)];
      if (step.start) {
        board.OnFallStarted(piece);
        if (std::find(expected.begin(), expected.end(), piece) == expected.end()) {
          expected.push_back(piece);
        }
      } else {
        board.OnFallStopped(piece);
        std::erase(expected, piece);
        wavesEnded += expected.empty() ? 1 : 0;
      }
      std::vector<BoardPiece*> counted = board.fallingCandies;
      std::sort(counted.begin(), counted.end());
      std::vector<BoardPiece*> want = expected;
      std::sort(want.begin(), want.end());
      EXPECT_EQ(counted, want);
    }
    EXPECT_EQ(s.host.findMatchesCalls, wavesEnded);
  }
}

}  // namespace
}  // namespace duomatch::testing
