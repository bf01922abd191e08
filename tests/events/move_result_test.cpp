/*
 * Drives move results (event 5024) through the event queue and checks what they do to the board,
 * the scores, the reports to the host and the OnMoveReceived event. A test puts placeholders on
 * the board, sends a result built by MoveResult, and sees the pieces take the server's colours,
 * from the refill steps in bsArray or from the final board in bfs. Results for seat 1 also replay
 * the opponent's swap first. Turn starts (event 1012) set whose turn it is and show that the queue
 * still works after a failure.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "board/field_board.h"
#include "engine/scene.h"
#include "host/game_event_handler.h"
#include "items/item.h"
#include "match/candy_board.h"
#include "match/player.h"
#include "scoring/score_manager.h"
#include "support/event_fixture.h"

namespace duomatch {
namespace {

using engine::LogLevel;
using testing::EventTaskTest;
using testing::Report;
using testing::Seat;
using testing::ServerScores;

// The quiet board's colours in square-number order.
constexpr const char* kBoard = "0123123023013012";

// The quiet board's string with square `square` set to `colour`.
std::string WithColour(int square, char colour) {
  // at() throws for a square outside the 16 characters, so a wrong number in a test fails loudly
  // instead of writing past the string.
  std::string out = kBoard;
  out.at(static_cast<std::size_t>(square)) = colour;
  return out;
}

// The seat is written into the data last, so it replaces any "si" the caller passed. With no data
// given, the event carries the seat and nothing else.
nlohmann::json MoveResult(std::int32_t si, nlohmann::json data = nlohmann::json::object()) {
  data["si"] = si;
  return {{"data", std::move(data)}};
}

// Starts each test with a running table and counts OnMoveReceived, which serves as the sign that a
// move result ran to its end. A result that fails or is still waiting must leave the count alone.
class MoveResultTest : public EventTaskTest {
 protected:
  void SetUp() override {
    EventTaskTest::SetUp();
    StartTable();
  }
  // Square number of (col, row) on the 4 × 4 board.
  static int Number(int col, int row) { return col + 4 * row; }
  // The board after a refill: the piece waits for its colour from the server.
  Item& Placeholder(int col, int row) {
    // A placeholder has colour 4, which no square of kBoard has, so a test can tell a piece still
    // waiting from one that was painted.
    Item& piece = PieceAt(col, row);
    piece.MakePlaceholder();
    return piece;
  }
  // Sends a turn start for seat 0 and checks that it took effect, which a blocked queue would
  // prevent. As a side effect it becomes the local player's turn, and a later test relies on that.
  bool QueueWorks() {
    if (!Deliver(1012, nlohmann::json{{"data", {{"nt", 0}}}}))
      return false;
    return controller().gameStatus() == GameState::Playing;
  }

  // The counter is declared before the subscription whose callback changes it, so it is
  // initialised first and outlives the subscription.
  int movesReceived = 0;
  engine::ScopedSubscription moveReceived{GameEventHandler::OnMoveReceived,
                                          [this](std::optional<std::int32_t>) { ++movesReceived; }};
};

TEST_F(MoveResultTest, MoveResultWithoutABoardReportsAndChangesNothing) {
  // Replaces the scene in which SetUp started a table. StartTable is left out this time, so the
  // move result finds no board.
  BuildScene();
  Frames(1);
  SendParams("me", "en");
  ASSERT_TRUE(Deliver(5024, MoveResult(0, {{"bfs", kBoard}})));
  EXPECT_EQ(NonFatals(), (std::vector<std::string>{"No Board on MUK"}));
  EXPECT_TRUE(host_.CallsTo("logAnalyticsEventToFirebase").empty());
  EXPECT_EQ(movesReceived, 0);
  EXPECT_TRUE(handler()._mukQueue.empty());
  EXPECT_FALSE(controller().Game.boardStateAfterMove.has_value());
}

TEST_F(MoveResultTest, OwnMoveWithoutStepsPaintsFromTheFinalBoardAndStartsNoPass) {
  Item& piece = Placeholder(1, 2);
  player(0)->SetScore(5);
  const int passesBefore = DebugLines("Find Matches Called");
  // Square 9 holds 3 on the quiet board, so a piece of colour 1 can only have got it from the
  // server's string.
  const std::string bfs = WithColour(Number(1, 2), '1');
  ASSERT_TRUE(Deliver(5024, MoveResult(0, {{"bfs", bfs}})));

  EXPECT_EQ(piece.color(), 1);
  EXPECT_TRUE(piece.Combinable);
  EXPECT_EQ(DebugLines("Find Matches Called"), passesBefore);
  EXPECT_EQ(controller().Game.boardStateAfterMove, std::vector<char>(bfs.begin(), bfs.end()));
  EXPECT_EQ(movesReceived, 1);
  EXPECT_TRUE(handler()._mukQueue.empty());
  const auto traces = host_.CallsTo("logAnalyticsEventToFirebase");
  ASSERT_EQ(traces.size(), 1u);
  // The trace holds the local board as it was before painting, with the placeholder still 4 at
  // square 9, next to the server's board. The 5 is the score set above.
  const std::vector<HostArg> expected = {
      std::string("table-1"), std::string("MUK"), WithColour(Number(1, 2), '4'), bfs,
      std::int32_t{5},        std::int32_t{0}};
  EXPECT_EQ(traces[0].args, expected);
}

TEST_F(MoveResultTest, EachRefillStepIsPaintedOnlyAfterThePreviousOneCameToRest) {
  Item& piece = Placeholder(2, 0);
  const int square = Number(2, 0);
  // Neighbouring steps give square 2 different colours, none of them the placeholder's 4, so each
  // repaint can be seen.
  const std::vector<std::string> steps = {WithColour(square, '1'), WithColour(square, '3'),
                                          WithColour(square, '0')};
  ASSERT_NE(ScoreManager::Singelton, nullptr);
  const int passesBefore = DebugLines("Find Matches Called");
  // The event is sent without waiting for it to finish, because the test has to step through the
  // frames itself and act between the refill steps.
  SendEvent(5024, MoveResult(0, {{"bsArray", steps}, {"bfs", steps.back()}}).dump());

  for (std::size_t step = 0; step < steps.size(); ++step) {
    // Turns the digit at this square into a colour number, for example '3' into 3.
    const int colour = steps[step][static_cast<std::size_t>(square)] - '0';
    int frames = 0;
    while (piece.color() != colour && frames++ < 10)
      Frames(1);
    ASSERT_EQ(piece.color(), colour) << "step " << step;
    // Each painted step starts exactly one match pass, so after step 0 the count is up by one and
    // after step 2 by three.
    EXPECT_EQ(DebugLines("Find Matches Called"), passesBefore + static_cast<int>(step) + 1);
    // The cascade of this step runs (a destruction effect is still playing) and brings
    // a new placeholder.
    ScoreManager::Singelton->destroyCount = 1;
    // With destroyCount at 1 the board is not at rest, so the new placeholder must keep colour 4
    // for all 30 frames. Setting the count back to 0 lets the next step paint it.
    piece.MakePlaceholder();
    Frames(30);
    EXPECT_EQ(piece.color(), 4) << "step " << step << " was not waited for";
    EXPECT_EQ(movesReceived, 0);
    ScoreManager::Singelton->destroyCount = 0;
  }
  // The move counts as received only now, when the last step has come to rest as well.
  Frames(3);
  EXPECT_EQ(movesReceived, 1);
  EXPECT_TRUE(QueueIdle());
}

TEST_F(MoveResultTest, ServerScoresTakeOverAndADifferenceIsReportedUnlessTheAppWasAway) {
  struct Case {
    const char* name;
    bool background;
    bool reconnecting;
    std::int32_t localScore;
    bool reported;
  };
  // The server sends a score of 24 each time. A local 20 is a mismatch, but it is reported only
  // when neither flag is set, since a client that was away may have missed points.
  const Case cases[] = {
      {"differs", false, false, 20, true},
      {"equal", false, false, 24, false},
      {"differs after the background", true, false, 20, false},
      {"differs after a reconnect", false, true, 20, false},
  };
  for (const Case& c : cases) {
    // The cases share one table and its reports pile up, so each case is judged by how many were
    // added.
    const std::size_t before = Reports("SCORE_MISMATCH").size();
    player(0)->localScore = c.localScore;
    // This one skip has to survive a result that carries tc 3 and TCount 2.
    player(0)->SetSkips(1);
    handler().wasInBackground = c.background;
    handler().wasReconnecting.store(c.reconnecting);
    ASSERT_TRUE(Deliver(
        5024,
        MoveResult(0,
                   {{"bfs", kBoard},
                    {"tbdata",
                     ServerScores({{.si = 0, .uid = "me", .score = 24, .tc = 3, .TCount = 2}})}})))
        << c.name;
    const std::vector<Report> reports = Reports("SCORE_MISMATCH");
    ASSERT_EQ(reports.size(), before + (c.reported ? 1 : 0)) << c.name;
    if (c.reported) {
      EXPECT_EQ(reports.back().tableId, "table-1");
      EXPECT_EQ(reports.back().clientState, "20");
      EXPECT_EQ(reports.back().serverState, "24");
      EXPECT_EQ(reports.back().metaData, "MUK seat Index 0 id me");
    }
    // The server's score replaces the local one in each case, whether or not the difference was
    // reported.
    EXPECT_EQ(player(0)->score(), 24) << c.name;
    EXPECT_EQ(player(0)->moveCount(), 3) << c.name;
    EXPECT_EQ(player(0)->skips(), 1) << c.name;  // not taken from a move result
    // Only a turn start clears the flags.
    EXPECT_EQ(handler().wasInBackground, c.background) << c.name;
    EXPECT_EQ(handler().wasReconnecting.load(), c.reconnecting) << c.name;
  }
}

TEST_F(MoveResultTest, MoveResultWaitsWhileTheBoardIsBusy) {
  Item& piece = Placeholder(0, 3);
  // Marks the board as busy with a match pass. The result has to wait before it does anything, so
  // during these 60 frames neither the paint nor the trace may appear.
  controller().FindMatchesStarted = true;
  SendEvent(5024, MoveResult(0, {{"bfs", WithColour(Number(0, 3), '2')}}).dump());
  Frames(60);
  EXPECT_EQ(piece.color(), 4);
  EXPECT_TRUE(host_.CallsTo("logAnalyticsEventToFirebase").empty());
  controller().FindMatchesStarted = false;
  Frames(3);
  EXPECT_EQ(piece.color(), 2);
  EXPECT_EQ(movesReceived, 1);
}

// Bad server data ends the one move result; what was painted stays painted, no score
// is taken over, and the next event is processed normally. Placeholders wait at squares
// 5 and 14.
TEST_F(MoveResultTest, BadMoveResultsEndOnlyTheirOwnTask) {
  struct Case {
    const char* name;
    nlohmann::json event;
    const char* failure;
    int paintedColour;  // of the placeholder at square 5; 4 when nothing was painted
  };
  // Square 14 keeps waiting after this step: the server's colour there is the placeholder's.
  std::string firstStep = WithColour(5, '0');
  // The first step paints square 5 and leaves square 14 waiting, so the short second step fails at
  // 14, and the 0 already painted at 5 has to stay.
  firstStep[14] = '4';
  // Squares run from 0 to 15, so 16 is the first one outside, and absent numbers are read as -1.
  // In the last case the final board is painted before the scores are applied: square 5 becomes 2
  // although seat 6 then fails.
  const Case cases[] = {
      {"final board too short", MoveResult(0, {{"bfs", "0123"}}),
       "board state string of 4 characters has no colour for square 5", 4},
      {"refill step too short", MoveResult(0, {{"bsArray", {"01"}}}),
       "board state string of 2 characters has no colour for square 5", 4},
      {"second refill step too short", MoveResult(0, {{"bsArray", {firstStep, "01"}}}),
       "board state string of 2 characters has no colour for square 14", 0},
      {"not a colour digit", MoveResult(0, {{"bsArray", {WithColour(5, 'x')}}}),
       "for square 5 is not a colour digit", 4},
      {"dragged square outside the board", MoveResult(1, {{"dragSq", 16}, {"swappedSq", 15}}),
       "square number 16 is outside the board", 4},
      {"no square numbers", MoveResult(1), "square number -1 is outside the board", 4},
      {"seat without a player",
       MoveResult(0, {{"bfs", WithColour(5, '2')},
                      {"tbdata", ServerScores({{.si = 1, .score = 9}, {.si = 6, .score = 9}})}}),
       "no player at seat 6", 2},
  };
  for (const Case& c : cases) {
    Item& piece = Placeholder(1, 1);
    Item& other = Placeholder(2, 3);
    // Clears the score so that the 9 checked after the loop can only come from the last case.
    player(1)->SetScore(0);
    const int errorsBefore = log_.sink().Count(LogLevel::Error, c.failure);
    const int movesBefore = movesReceived;
    // Delivery succeeds even for bad data: the failing task ends and leaves the queue, and the
    // failure shows up as one more error in the log.
    ASSERT_TRUE(Deliver(5024, c.event)) << c.name;
    EXPECT_EQ(log_.sink().Count(LogLevel::Error, c.failure), errorsBefore + 1) << c.name;
    EXPECT_EQ(piece.color(), c.paintedColour) << c.name;
    EXPECT_EQ(movesReceived, movesBefore) << c.name;
    EXPECT_TRUE(handler()._mukQueue.empty()) << c.name;
    EXPECT_TRUE(QueueWorks()) << c.name;
    // Gives both pieces a real colour again, as a failed case can leave them as placeholders.
    piece.Paint(1);
    other.Paint(1);
  }
  // The seat-without-player case failed on its second element only.
  EXPECT_EQ(player(1)->score(), 9);
}

// The opponent's swap is replayed between the reported squares, whichever way round;
// these swaps make no match, so each is undone and the board stays as it was.
TEST_F(MoveResultTest, OpponentsSwapIsReplayedBetweenTheReportedSquares) {
  struct Case {
    const char* name;
    int dragCol, dragRow, swapCol, swapRow;
  };
  const Case cases[] = {
      {"to the right, column 4 to 5", 4, 1, 5, 1},
      {"to the left", 5, 1, 4, 1},
      {"down, row 2 to 3", 1, 2, 1, 3},
      {"up", 1, 3, 1, 2},
  };
  // This board is 6 wide, so squares are col + 6 * row and Number() does not apply. Columns 4 and
  // 5 of row 1, for instance, are squares 10 and 11.
  const std::vector<std::string> rows = {"012301", "123012", "230123",
                                         "301230", "012301", "123012"};
  nlohmann::json table = testing::TableInfo();
  table["data"]["boardInfo"] = testing::PlainLevel(rows);
  BuildScene();
  Frames(1);
  SendParams("me", "en");
  StartTable(table);
  ASSERT_TRUE(Deliver(1012, nlohmann::json{{"data", {{"nt", 1}}}}));
  const std::string before = Colours();
  for (const Case& c : cases) {
    // The pieces are remembered by address before the event. The undone swap puts them back, so
    // the squares alone would not show which two were moved.
    Item* dragged = &PieceAt(c.dragCol, c.dragRow);
    Item* swapped = &PieceAt(c.swapCol, c.swapRow);
    // Cleared so that the checks below cannot pass on the pair left by the previous case.
    controller().lastDraggedItem = nullptr;
    controller().lastSwitchedItem = nullptr;
    const double start = engine::Time::time();
    const int movesBefore = movesReceived;
    ASSERT_TRUE(Deliver(5024, MoveResult(1, {{"dragSq", c.dragCol + 6 * c.dragRow},
                                             {"swappedSq", c.swapCol + 6 * c.swapRow},
                                             {"bsArray", {before, before, before}}})))
        << c.name;
    EXPECT_EQ(controller().lastDraggedItem.get(), dragged) << c.name;
    EXPECT_EQ(controller().lastSwitchedItem.get(), swapped) << c.name;
    EXPECT_EQ(Colours(), before) << c.name;
    EXPECT_EQ(movesReceived, movesBefore + 1) << c.name;
    // One half-second wait after the replay, not one per refill step.
    EXPECT_GE(engine::Time::time() - start, 0.5) << c.name;
    // Three refill steps with a wait each would take at least 1.5 seconds, so this limit tells the
    // two apart.
    EXPECT_LT(engine::Time::time() - start, 1.0) << c.name;
  }
  // A replayed swap is the opponent's: nothing is reported as the local move.
  EXPECT_TRUE(host_.CallsTo("sendUserMovedEventToServer").empty());
}

// The whole path of an opponent's move: the replayed swap matches, the local cascade
// ends with placeholders in the top row, and the server's refill step paints them.
TEST_F(MoveResultTest, OpponentsMatchingSwapCascadesAndTheRefillIsPainted) {
  nlohmann::json table = testing::TableInfo();
  table["data"]["boardInfo"] = testing::PlainLevel({"2031", "1200", "3102", "0213"});
  BuildScene();
  Frames(1);
  SendParams("me", "en");
  StartTable(table);
  ASSERT_TRUE(Deliver(1012, nlohmann::json{{"data", {{"nt", 1}}}}));
  // The three 0s of row 1 vanish and 2, 3, 1 fall into their places from row 0, which turns row 1
  // into 1231. Row 0 is then 2 followed by three placeholders, and this string paints them 0, 1,
  // 2.
  const std::string final = "2012123131020213";
  // Square 1 (row 0) swaps down with square 5: row 1 becomes 1 0 0 0.
  ASSERT_TRUE(Deliver(
      5024, MoveResult(1, {{"dragSq", 1}, {"swappedSq", 5}, {"bsArray", {final}}, {"bfs", final}}),
      1200));
  EXPECT_EQ(Colours(), "2012/1231/3102/0213");
  EXPECT_EQ(movesReceived, 1);
  EXPECT_FALSE(controller().FindMatchesStarted);
  const auto traces = host_.CallsTo("logAnalyticsEventToFirebase");
  ASSERT_FALSE(traces.empty());
  // The trace shows the board from before the replayed swap, the same 16 colours the level started
  // with.
  EXPECT_EQ(std::get<std::string>(traces.back().args.at(2)), "2031120031020213");
}

TEST_F(MoveResultTest, InvalidMoveIsReportedOnlyOnTheOwnTurn) {
  ASSERT_TRUE(Deliver(1012, nlohmann::json{{"data", {{"nt", 1}}}}));
  // It is seat 1's turn here, so the call must send nothing to the host.
  handler().sendInvalidMoveEventToServer(PieceAt(2, 1), PieceAt(3, 1));
  EXPECT_TRUE(host_.CallsTo("sendUserMovedEventToServer").empty());

  // Passes the turn to seat 0, after which the same call does reach the host.
  ASSERT_TRUE(QueueWorks());
  handler().sendInvalidMoveEventToServer(PieceAt(2, 1), PieceAt(3, 1));
  const auto moves = host_.CallsTo("sendUserMovedEventToServer");
  ASSERT_EQ(moves.size(), 1u);
  // Column 2 and column 3 of row 1 are squares 2 + 4 = 6 and 3 + 4 = 7, sent in the order the
  // pieces were passed.
  EXPECT_EQ(moves[0].args, (std::vector<HostArg>{std::int32_t{6}, std::int32_t{7}}));
}

}  // namespace
}  // namespace duomatch
