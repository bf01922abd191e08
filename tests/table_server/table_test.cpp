// The table server's match: levels, bots, the events per seat, refused moves, time-outs
// and the end of the match.

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <vector>

#include <nlohmann/json.hpp>

#include "table_server/bots.h"
#include "table_server/level_generator.h"
#include "table_server/table_server.h"

namespace duomatch::server {
namespace {

// Reduces events to their codes in sending order, so one comparison against a literal list checks
// which events were sent, how many and in what sequence.
std::vector<int> Codes(const std::vector<Outgoing>& events) {
  std::vector<int> codes;
  for (const Outgoing& e : events)
    codes.push_back(e.code);
  return codes;
}

TEST(LevelGenerator, NoRunOfThreeForManySeeds) {
  // The seed is streamed into the failure message, since the board can be rebuilt from it alone.
  for (std::uint64_t seed = 1; seed <= 200; ++seed)
    EXPECT_TRUE(FindBoardRuns(GenerateColours(9, 9, seed)).empty()) << seed;
}

TEST(LevelGenerator, SeededAndReproducible) {
  EXPECT_EQ(GenerateColours(9, 9, 5).StateString(), GenerateColours(9, 9, 5).StateString());
  EXPECT_NE(GenerateColours(9, 9, 5).StateString(), GenerateColours(9, 9, 6).StateString());
}

TEST(LevelGenerator, LevelHasTheColoursAndTopRowEntrySquares) {
  const ColourGrid colours = GenerateColours(9, 9, 3);
  const auto level = nlohmann::json::parse(LevelJson(colours));
  const auto& field = level.at("levelData").at("fields").at(0);
  EXPECT_EQ(field.at("maxRows"), 9);
  EXPECT_EQ(field.at("maxCols"), 9);
  const auto& squares = field.at("levelSquares");
  // This must be fatal: the loop indexes a const JSON array up to 80, and nlohmann's operator[]
  // does no bounds check there.
  ASSERT_EQ(squares.size(), 81u);
  for (int s = 0; s < 81; ++s) {
    EXPECT_EQ(squares[s].at("item").at("Color"), colours.at(s));
    // value() reads a square without the key as false, so the level may leave enterSquare out
    // below the top row. Squares count row by row, which makes 0 to 8 the top row.
    EXPECT_EQ(squares[s].value("enterSquare", false), s < 9) << s;
  }
}

TEST(Bots, GreedyTakesTheMostPointsThenTheLowestSquares) {
  for (std::uint64_t seed = 1; seed <= 20; ++seed) {
    const ColourGrid grid = GenerateColours(9, 9, seed);
    // Starting below zero lets the first valid swap be taken even if it scores 0.
    int bestPoints = -1;
    Swap expected;
    for (const Swap& swap : ValidSwaps(grid)) {
      ColourGrid trial = grid;
      // Each swap is resolved on its own copy, so every candidate is scored from the same starting
      // grid.
      const int points = ResolveMove(trial, swap.a, swap.b, ScoreRules{}, nullptr).points;
      // The strict comparison keeps the earliest of equally good swaps, so the expected tie-break
      // is the order in which ValidSwaps lists them.
      if (points > bestPoints) {
        bestPoints = points;
        expected = swap;
      }
    }
    ColourSource random(1);
    EXPECT_EQ(ChooseSwap(BotKind::kGreedy, grid, ScoreRules{}, random), expected) << seed;
  }
}

TEST(Bots, GreedyPrefersALongerMatch) {
  // Swapping 5 and 9 makes two rows of three, more than any other swap.
  const ColourGrid grid = ColourGrid::FromRows({"1101", "2323", "3232", "0010", "3223"});
  ColourSource random(1);
  // With four columns, square 5 is a 3 and square 9, right below it, a 2. Exchanging them turns
  // rows 2323 and 3232 into 2223 and 3332. Swap 2-3 also matches (1101 becomes 1110) and has lower
  // squares, so this fails if position outranks points.
  EXPECT_EQ(ChooseSwap(BotKind::kGreedy, grid, ScoreRules{}, random), (Swap{5, 9}));
}

TEST(Bots, GreedyBreaksTiesByLowestSquare) {
  // Two swaps make one row of three each: 2-3 turns the top row into 1110, and 10-11 turns the
  // bottom row into 0001. The lower pair has to win.
  const ColourGrid grid = ColourGrid::FromRows({"1101", "2323", "0010"});
  ColourSource random(1);
  EXPECT_EQ(ChooseSwap(BotKind::kGreedy, grid, ScoreRules{}, random), (Swap{2, 3}));
}

TEST(Bots, RandomChoosesValidSwaps) {
  const ColourGrid grid = GenerateColours(9, 9, 11);
  const std::vector<Swap> valid = ValidSwaps(grid);
  ASSERT_FALSE(valid.empty());
  ColourSource random(3);
  for (int i = 0; i < 20; ++i) {
    const Swap swap = ChooseSwap(BotKind::kRandom, grid, ScoreRules{}, random);
    EXPECT_FALSE(SwapMatches(grid, swap.a, swap.b).empty());
  }
}

class TableServerTest : public ::testing::Test {
 protected:
  // The fixed seed makes the starting board reproducible; the refusal test rebuilds it with
  // GenerateColours(9, 9, 9), so the two seeds must change together.
  TableConfig Config(int moves) {
    TableConfig config;
    config.movesPerSeat = moves;
    config.seed = 9;
    return config;
  }
  // A matching swap on the server's current board.
  Swap AnyMatch(const TableServer& server) { return ValidSwaps(server.board()).front(); }
};

TEST_F(TableServerTest, StartSendsBootValueTableInfoAndFirstTurn) {
  TableServer server(Config(3));
  const auto events = server.Start(1000);
  // 1015 and 1006 are sent twice, 1012 once for both seats. The checks below rely on this order:
  // index 2 and 3 are the 1006 events of seats 0 and 1, index 4 is the turn.
  EXPECT_EQ(Codes(events), (std::vector<int>{1015, 1015, 1006, 1006, 1012}));
  EXPECT_EQ(events[2].seat, 0);
  EXPECT_EQ(events[3].seat, 1);
  const auto& info = events[2].payload.at("data");
  EXPECT_EQ(info.at("bfs"), server.board().StateString());
  EXPECT_EQ(info.at("tmvc"), 3);
  EXPECT_EQ(info.at("pi").size(), 2u);
  const auto& turn = events[4].payload.at("data");
  EXPECT_EQ(events[4].seat, Outgoing::kEverySeat);
  // No turn came before the first, which pt shows as -1; after seat 0's move it is 0.
  EXPECT_EQ(turn.at("pt"), -1);
  EXPECT_EQ(turn.at("nt"), 0);
  EXPECT_EQ(turn.at("turnStartTime"), 1000);
}

TEST_F(TableServerTest, RefusesMovesOutOfTurnOrBetweenDistantSquaresWithTheReason) {
  TableServer server(Config(3));
  server.Start(0);
  const Swap swap = AnyMatch(server);
  const std::string pair = std::to_string(swap.a) + "-" + std::to_string(swap.b);
  // Seat 0 is on turn. Squares 8 and 9 have consecutive numbers but end row 0 and begin row 1, so
  // being neighbours can't be judged by a difference of 1. The last square is 80, which puts 81
  // just off the grid.
  const struct {
    int seat, a, b;
    std::string reason;
  } cases[] = {
      {1, swap.a, swap.b, "move " + pair + ": seat 1 moved in seat 0's turn"},
      {0, 0, 2, "move 0-2: squares 0 and 2 are not neighbours"},
      {0, 8, 9, "move 8-9: squares 8 and 9 are not neighbours"},
      {0, 80, 81, "move 80-81: square 81 is off the 9 x 9 grid"},
      {0, -1, 0, "move -1-0: square -1 is off the 9 x 9 grid"},
  };
  for (const auto& c : cases) {
    // All cases share one server, so each later one also depends on the earlier refusals having
    // left the turn with seat 0.
    const Answer<std::vector<Outgoing>> answer = server.OnMove(c.seat, c.a, c.b, 0);
    ASSERT_FALSE(answer.ok()) << c.reason;
    EXPECT_EQ(answer.refusal().reason, c.reason);
  }
  EXPECT_EQ(server.seat(0).moves, 0);
  EXPECT_EQ(server.board().StateString(), GenerateColours(9, 9, 9).StateString());
}

TEST(TableServer, RefusesASwapAcrossABorderOfOppositeFlows) {
  // Squares 1, 4 and 7 form the middle column, which is set to flow up while the outer columns
  // keep their default. Squares 3 and 4 are side by side in row 1, so only the border between the
  // flows can refuse the swap.
  ColourGrid level = ColourGrid::FromRows({"012", "120", "201"});
  level.SetDirection(1, Fall::kUp);
  level.SetDirection(4, Fall::kUp);
  level.SetDirection(7, Fall::kUp);
  TableConfig config;
  config.level = level;
  TableServer server(config);
  server.Start(0);
  const Answer<std::vector<Outgoing>> answer = server.OnMove(0, 3, 4, 0);
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.refusal().reason,
            "move 3-4: squares 3 and 4 are parted by a border of opposite flows");
}

TEST_F(TableServerTest, MoveResultThenNextTurn) {
  TableServer server(Config(3));
  server.Start(0);
  const Swap swap = AnyMatch(server);
  // The pair is passed in reverse, so dragSq and swappedSq must follow the order of the arguments
  // and not the lower square first.
  const auto events = server.OnMove(0, swap.b, swap.a, 500).value();
  ASSERT_EQ(Codes(events), (std::vector<int>{5024, 1012}));
  const auto& move = events[0].payload.at("data");
  EXPECT_EQ(move.at("dragSq"), swap.b);
  EXPECT_EQ(move.at("swappedSq"), swap.a);
  EXPECT_EQ(move.at("bfs"), server.board().StateString());
  EXPECT_EQ(move.at("bsArray").size(), server.lastOutcome().refillSteps.size());
  EXPECT_GE(move.at("tbdata").at(0).at("score").get<int>(), 3);
  EXPECT_EQ(move.at("tbdata").at(0).at("tc"), 1);
  const auto& turn = events[1].payload.at("data");
  EXPECT_EQ(turn.at("pt"), 0);
  EXPECT_EQ(turn.at("nt"), 1);
  EXPECT_EQ(turn.at("turnStartTime"), 500);
}

TEST_F(TableServerTest, UnmatchedSwapCountsAsAMoveWithoutPoints) {
  TableServer server(Config(3));
  server.Start(0);
  const std::string before = server.board().StateString();
  int a = -1;
  // Both squares stay in the top row (at most 7 and 8), so the pair is always adjacent and the
  // move is refused by no neighbour rule. The search stops at the first swap that matches nothing.
  for (int s = 0; s + 1 < 9 && a < 0; ++s) {
    if (SwapMatches(server.board(), s, s + 1).empty())
      a = s;
  }
  ASSERT_GE(a, 0);
  const auto events = server.OnMove(0, a, a + 1, 0).value();
  EXPECT_EQ(server.board().StateString(), before);
  EXPECT_EQ(server.seat(0).moves, 1);
  EXPECT_EQ(server.seat(0).score, 0);
  EXPECT_TRUE(events[0].payload.at("data").at("bsArray").empty());
}

TEST_F(TableServerTest, TimeOutCountsAMissedTurn) {
  TableServer server(Config(3));
  server.Start(0);
  const auto events = server.OnTimeout(15000).value();
  ASSERT_EQ(Codes(events), (std::vector<int>{1014, 1012}));
  EXPECT_EQ(events[0].payload.at("data").at("si"), 0);
  EXPECT_EQ(events[0].payload.at("data").at("TCount"), 1);
  EXPECT_EQ(server.seat(0).missed, 1);
  EXPECT_EQ(server.turnSeat(), 1);
}

TEST_F(TableServerTest, MatchEndsWhenBothSeatsUsedTheirMoves) {
  TableServer server(Config(1));
  server.Start(0);
  Swap swap = AnyMatch(server);
  server.OnMove(0, swap.a, swap.b, 0);
  // The first move changed the board, so the second seat needs a swap picked from the new one.
  swap = AnyMatch(server);
  const auto events = server.OnMove(1, swap.a, swap.b, 0).value();
  // With one move per seat, seat 1's move is the last, and 1020 takes the place of the usual 1012.
  ASSERT_EQ(Codes(events), (std::vector<int>{5024, 1020}));
  EXPECT_TRUE(server.over());
  const std::string pair = std::to_string(swap.a) + "-" + std::to_string(swap.b);
  EXPECT_EQ(server.OnMove(0, swap.a, swap.b, 0).refusal().reason,
            "move " + pair + ": no turn is running");
  EXPECT_EQ(server.OnTimeout(0).refusal().reason, "time-out: no turn is running");
  EXPECT_EQ(server.OnLeave(1).refusal().reason, "leave of seat 1: the match is not running");
  // The match is over here too, yet the unknown seat is the reason given, so the seat is checked
  // before the state of the match.
  EXPECT_EQ(server.OnLeave(2).refusal().reason, "leave: seat 2 is not at the table");
}

TEST_F(TableServerTest, SeatWithMovesLeftKeepsPlaying) {
  // A time-out uses up a turn just as a move does. After time-outs of seats 0, 1 and 0, seat 0 has
  // spent both its turns and seat 1 has one left; its time-out ends the match.
  TableServer server(Config(2));
  server.Start(0);
  server.OnTimeout(0);  // seat 0
  server.OnTimeout(0);  // seat 1
  server.OnTimeout(0);  // seat 0, its last
  EXPECT_EQ(server.turnSeat(), 1);
  const auto events = server.OnTimeout(0).value();
  EXPECT_EQ(Codes(events), (std::vector<int>{1014, 1020}));
}

}  // namespace
}  // namespace duomatch::server
