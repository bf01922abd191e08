#pragma once
// The port through which the pieces, the touch input and the turn clock reach the match
// controller, which sits above them.

#include <cstdint>
#include <optional>

#include "board/game_state.h"
#include "board/level_data.h"
#include "engine/service.h"
#include "engine/task.h"

namespace duomatch {

class CombineManager;
class FieldBoard;
class Item;

// A seat's figures as the HUD counters show them.
struct SeatFigures {
  std::int32_t score = 0;
  std::int32_t skips = 0;
  std::int32_t moveCount = 0;
};

// The match controller as the swap, the touch input and the turn clock use it; the
// controller registers one while it lives. A swap without one fails ("no match controller").
class MatchPort {
 public:
  virtual ~MatchPort() = default;
  virtual FieldBoard* field() const = 0;
  virtual CombineManager& combineManager() = 0;
  // The status the match itself set last (CandyBoard::TurnStatus).
  virtual GameState TurnStatus() const = 0;
  // The status shown (CandyBoard::gameStatus): Reconnecting while the host says so.
  virtual GameState gameStatus() const = 0;
  virtual bool isMyTurn() const = 0;
  // The local player's seat (the table's selfSeatIndex).
  virtual std::int32_t selfSeatIndex() const = 0;
  virtual bool DragBlocked() const = 0;
  // The player chose to leave the table: no local move is taken any more.
  virtual bool leaveRequested() const = 0;
  virtual bool StopFall() const = 0;
  virtual bool FindMatchesStarted() const = 0;
  virtual void FindMatches() = 0;
  virtual void SetGameStatus(GameState value) = 0;
  virtual void SetDragBlocked(bool value) = 0;
  // The figures of the player on `seatIndex`; none for an empty seat.
  virtual std::optional<SeatFigures> Seat(std::int32_t seatIndex) const = 0;
  virtual LIMIT limitType() const = 0;
  // The table's moves per player.
  virtual std::int32_t totalMovesCount() const = 0;
  // The pair of the last swap that ended (lastDraggedItem, lastSwitchedItem).
  virtual void SetLastSwap(Item* dragged, Item* partner) = 0;
  // Runs the swap task on the controller, so that it does not end with a piece's tasks.
  virtual void StartSwap(engine::Task swap) = 0;

  static inline engine::Service<MatchPort> Current{"match controller"};
};

}  // namespace duomatch
