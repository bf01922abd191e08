// The cascade loop on a real board: destroyed pieces leave gaps, pieces fall, placeholder
// pieces enter, and the loop ends once the board is at rest.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "board/field_board.h"
#include "board/square.h"
#include "clock/turn_timer.h"
#include "engine/custom_log.h"
#include "items/item.h"
#include "match/candy_board.h"
#include "scoring/score_manager.h"
#include "support/event_fixture.h"

namespace duomatch::testing {
namespace {

class TurnResolutionTest : public EventTaskTest {
 protected:
  // Runs frames until the loop has ended and no piece falls (at most `maxFrames`). The
  // loop may end while pieces that entered after its fall wait still fall; their last
  // stop starts the next loop.
  bool RunUntilRest(int maxFrames = 900) {
    for (int i = 0; i < maxFrames; ++i) {
      Frames(1);
      if (!controller().FindMatchesStarted && !AnyFalling())
        return true;
    }
    return false;
  }

  bool AnyFalling() const {
    for (const BoardPiece* item : board()->GetItems()) {
      if (item->falling)
        return true;
    }
    return false;
  }

  // Marks the pieces of row `row`, columns `cols`, as the loop's match of the last pass.
  void MarkRow(int row, std::initializer_list<int> cols) {
    for (int col : cols)
      PieceAt(col, row).destroyNext = true;
  }
};

TEST_F(TurnResolutionTest, DestroyedPiecesAreReplacedByPlaceholdersAndTheLoopEnds) {
  StartTable();
  ASSERT_NE(board(), nullptr);
  const std::string before = Colours();
  MarkRow(3, {0, 1, 2});
  controller().FindMatches();
  EXPECT_TRUE(controller().FindMatchesStarted);  // set before FindMatches returns
  ASSERT_TRUE(RunUntilRest());
  EXPECT_TRUE(board()->GetEmptySquares().empty());
  EXPECT_FALSE(controller().DragBlocked());
  // Three placeholder pieces entered from the top of the three columns.
  const std::string after = Colours();
  EXPECT_EQ(std::count(after.begin(), after.end(), '4'), 3) << before << " -> " << after;
  EXPECT_EQ(after.substr(0, 3), "444") << after;
  EXPECT_GE(DebugLines("Setting Find Matches False"), 1);
}

TEST_F(TurnResolutionTest, ALookAgainRequestWhileRunningAddsAPassNotALoop) {
  StartTable();
  MarkRow(3, {1, 2, 3});
  controller().FindMatches();
  controller().FindMatches();
  EXPECT_TRUE(controller().checkMatchesAgain);
  ASSERT_TRUE(RunUntilRest());
  EXPECT_FALSE(controller().checkMatchesAgain);
  EXPECT_GE(controller().destLoopIterations, 2);
}

TEST_F(TurnResolutionTest, LoopEndsWithoutTurnEndOutsideAPlayingStatus) {
  StartTable();
  int turnEnds = 0;
  engine::ScopedSubscription s(CandyBoard::OnTurnEnd, [&] { ++turnEnds; });
  controller().SetGameStatus(GameState::WaitingForNextTurn);
  MarkRow(2, {0, 1, 2});
  controller().FindMatches();
  ASSERT_TRUE(RunUntilRest());
  EXPECT_EQ(turnEnds, 0);
  // A running clock, so the local turn does not expire while the loop plays out.
  objects_.turnTimer->setTurnTimer(15, 0);
  controller().SetGameStatus(GameState::Playing);
  MarkRow(3, {0, 1, 2});
  controller().FindMatches();
  ASSERT_TRUE(RunUntilRest());
  EXPECT_EQ(turnEnds, 1);
}

TEST_F(TurnResolutionTest, OnItemsDestroyedIsRaisedWhileOnlyAnEmptySquareKeepsTheBoardBusy) {
  StartTable();
  std::vector<std::size_t> batches;
  engine::ScopedSubscription s(
      ScoreManager::OnItemsDestroyed,
      [&](const std::vector<Item*>& items) { batches.push_back(items.size()); });
  MarkRow(3, {0, 1, 2});
  controller().FindMatches();
  ASSERT_TRUE(RunUntilRest());
  // Every raise after the first pass carries no piece: nothing on a quiet board matches.
  for (std::size_t size : batches)
    EXPECT_EQ(size, 0u);
}

// A piece flagged as being destroyed whose destruction never begins holds the loop for a
// second only; then it is destroyed after all, its square refills and the loop ends.
TEST_F(TurnResolutionTest, ADestructionThatNeverBeginsHoldsTheLoopForASecond) {
  StartTable();
  ASSERT_NE(board(), nullptr);
  PieceAt(1, 2).destroying = true;
  controller().FindMatches();
  Frames(58);  // 0.97 s
  EXPECT_TRUE(controller().FindMatchesStarted);
  EXPECT_TRUE(PieceAt(1, 2).destroying);
  ASSERT_TRUE(RunUntilRest());
  EXPECT_TRUE(board()->GetEmptySquares().empty()) << Colours();
  const std::string after = Colours();
  EXPECT_EQ(std::count(after.begin(), after.end(), '4'), 1) << after;
  for (const BoardPiece* item : board()->GetItems())
    EXPECT_FALSE(item->destroying);
}

// Sample levels with holes, layers and teleports: a destroyed row above the teleports or
// beside the holes still refills completely and the loop comes to rest.
TEST_F(TurnResolutionTest, CascadesComeToRestOnLevelsWithHolesLayersAndTeleports) {
  for (const char* name : {"holes_9x9", "layers_9x9", "teleports_9x9"}) {
    SCOPED_TRACE(name);
    TearDown();
    SetUp();
    std::ifstream file(std::string(DUOMATCH_ASSETS_DIR) + "/../examples/levels/" + name + ".json");
    ASSERT_TRUE(file) << name;
    const std::string level((std::istreambuf_iterator<char>(file)), {});
    nlohmann::json table = TableInfo();
    table["data"]["boardInfo"] = level;
    StartTable(table);
    ASSERT_NE(board(), nullptr);
    int marked = 0;
    for (int col = 0; col < 9; ++col) {
      Square* square = board()->GetSquare(col, 3, true);
      if (square != nullptr && square->item() != nullptr) {
        AsItem(square->item())->destroyNext = true;
        ++marked;
      }
    }
    ASSERT_GT(marked, 0);
    controller().FindMatches();
    ASSERT_TRUE(RunUntilRest(1800));
    EXPECT_TRUE(board()->GetEmptySquares().empty()) << Colours();
    for (const BoardPiece* item : board()->GetItems()) {
      EXPECT_FALSE(item->falling);
      EXPECT_FALSE(item->destroying);
    }
  }
}

// Four pieces gone from one column: the pieces above fall four squares while new ones
// enter behind them. Two falling pieces close together must not hold each other back.
TEST_F(TurnResolutionTest, AColumnThatLosesFourPiecesRefillsAndComesToRest) {
  std::ifstream file(std::string(DUOMATCH_ASSETS_DIR) + "/../examples/levels/plain_9x9.json");
  ASSERT_TRUE(file);
  nlohmann::json table = TableInfo();
  table["data"]["boardInfo"] = std::string((std::istreambuf_iterator<char>(file)), {});
  StartTable(table);
  ASSERT_NE(board(), nullptr);
  for (int row = 3; row < 7; ++row)
    PieceAt(4, row).destroyNext = true;
  controller().FindMatches();
  ASSERT_TRUE(RunUntilRest(1800));
  EXPECT_TRUE(board()->GetEmptySquares().empty()) << Colours();
  for (const BoardPiece* item : board()->GetItems())
    EXPECT_FALSE(item->falling);
}

}  // namespace
}  // namespace duomatch::testing
