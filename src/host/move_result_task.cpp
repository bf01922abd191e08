// Move results: the opponent's swap is replayed, each refill step is painted with the
// server's colours and settles before the next, then the server's scores take over.

#include <span>
#include <stdexcept>
#include <string>

#include "board/field_board.h"
#include "board/square.h"
#include "engine/custom_log.h"
#include "engine/text_format.h"
#include "host/event_bounds.h"
#include "host/game_event_handler.h"
#include "host/java_bridge.h"
#include "host/response_codes.h"
#include "items/item.h"
#include "items/swap_replay.h"
#include "match/candy_board.h"
#include "match/player.h"

namespace duomatch {

namespace {

// The board the task started with; it is built once per match, so losing it is a fault.
FieldBoard& Alive(const engine::ObjectRef<FieldBoard>& board) {
  if (FieldBoard* live = board.get())
    return *live;
  throw std::logic_error("the board of the move result is gone");
}

// Square numbers come from the server.
Square& SquareAt(const FieldBoard& board, std::int32_t number) {
  if (number < 0 || static_cast<std::size_t>(number) >= board.squaresArray.size())
    throw std::out_of_range(engine::Format("square number {0} is outside the board", number));
  Square* square = board.squaresArray[static_cast<std::size_t>(number)];
  if (square == nullptr)
    throw std::out_of_range(engine::Format("no square at number {0}", number));
  return *square;
}

}  // namespace

engine::Task GameEventHandler::MoveUserResponseReceived(std::string eventJson) {
  const engine::Result<MoveUserResp::Data> record = ReadMoveUserRespData(eventJson);
  const engine::ObjectRef<FieldBoard> board(CandyBoard::Singelton.Required().field);
  if (!board) {
    if (_javaBridge != nullptr)
      _javaBridge->logNonFatalToFirebase("No Board on MUK");
    LeaveRunningList(ResponseCodes::MoveUserKukriResp);
    co_await engine::NextFrame();
    co_return;
  }
  if (!record) {
    CustomLog::Log("Move result not read: " + record.error().reason, LogType::warning);
    LeaveRunningList(ResponseCodes::MoveUserKukriResp);
    co_await engine::NextFrame();
    co_return;
  }
  const MoveUserResp::Data& data = *record;
  co_await engine::WaitWhile([] { return IsBoardBusy(); });

  Alive(board);
  SendEventTrace("MUK", data.bfs);
  CandyBoard& controller = CandyBoard::Singelton.Required();
  controller.Game.boardStateAfterMove = std::vector<char>(data.bfs.begin(), data.bfs.end());
  // The own swap and its cascade have already been played locally.
  const bool ownMove = data.si == controller.Game.selfSeatIndex;
  if (!ownMove)
    co_await ReplayOpponentMove(board, data.dragSq, data.swappedSq);
  co_await PaintServerColours(board, data, ownMove);
  ApplyMoveScores(data.tbdata);
  // The controller may have gone during the replay.
  const CandyBoard* after = CandyBoard::Singelton.get();
  OnMoveReceived.Raise(after != nullptr ? after->SecondSeatMovesLeft() : std::nullopt);

  LeaveRunningList(ResponseCodes::MoveUserKukriResp);
  co_await engine::NextFrame();
}

engine::Task GameEventHandler::ReplayOpponentMove(engine::ObjectRef<FieldBoard> board,
                                                  std::int32_t dragSq, std::int32_t swappedSq) {
  const Square& dragged = SquareAt(Alive(board), dragSq);
  const Square& swapped = SquareAt(Alive(board), swappedSq);
  // Rows count downwards, so the vertical offset is taken the other way round: the
  // result is the offset from the swapped square to the dragged one in world axes.
  const bool isHorizontalMovement = dragged.row == swapped.row;
  const std::int32_t delta =
      isHorizontalMovement ? dragged.col - swapped.col : swapped.row - dragged.row;
  Item* piece = AsItem(dragged.item());
  if (piece == nullptr)
    throw std::logic_error(engine::Format("no piece on the dragged square {0}", dragSq));
  ReplayOpponentSwap(*piece, isHorizontalMovement, delta);
  co_await engine::WaitForSeconds(0.5);
  co_await engine::WaitWhile([] { return IsBoardBusy(); });
}

engine::Task GameEventHandler::PaintServerColours(engine::ObjectRef<FieldBoard> board,
                                                  MoveUserResp::Data data, bool ownMove) {
  if (data.bsArray.empty()) {
    Alive(board).ReplenishItems(std::span<const char>(data.bfs));
    co_return;
  }
  // Each step costs frames even when it changes nothing, so their number is bounded.
  const std::span<const std::string> steps =
      FirstEntries(data.bsArray, kMaxRefillSteps, "the move result's bsArray");
  for (std::size_t step = 0; step < steps.size(); ++step) {
    const std::string& colors = steps[step];
    if (!ownMove)
      CustomLog::Log(engine::Format("Board state {0} : {1}", step, colors), LogType::debug);
    Alive(board).ReplenishItems(std::span<const char>(colors));
    CandyBoard::Singelton.Required().FindMatches();
    co_await engine::WaitWhile([] { return IsBoardBusy(); });
  }
}

void GameEventHandler::ApplyMoveScores(const std::vector<PlayerData>& tbdata) {
  CandyBoard& controller = CandyBoard::Singelton.Required();
  // One entry per seat: more cannot be real and would cost host calls each.
  for (const PlayerData& server :
       FirstEntries(tbdata, controller.players.size(), "the move result's tbdata")) {
    auto found = controller.players.find(server.si);
    if (found == controller.players.end())
      throw std::out_of_range(engine::Format("no player at seat {0}", server.si));
    Player& player = found->second;
    ReportScoreMismatch(player, server, "MUK");
    // Missed turns are not taken from a move result.
    player.SetMoveCount(server.tc);
    player.SetScore(server.score);
  }
}

void GameEventHandler::sendInvalidMoveEventToServer(const Item& draggedItem,
                                                    const Item& switchedItem) {
  CandyBoard& controller = CandyBoard::Singelton.Required();
  if (!controller.Game.isMyTurn() || _javaBridge == nullptr)
    return;
  if (draggedItem.square == nullptr || switchedItem.square == nullptr)
    throw std::logic_error("an invalid move report needs both pieces on their squares");
  _javaBridge->sendUserMoveEvent(
      controller.GetSquareNumber(draggedItem.square->row, draggedItem.square->col),
      controller.GetSquareNumber(switchedItem.square->row, switchedItem.square->col));
}

}  // namespace duomatch
