/*
 * Declares the adapters through which the board and the pieces reach the match controller without
 * depending on its class. One serves the board's cascade, one carries the moves and their status
 * changes, and one gives a read-only view. Each holds just a reference to the controller, so it
 * must not outlive it.
 */
#pragma once
// The match controller as the board and the pieces see it: small adapters that answer
// their questions from the controller's state.

#include "board/board_host.h"
#include "items/item.h"
#include "items/match_port.h"

namespace duomatch {

class CandyBoard;

class ControllerBoardHost final : public BoardHost {
 public:
  // Only binds the reference: the controller creates its adapters from *this while it is still
  // being constructed.
  explicit ControllerBoardHost(CandyBoard& board) : board_(board) {}
  GameState gameStatus() const override;
  bool StopFall() const override;
  void FindMatches() override;
  std::int32_t destLoopIterations() const override;
  bool onlyFalling() const override;
  // Points at the controller's own properties, so writes through it change the match.
  GameProperties* Game() override;
  void StartDeleteMatches(FieldBoard& field) override;
  void PlayLayerBreakSound() override;

 private:
  CandyBoard& board_;
};

class ControllerMatchPort final : public MatchPort {
 public:
  explicit ControllerMatchPort(CandyBoard& board) : board_(board) {}
  FieldBoard* field() const override;
  CombineManager& combineManager() override;
  // The match's own status, for decisions about the turn; gameStatus below may show Reconnecting
  // instead.
  GameState TurnStatus() const override;
  GameState gameStatus() const override;
  bool isMyTurn() const override;
  std::int32_t selfSeatIndex() const override;
  bool DragBlocked() const override;
  bool leaveRequested() const override;
  bool StopFall() const override;
  bool FindMatchesStarted() const override;
  void FindMatches() override;
  void SetGameStatus(GameState value) override;
  void SetDragBlocked(bool value) override;
  // Empty when no player holds the seat.
  std::optional<SeatFigures> Seat(std::int32_t seatIndex) const override;
  LIMIT limitType() const override;
  std::int32_t totalMovesCount() const override;
  void SetLastSwap(Item* dragged, Item* partner) override;
  void StartSwap(engine::Task swap) override;

 private:
  CandyBoard& board_;
};

class ControllerMatchView final : public ItemMatchView {
 public:
  explicit ControllerMatchView(const CandyBoard& board) : board_(board) {}
  GameState gameStatus() const override;
  bool FindMatchesStarted() const override;
  const FieldBoard* field() const override;
  LIMIT limitType() const override;
  const engine::AnimationCurve& fallingCurve() const override;
  float waitAfterFall() const override;

 private:
  // Const, so the view can read the match but not drive it.
  const CandyBoard& board_;
};

}  // namespace duomatch
