// The turn resolution loop's entry points: closing a seat's turn.

#include "host/game_event_handler.h"
#include "match/candy_board.h"

namespace duomatch {

engine::Task CandyBoard::FinishUserTurn(std::int32_t seatIndex) {
  if (gameEventHandler != nullptr)
    gameEventHandler->DisableTurn(seatIndex);
  if (!animateItems.empty()) {
    co_await engine::WaitWhile([this] { return !animateItems.empty(); });
  }
  OnTurnEnd.Raise();
  CheckGameOver.Raise();
}

}  // namespace duomatch
