/*
 * Drives a CandyBoard through status changes, player setup, drag blocking and leaving the table,
 * then checks what reaches the players, turn timer, UI, log sink and recorded host calls. Most
 * tests seat the players, set GameProperties::currTurnIndex and call SetGameStatus once; whether
 * that index equals the local seat decides whose move is handled. The index is static and so
 * outlives a single board, which is why tests that depend on it set it themselves. Seating must
 * come before any move count is set, because the counts live in the players that InitPlayers
 * creates.
 */
#include <gtest/gtest.h>

#include "board/field_board.h"
#include "board/square.h"
#include "clock/turn_timer.h"
#include "engine/custom_log.h"
#include "host/game_event_handler.h"
#include "items/item.h"
#include "match/candy_board.h"
#include "match/player.h"
#include "support/event_test_hook.h"
#include "support/match_fixture.h"
#include "ui/player_view.h"
#include "ui/ui_manager.h"

namespace duomatch {
namespace {

using engine::LogLevel;
using testing::HostCall;

class MatchStateTest : public testing::MatchFixture {
 protected:
  CandyBoard& board() { return *objects_.candyBoard; }

  // Two seated players bound to the panels, the local one on `selfSeat`.
  void SeatPlayers(std::int32_t selfSeat, std::int32_t totalMoves) {
    // selfSeat must be 0 or 1: `1 - selfSeat` picks the other seat, and at() throws for a seat
    // that does not exist. InitPlayers therefore has to run before the panels are bound.
    board().Game.selfSeatIndex = selfSeat;
    board().Game.totalMovesCount = totalMoves;
    board().InitPlayers();
    objects_.myPlayer->SetPlayer(board().players.at(selfSeat));
    objects_.opponent->SetPlayer(board().players.at(1 - selfSeat));
  }

  // A 9-column board whose pieces a and b stand on squares `a` and `b`.
  void PlacePieces(std::int32_t a, std::int32_t b) {
    engine::GameObject& fieldObject = scene_->CreateObject("Field");
    FieldBoard& field = fieldObject.AddComponent<FieldBoard>();
    field.fieldData = std::make_shared<FieldData>();
    // Must stay equal to the 9 used in MakePiece, or the square numbers reported by the board
    // would no longer be those passed in here.
    field.fieldData->maxCols = 9;
    field.fieldData->maxRows = 9;
    board().field = &field;
    dragged_ = &MakePiece(a);
    switched_ = &MakePiece(b);
  }

  // Splits a square number by the board width: 11 becomes row 1, column 2. Only the piece's link
  // to its square is set; the square is not told of the piece and is not entered in the field
  // data.
  Item& MakePiece(std::int32_t squareNumber) {
    engine::GameObject& squareObject = scene_->CreateObject("Square");
    Square& square = squareObject.AddComponent<Square>();
    square.row = squareNumber / 9;
    square.col = squareNumber % 9;
    Item& item = scene_->CreateObject("Item").AddComponent<Item>();
    item.square = &square;
    return item;
  }

  // Joins the arguments of all move reports into one list, so a repeated report would lengthen it
  // and fail the comparison. std::get throws if an argument is not a 32-bit integer.
  std::vector<std::int32_t> MoveReports() const {
    std::vector<std::int32_t> out;
    for (const HostCall& call : host_.CallsTo("sendUserMovedEventToServer")) {
      for (const HostArg& arg : call.args)
        out.push_back(std::get<std::int32_t>(arg));
    }
    return out;
  }

  // Both stay null until PlacePieces runs.
  Item* dragged_ = nullptr;
  Item* switched_ = nullptr;
};

TEST_F(MatchStateTest, WaitForPopupMarksLevelLoadedAndMovesOn) {
  // Drops lines logged during setup, so the count below covers this one status change.
  log_.sink().Clear();
  board().SetGameStatus(GameState::WaitForPopup);
  EXPECT_EQ(board().gameStatus(), GameState::WaitingForNextTurn);
  EXPECT_TRUE(board().levelLoaded);
  // Two lines from one call: the requested status and the one the board moves on to by itself.
  EXPECT_EQ(log_.sink().Count(LogLevel::Debug, "Game status "), 2);
}

TEST_F(MatchStateTest, LocalMoveReportsSquaresWhereThePiecesStandNow) {
  // A committed swap dragged from 10 to 11: the dragged piece now stands on 11.
  SeatPlayers(0, 20);
  GameProperties::currTurnIndex = 0;
  PlacePieces(11, 10);
  board().lastDraggedItem = dragged_;
  board().lastSwitchedItem = switched_;
  // Gives the timer a limit first; otherwise the zero checked at the end could be just its initial
  // value.
  objects_.turnTimer->setTurnTimer(12, 0);
  board().SetGameStatus(GameState::UserTurnFinished);
  EXPECT_EQ(MoveReports(), (std::vector<std::int32_t>{11, 10}));
  EXPECT_EQ(board().players.at(0).moveCount(), 1);
  EXPECT_EQ(objects_.turnTimer->turnTimeLimit, 0);
}

// A finished local move is counted even at the limit: with 3 of 3 moves used, the count goes to 4.
// A timeout behaves differently and stops at the limit.
TEST_F(MatchStateTest, LocalMoveAtTheMoveLimitStillCounts) {
  SeatPlayers(1, 3);
  GameProperties::currTurnIndex = 1;
  board().players.at(1).SetMoveCount(3);
  PlacePieces(10, 11);
  board().lastDraggedItem = dragged_;
  board().lastSwitchedItem = switched_;
  board().SetGameStatus(GameState::UserTurnFinished);
  EXPECT_EQ(MoveReports(), (std::vector<std::int32_t>{10, 11}));
  EXPECT_EQ(board().players.at(1).moveCount(), 4);
}

// Seat 1 is on turn while the local player has seat 0, so the move is treated as the opponent's.
// The timer is still reset.
TEST_F(MatchStateTest, ReplayedOpponentSwapReportsAndCountsNothing) {
  SeatPlayers(0, 20);
  GameProperties::currTurnIndex = 1;
  objects_.turnTimer->setTurnTimer(12, 0);
  board().SetGameStatus(GameState::UserTurnFinished);
  EXPECT_TRUE(MoveReports().empty());
  EXPECT_EQ(board().players.at(0).moveCount(), 0);
  EXPECT_EQ(board().players.at(1).moveCount(), 0);
  EXPECT_EQ(objects_.turnTimer->turnTimeLimit, 0);
}

// SeatPlayers is left out on purpose, so no player is bound to the local panel. The squares are
// still reported, which shows that reporting does not depend on counting.
TEST_F(MatchStateTest, LocalMoveWithoutBoundPlayerLogsAndCountsNothing) {
  GameProperties::currTurnIndex = 0;
  PlacePieces(0, 1);
  board().lastDraggedItem = dragged_;
  board().lastSwitchedItem = switched_;
  board().SetGameStatus(GameState::UserTurnFinished);
  EXPECT_EQ(MoveReports(), (std::vector<std::int32_t>{0, 1}));
  EXPECT_TRUE(log_.sink().Contains(LogLevel::Debug, "PLayer is null"));
}

TEST_F(MatchStateTest, TimeoutCountsLocalMovesUpToTheLimitAndOpponentMovesAlways) {
  struct Case {
    std::int32_t turn;
    // Given to both players, so the one not on turn must still have this count afterwards.
    std::int32_t startMoves;
    std::int32_t wantLocal;
    std::int32_t wantOpponent;
  };
  const Case cases[] = {
      {0, 2, 3, 2},  // local, below the limit of 5
      {0, 5, 5, 5},  // local, at the limit: unchanged
      {1, 5, 5, 6},  // opponent: no limit
  };
  for (const Case& c : cases) {
    // Each case needs a new board, since SeatPlayers calls InitPlayers and that throws when run
    // twice on the same one.
    BuildScene();
    SeatPlayers(0, 5);
    board().players.at(0).SetMoveCount(c.startMoves);
    board().players.at(1).SetMoveCount(c.startMoves);
    GameProperties::currTurnIndex = c.turn;
    board().SetGameStatus(GameState::UserTurnTimeout);
    EXPECT_EQ(board().players.at(0).moveCount(), c.wantLocal) << "turn " << c.turn;
    EXPECT_EQ(board().players.at(1).moveCount(), c.wantOpponent) << "turn " << c.turn;
    // Expected in all three cases, including those where a count rises, so the message does not
    // mean the count was left alone.
    EXPECT_TRUE(log_.sink().Contains(LogLevel::Debug, "Skip Move Count"));
  }
}

TEST_F(MatchStateTest, LocalMoveWithoutBridgeStillCounts) {
  // Rebuild before seating, because SeatPlayers works on the board and panels of the current
  // scene.
  BuildScene(/*withHost=*/false);
  SeatPlayers(0, 20);
  GameProperties::currTurnIndex = 0;
  board().SetGameStatus(GameState::UserTurnFinished);
  EXPECT_EQ(board().players.at(0).moveCount(), 1);
  EXPECT_TRUE(host_.Calls().empty());
}

TEST_F(MatchStateTest, PlayerSettersRaiseOnlyOnChange) {
  Player player;
  int names = 0, scores = 0, skips = 0, moves = 0;
  player.OnPlayerNameUpdated.Subscribe([&](Player&) { ++names; });
  player.OnScoreUpdated.Subscribe([&](Player&) { ++scores; });
  player.OnSkipsUpdated.Subscribe([&](Player&) { ++skips; });
  player.OnPlayerMoveCountUpdated.Subscribe([&](Player&) { ++moves; });
  player.SetName("Asha");
  player.SetName("Asha");
  player.SetName("");
  player.SetName("");  // an empty stored name counts as no name
  // A new player already has score 0, so this raises nothing; 7 raises once and its repeat is
  // silent. Skips and moves follow the same pattern.
  player.SetScore(0);
  player.SetScore(7);
  player.SetScore(7);
  player.SetSkips(0);
  player.SetSkips(1);
  player.SetMoveCount(0);
  player.SetMoveCount(2);
  player.SetMoveCount(2);
  EXPECT_EQ(names, 3);
  EXPECT_EQ(scores, 1);
  EXPECT_EQ(skips, 1);
  EXPECT_EQ(moves, 1);
  EXPECT_TRUE(log_.sink().Contains(LogLevel::Debug, "Setting Player Name Asha for SI 0"));
}

TEST_F(MatchStateTest, DragUnblockRaisesEveryTimeAndBlockNever) {
  int unblocked = 0;
  // The event is static and the handler captures a local variable, so the subscription has to end
  // with this test.
  engine::ScopedSubscription sub(CandyBoard::OnDragUnblocked, [&] { ++unblocked; });
  board().SetDragBlocked(true);
  EXPECT_EQ(unblocked, 0);
  board().SetDragBlocked(false);
  board().SetDragBlocked(false);
  EXPECT_EQ(unblocked, 2);
  EXPECT_EQ(log_.sink().Count(LogLevel::Debug, "Find Matches false Drag"), 2);
}

TEST_F(MatchStateTest, InitPlayersTwiceFails) {
  board().InitPlayers();
  EXPECT_EQ(board().players.size(), 2u);
  EXPECT_THROW(board().InitPlayers(), std::invalid_argument);
}

TEST_F(MatchStateTest, MovesLeftFollowsOnlyTheLocalPlayer) {
  board().Game.selfSeatIndex = 0;
  board().Game.totalMovesCount = 40;
  board().InitPlayers();
  // Binds the panels through the event instead of SeatPlayers, which checks that each panel picks
  // the player of its own seat.
  engine::EventTestHook::Raise(GameEventHandler::onNewPlayerAdded, board().players.at(0));
  engine::EventTestHook::Raise(GameEventHandler::onNewPlayerAdded, board().players.at(1));
  // The panel holds the address of the element in `players`, so that element must not move while
  // it is bound.
  EXPECT_EQ(objects_.myPlayer->player, &board().players.at(0));
  EXPECT_EQ(objects_.opponent->player, &board().players.at(1));
  board().players.at(0).SetMoveCount(12);
  board().players.at(1).SetMoveCount(30);
  // 40 moves in total less the local 12. The opponent's count is set last, so a label that
  // followed it would read 10.
  EXPECT_EQ(objects_.uiManager->moves_left, "28");
}

TEST_F(MatchStateTest, LeaveTableShowsWaitingOverlayAndSendsSeat) {
  board().Game.tableId = "T1";
  board().Game.selfSeatIndex = 1;
  board().LeaveTable();
  EXPECT_TRUE(objects_.uiManager->loadingMenuShown);
  EXPECT_EQ(objects_.uiManager->loadingText, "Please wait...");
  auto calls = host_.CallsTo("sendLeaveTableEventToServer");
  // Stops the test here if nothing was sent, since the lines below index the first call.
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(std::get<std::string>(calls[0].args[0]), "T1");
  EXPECT_EQ(std::get<std::int32_t>(calls[0].args[1]), 1);
}

}  // namespace
}  // namespace duomatch
