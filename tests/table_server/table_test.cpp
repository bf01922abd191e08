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

std::vector<int> Codes(const std::vector<Outgoing>& events) {
  std::vector<int> codes;
  for (const Outgoing& e : events)
    codes.push_back(e.code);
  return codes;
}

TEST(LevelGenerator, NoRunOfThreeForManySeeds) {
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
  ASSERT_EQ(squares.size(), 81u);
  for (int s = 0; s < 81; ++s) {
    EXPECT_EQ(squares[s].at("item").at("Color"), colours.at(s));
    EXPECT_EQ(squares[s].value("enterSquare", false), s < 9) << s;
  }
}

TEST(Bots, GreedyTakesTheMostPointsThenTheLowestSquares) {
  for (std::uint64_t seed = 1; seed <= 20; ++seed) {
    const ColourGrid grid = GenerateColours(9, 9, seed);
    int bestPoints = -1;
    Swap expected;
    for (const Swap& swap : ValidSwaps(grid)) {
      ColourGrid trial = grid;
      const int points = ResolveMove(trial, swap.a, swap.b, ScoreRules{}, nullptr).points;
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
  EXPECT_EQ(ChooseSwap(BotKind::kGreedy, grid, ScoreRules{}, random), (Swap{5, 9}));
}

TEST(Bots, GreedyBreaksTiesByLowestSquare) {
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
  TableConfig Config(int moves) {
    TableConfig config;
    config.movesPerSeat = moves;
    config.seed = 9;
    return config;
  }
  // A matching swap on the server's current board.
  Swap AnyMatch(const TableServer& server) { return ValidSwaps(server.board()).front(); }
  std::optional<MoveRefused> refused;
};

TEST_F(TableServerTest, StartSendsBootValueTableInfoAndFirstTurn) {
  TableServer server(Config(3));
  const auto events = server.Start(1000);
  EXPECT_EQ(Codes(events), (std::vector<int>{1015, 1015, 1006, 1006, 1012}));
  EXPECT_EQ(events[2].seat, 0);
  EXPECT_EQ(events[3].seat, 1);
  const auto& info = events[2].payload.at("data");
  EXPECT_EQ(info.at("bfs"), server.board().StateString());
  EXPECT_EQ(info.at("tmvc"), 3);
  EXPECT_EQ(info.at("pi").size(), 2u);
  const auto& turn = events[4].payload.at("data");
  EXPECT_EQ(events[4].seat, Outgoing::kEverySeat);
  EXPECT_EQ(turn.at("pt"), -1);
  EXPECT_EQ(turn.at("nt"), 0);
  EXPECT_EQ(turn.at("turnStartTime"), 1000);
}

TEST_F(TableServerTest, RefusesMovesOutOfTurnOrBetweenDistantSquares) {
  TableServer server(Config(3));
  server.Start(0);
  const Swap swap = AnyMatch(server);
  EXPECT_TRUE(server.OnMove(1, swap.a, swap.b, 0, refused).empty());
  ASSERT_TRUE(refused);
  EXPECT_TRUE(server.OnMove(0, 0, 2, 0, refused).empty());
  ASSERT_TRUE(refused);
  EXPECT_TRUE(server.OnMove(0, 80, 81, 0, refused).empty());
  ASSERT_TRUE(refused);
  EXPECT_EQ(server.seat(0).moves, 0);
}

TEST_F(TableServerTest, MoveResultThenNextTurn) {
  TableServer server(Config(3));
  server.Start(0);
  const Swap swap = AnyMatch(server);
  const auto events = server.OnMove(0, swap.b, swap.a, 500, refused);
  ASSERT_FALSE(refused);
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
  for (int s = 0; s + 1 < 9 && a < 0; ++s) {
    if (SwapMatches(server.board(), s, s + 1).empty())
      a = s;
  }
  ASSERT_GE(a, 0);
  const auto events = server.OnMove(0, a, a + 1, 0, refused);
  ASSERT_FALSE(refused);
  EXPECT_EQ(server.board().StateString(), before);
  EXPECT_EQ(server.seat(0).moves, 1);
  EXPECT_EQ(server.seat(0).score, 0);
  EXPECT_TRUE(events[0].payload.at("data").at("bsArray").empty());
}

TEST_F(TableServerTest, TimeOutCountsAMissedTurn) {
  TableServer server(Config(3));
  server.Start(0);
  const auto events = server.OnTimeout(15000);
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
  server.OnMove(0, swap.a, swap.b, 0, refused);
  swap = AnyMatch(server);
  const auto events = server.OnMove(1, swap.a, swap.b, 0, refused);
  ASSERT_EQ(Codes(events), (std::vector<int>{5024, 1020}));
  EXPECT_TRUE(server.over());
  EXPECT_TRUE(server.OnMove(0, swap.a, swap.b, 0, refused).empty());
  EXPECT_TRUE(refused);
  EXPECT_TRUE(server.OnTimeout(0).empty());
}

TEST_F(TableServerTest, SeatWithMovesLeftKeepsPlaying) {
  TableServer server(Config(2));
  server.Start(0);
  server.OnTimeout(0);  // seat 0
  server.OnTimeout(0);  // seat 1
  server.OnTimeout(0);  // seat 0, its last
  EXPECT_EQ(server.turnSeat(), 1);
  const auto events = server.OnTimeout(0);
  EXPECT_EQ(Codes(events), (std::vector<int>{1014, 1020}));
}

}  // namespace
}  // namespace duomatch::server
